// StoreNames.h: the names the database stores make of a model's names, and
// the places where two of them would be one.
//
// The SQL stores (SQL Server, Access, Oracle) name what they make after the
// model and compose further names from its names:
//   per concrete class C       the table C with the columns KovObjectID,
//                              KovVersion and one per member in the order C
//                              reports them (its superclasses' first): an
//                              attribute's bears its name, a one-end's
//                              role + "_" + association; the primary key
//                              index C_pk; per one-end the index
//                              C_<association> (C_<association>_<role> for
//                              the second end of one association in C); per
//                              index the model declares for C or a class
//                              above it the index C<n>, numbered from 1 along
//                              the chain; the SQL Server procedures C_insert,
//                              C_update, C_delete, C_refresh, C_lock and
//                              C_check; the Oracle package C_pkg, whose
//                              parameters are the columns with "_p";
//   per class C with subclasses   the view C_C, with a column per member
//                              (those no table holds, of an abstract class
//                              whose classes below are all abstract, are
//                              listed for the limits, meeting no name);
//   per association A whose two ends hold many
//                              the link table A with a column <role>_<class>
//                              per end (the class the association names at
//                              that end), the indices A_pk and A_<role> per
//                              end, the Oracle package A_pkg with a parameter
//                              <role>_p per end;
//   per table T                T_kovn, the new table an upgrade makes beside
//                              it, and T_kovo, the old one as an upgrade sets
//                              it aside; in Oracle, whose index names are the
//                              schema's, each index I of T as I$O while T is
//                              aside;
//   per column c of a class's table   the SQL Server procedures' parameter @c;
//   and their own              kovmodel with its index kovmodel_pk,
//                              kovobjectid (a table, or a sequence in Oracle)
//                              with the index kovobjectid_ind, the SQL Server
//                              procedure kov_getobjectid, the Oracle package
//                              oid.
// The drivers compose every such name with the functions below, so that
// the stores, the engine and the design tool agree on them.
//
// The stores also record names as values, in the column "name" of
// kovmodel, which holds 30 characters: the model's (its version, and an
// upgrade under way), each class's (its version) and each table's whose
// rows an upgrade sets aside (a class's, or an association's link table);
// names() lists them when the design asks (Design::records).
//
// The stores take two names that differ only in letter case for one, and
// each keeps some kinds of names in one set, in which no two may be one:
// an Access database its tables, views and indices; a SQL Server database
// its tables, views and stored procedures (an index is named per table);
// an Oracle schema its tables, views, sequences and packages in one set and
// its indices in another; every store the columns of one table; and inside
// an Oracle package a column hides the parameter of its name.  names()
// lists what a design makes with those sets, meetings() the pairs that
// would be one, and tableClash() the first meeting of a class's or an
// association's own table with a name the stores make for something else,
// which the engine refuses when a model is opened (Model::open, DEFERR):
// such a table would be taken for the other one (an upgrade of a class Desk
// drops a table Desk_kovn, taking it for its own copy).
//
// Each store also takes names up to a length (longestName, and
// longestRecordedName for what kovmodel records) and Oracle no column named
// ROWID, even quoted; limitProblem() tells a name that breaks either, for
// the design tool to refuse and for the engine, which refuses a model whose
// upgrade would make such a name in the store it is opened on before the
// upgrade changes anything (Model::open, DEFERR).
//
// names() and meetings() take time in proportion to the names (and the
// meetings found): a model of thousands of classes is checked at every
// open.
//
// Thread-safety: pure functions.
#ifndef KOV_DB_STORE_NAMES_H
#define KOV_DB_STORE_NAMES_H

#include <db/Export.h>
#include <db/String.h>

#include <vector>

namespace Kov {

class KOV_API StoreNames {
public:
    // The six procedures of a class on SQL Server, in the order they are
    // made.
    enum Procedure { Insert, Update, Delete, Refresh, Lock, Check };
    static constexpr int ProcedureCount = 6;

    static String view(const String& aClass);                // C_C
    static String newTable(const String& aTable);            // T_kovn
    static String oldTable(const String& aTable);            // T_kovo
    static String primaryKeyIndex(const String& aTable);     // T_pk
    static String package(const String& aTable);             // T_pkg
    static String procedure(const String& aClass, Procedure aProcedure);  // C_insert ...
    // "_insert" ...: what procedure() appends.
    static const char* procedureSuffix(Procedure aProcedure);
    // The column of a one-end: role + "_" + association.
    static String oneLinkColumn(const String& aRole, const String& anAssociation);
    // The index of a one-end's column: C_<association>, or, for the second
    // end of one association in one class, C_<association>_<role>.
    static String oneLinkIndex(const String& aClass, const String& anAssociation);
    static String secondOneLinkIndex(const String& aClass, const String& anAssociation,
                                     const String& aRole);
    // A link table's column of an end: role + "_" + class.
    static String linkColumn(const String& aRole, const String& aClass);
    // A link table's index of an end: A_<role>.
    static String linkIndex(const String& anAssociation, const String& aRole);
    // The n-th index a class's table gets of those the model declares.
    static String declaredIndex(const String& aClass, int aNumber);
    // The Oracle package's parameter of a column or a link table's end.
    static String parameter(const String& aColumn);
    // The SQL Server procedures' parameter of a column: "@" + column.
    static String procedureParameter(const String& aColumn);
    // The name an index of a table bears while an upgrade has the table
    // aside (Oracle, where index names are the schema's), I$O: the "$" is
    // in no name a model gives (the drivers take letters, digits and "_"
    // alone), so it meets none of them.  isAsideIndex tells such a name
    // (in any letter case, as the dictionary shows it), indexFromAside the
    // index's own name back.
    static String asideIndex(const String& anIndex);
    static bool isAsideIndex(const String& aName);
    static String indexFromAside(const String& anAside);

    // The stores, for the limits of their names.
    enum Store { Access = 1, SqlServer = 2, Oracle = 4 };
    static constexpr int AllStores = Access | SqlServer | Oracle;
    // "Access", "SQL Server", "Oracle".
    static const char* storeName(Store aStore);
    // The longest name the store takes: 64, 128 and 128 characters (an
    // Oracle server older than 12.2 takes 30).
    static int longestName(Store aStore);
    // The longest name kovmodel records, in every store: 30 characters.
    static int longestRecordedName();

    // What the stores make names of: a model's classes and the link tables
    // of its associations whose two ends hold many.
    struct Member {
        String name;         // an attribute's, or a one-end's role
        String association;  // a one-end's; empty for an attribute
        // 'the attribute "Plate"', 'the association end "Owner" of the
        // association "Ownership"'.
        String description;
        String owner;  // the class that declares it
    };
    struct Class {
        String name;
        bool concrete = true;
        bool hasSubclasses = false;
        // The columns' members in table order: those of its superclasses
        // first; attributes and one-ends only.
        std::vector<Member> members;
        int declaredIndices = 0;
    };
    struct LinkEnd {
        String role;
        String holder;  // the class the association names at the end
    };
    struct LinkTable {
        String association;
        LinkEnd ends[2];
    };
    struct Design {
        std::vector<Class> classes;
        std::vector<LinkTable> linkTables;
        // Whether names() lists the names the stores record too (kovmodel's
        // column "name"): the model's (unless empty), each class's and each
        // link table's.
        bool records = false;
        String model;
    };

    // A name a store gives something of a design.
    struct Name {
        String name;
        // 'the view of the class "Vehicle"'.
        String description;
        // How it is made ("" for a design name taken as it is, "_pk" for a
        // primary key index ...) and of which design names: two names made
        // the same way of names that differ only in letter case meet as
        // those names do, which the design tool refuses in its own words.
        String kind;
        std::vector<String> parts;
        // The sets of names it must differ from every other in, as a
        // problem tells them: "the tables, views and indices of an Access
        // database".
        std::vector<String> spaces;
        // A column and a parameter of the Oracle package of their table
        // meet: the package's set of names, told as a problem tells it.
        bool parameter = false;
        String package;
        // The stores that make it (Store values): their limits hold.
        int stores = 0;
        bool column = false;
        // What of the design can be renamed to change it: 'the class
        // "Car"', 'the association "Parking"'; none for a store's own name.
        std::vector<String> rename;
        // A class's or an association's table, named as the model names it.
        bool ownTable = false;
        // A value of kovmodel's column "name" (longestRecordedName), not a
        // name of the schema.
        bool recorded = false;
    };
    static std::vector<Name> names(const Design& aDesign);

    // Two names of aNames that would be one, and the sets they share.
    struct Meeting {
        int first;  // indices into the names, first < second
        int second;
        std::vector<String> spaces;
    };
    // Every meeting, but for names made the same way of names alike but
    // for letter case (aAlike false), or with those (aAlike true).
    static std::vector<Meeting> meetings(const std::vector<Name>& aNames, bool anAlike);
    // The meeting as a sentence: 'The view of the class "Car" and the table
    // of the class "Car_C" would both be named Car_C among ...; rename the
    // class "Car" or the class "Car_C".'
    static String sentence(const std::vector<Name>& aNames, const Meeting& aMeeting);

    // The first meeting that involves the table of a class or a link table
    // as its own name, as a sentence; empty when there is none.
    static String tableClash(const Design& aDesign);

    // Why a store cannot make aName: longer than it takes, or a column it
    // does not take even quoted; empty when every store can.  With
    // aStores, only those stores (Store values) count: empty also when none
    // of them makes aName.
    static String limitProblem(const Name& aName);
    static String limitProblem(const Name& aName, int aStores);
};

}  // namespace Kov

#endif
