// StoreNames.cpp: how the database stores compose names, what a design
// makes, where two names meet and which names a store cannot make.
#include <db/StoreNames.h>

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Kov {

namespace {

// The sets within which two names must differ. Each text is filed as a name's space, and is also
// written into the sentence that reports a meeting.
const char* const kAccess = "the tables, views and indices of an Access database";
const char* const kSqlServer = "the tables, views and stored procedures of a SQL Server database";
const char* const kOracle = "the tables, views, sequences and packages of an Oracle schema";
const char* const kOracleIndices = "the indices of an Oracle schema";

// The order is that of StoreNames::Procedure, which indexes this table; there are ProcedureCount
// entries.
const char* const kProcedureSuffixes[StoreNames::ProcedureCount] = {
    "_insert", "_update", "_delete", "_refresh", "_lock", "_check"};

// Oracle takes no column of this name, quoted or not (and the driver
// writes a reserved word quoted in capitals).
const char* const kOracleForbiddenColumn = "ROWID";

// What marks the name of an index while an upgrade has its table aside.
const char* const kAsideMark = "$O";

// kovmodel's column "name" is VARCHAR(30) in every store.
constexpr int kLongestRecordedName = 30;

constexpr int kObjectStores = StoreNames::AllStores;
// Only the stores that rename tables set the old one aside.
constexpr int kRenamingStores = StoreNames::SqlServer | StoreNames::Oracle;

String quoted(const String& aText) { return "\"" + aText + "\""; }

String classNamed(const String& aClass) { return "the class " + quoted(aClass); }

String associationNamed(const String& anAssociation) {
    return "the association " + quoted(anAssociation);
}

using Renames = std::vector<String>;

// someFirst and then those of someSecond it lacks.
Renames joined(const Renames& someFirst, const Renames& someSecond) {
    // Keeps someFirst's order and appends only the entries it lacks: {the class "A"} joined with
    // {the class "A", the association "L"} gives two entries.
    Renames all = someFirst;
    for (const String& each : someSecond) {
        if (std::find(all.begin(), all.end(), each) == all.end()) all.push_back(each);
    }
    return all;
}

// "A", "A or B", "A, B or C".
String listed(const Renames& someNames) {
    String text;
    for (size_t i = 0; i < someNames.size(); ++i) {
        // For three names the separators are "", ", " and " or ", giving "A, B or C"; for two, "A
        // or B".
        text += (i == 0 ? "" : i + 1 < someNames.size() ? ", " : " or ") + someNames[i];
    }
    return text;
}

// Only the first character is raised, so that a description can open a sentence.
String capitalised(const String& aText) {
    return aText.substring(0, 1).toUpper() + aText.substring(1);
}

// A column of a table, or a parameter of its package.
struct Column {
    String name;
    String description;
    // kind and parts tell how the name was composed; samePartsButCase compares them.
    String kind;
    std::vector<String> parts;
    // rename lists the declarations a message asks the user to rename.
    Renames rename;
};

// Appends names to the caller's vector. The reference that add returns stays valid only until the
// next add, because push_back may move the vector's elements.
class Collector {
public:
    explicit Collector(std::vector<StoreNames::Name>& aNames) : myNames(aNames) {}

    StoreNames::Name& add(const String& aName, const String& aDescription, const String& aKind,
                          const std::vector<String>& someParts,
                          const std::vector<String>& someSpaces, int someStores,
                          const Renames& aRename) {
        StoreNames::Name name;
        name.name = aName;
        name.description = aDescription;
        name.kind = aKind;
        name.parts = someParts;
        name.spaces = someSpaces;
        name.stores = someStores;
        name.rename = aRename;
        myNames.push_back(name);
        return myNames.back();
    }

    StoreNames::Name& object(const String& aName, const String& aDescription, const String& aKind,
                             const std::vector<String>& someParts, const Renames& aRename,
                             int someStores = kObjectStores) {
        // An object's name shares the object sets of all three stores and, by default, is held to
        // every store's limits.
        return add(aName, aDescription, aKind, someParts, {kAccess, kSqlServer, kOracle},
                   someStores, aRename);
    }

    void index(const String& aName, const String& aDescription, const String& aKind,
               const std::vector<String>& someParts, const Renames& aRename) {
        // An index shares Access's object set and Oracle's set of indices, but no SQL Server set.
        add(aName, aDescription, aKind, someParts, {kAccess, kOracleIndices}, kObjectStores,
            aRename);
    }

    // An index of a class's or a link table, and the name Oracle gives it
    // while an upgrade has the table aside.  That name meets no other: no
    // name of a model holds its "$".
    void tableIndex(const String& aName, const String& aDescription, const String& aKind,
                    const std::vector<String>& someParts, const Renames& aRename) {
        index(aName, aDescription, aKind, someParts, aRename);
        // The aside name has no sets, so it meets nothing; it is listed only so that Oracle's
        // length limit is checked for it with its "$O" added.
        add(StoreNames::asideIndex(aName), aDescription + " as an upgrade sets it aside",
            aKind + kAsideMark, someParts, {}, StoreNames::Oracle, aRename);
    }

    // A value of kovmodel's column "name".
    void record(const String& aName, const String& aDescription, const String& aKind,
                const Renames& aRename) {
        // A record sits in no set; recorded makes limitProblem hold it to kovmodel's 30 characters
        // instead of the stores' limits.
        add(aName, aDescription, aKind, {aName}, {}, kObjectStores, aRename).recorded = true;
    }

    // A table named aTable (a class's or an association's, anOf telling
    // which and aRename what to rename), its columns, the parameters of its
    // Oracle package, the copies an upgrade makes of it and the package.
    void table(const String& aTable, const String& anOf, const Renames& aRename,
               const std::vector<Column>& someColumns, const std::vector<Column>& someParameters) {
        // ownTable marks the one name that tableClash looks for.
        object(aTable, "the table" + anOf, "", {aTable}, aRename).ownTable = true;
        object(StoreNames::newTable(aTable), "the copy an upgrade makes of the table" + anOf,
               "_kovn", {aTable}, aRename);
        // Only SQL Server and Oracle set the old table aside, so only their limits apply to
        // "_kovo".
        object(StoreNames::oldTable(aTable), "the table" + anOf + " as an upgrade sets it aside",
               "_kovo", {aTable}, aRename, kRenamingStores);
        add(StoreNames::package(aTable), "the Oracle package" + anOf, "_pkg", {aTable}, {kOracle},
            StoreNames::Oracle, aRename);
        tableIndex(StoreNames::primaryKeyIndex(aTable), "the primary key index" + anOf, "_pk",
                   {aTable}, aRename);
        const String columns = "the columns of the table " + aTable;
        // A column and a parameter of the same package meet under this text, because sharedSpaces
        // adds the package only for a parameter paired with a column.
        const String package = "the names inside the Oracle package " +
                               StoreNames::package(aTable) +
                               ", where a column hides the parameter of its name";
        for (const Column& column : someColumns) {
            // A column lies both in its table's set and in its package.
            StoreNames::Name& name = add(column.name, column.description, column.kind,
                                         column.parts, {columns}, kObjectStores, column.rename);
            name.package = package;
            name.column = true;
        }
        for (const Column& parameter : someParameters) {
            // A parameter has no set of its own: it meets only the package's columns and is
            // checked only against Oracle.
            StoreNames::Name& name = add(
                parameter.name,
                parameter.description + " in the Oracle package " +
                    quoted(StoreNames::package(aTable)),
                parameter.kind, parameter.parts, {}, StoreNames::Oracle, parameter.rename);
            name.parameter = true;
            name.package = package;
        }
    }

private:
    std::vector<StoreNames::Name>& myNames;
};

Column parameterOf(const Column& aColumn) {
    // A column "Name" of kind "" gives the parameter "Name_p" of kind "_p", with the same parts
    // and renames.
    return {StoreNames::parameter(aColumn.name), "the parameter of " + aColumn.description,
            aColumn.kind + "_p", aColumn.parts, aColumn.rename};
}

// aMember as the names of aTable's class tell it: with its class when that
// is another.
String describe(const StoreNames::Member& aMember, const String& aTable) {
    // An inherited member is described with its owner, so the message tells which class to change.
    if (aMember.owner == aTable) return aMember.description;
    return aMember.description + " of class " + quoted(aMember.owner);
}

void addClassTable(const StoreNames::Class& aClass, std::vector<StoreNames::Name>& aNames) {
    Collector names(aNames);
    const String& table = aClass.name;
    const String of = " of the class " + quoted(table);
    const Renames rename{classNamed(table)};
    std::vector<Column> columns;
    // The two fixed columns name nothing of the model, so they carry nothing to rename.
    for (const char* field : {"KovObjectID", "KovVersion"}) {
        columns.push_back({field, "the column " + String(field) + of, "", {field}, {}});
    }
    std::vector<String> indexed;  // the associations with an index on this table
    for (const StoreNames::Member& member : aClass.members) {
        const String description = describe(member, table);
        if (member.association.size() == 0) {
            columns.push_back(
                {member.name, "the column of " + description, "", {member.name}, {description}});
            continue;
        }
        // A one-end column is role_association: role "owner" of association "Owns" gives
        // "owner_Owns".
        columns.push_back({StoreNames::oneLinkColumn(member.name, member.association),
                           "the column of " + description, "role_association",
                           {member.name, member.association}, {description}});
        String index = StoreNames::oneLinkIndex(table, member.association);
        String kind = "class_association";
        std::vector<String> parts{table, member.association};
        // A class may hold two ends of one association. The first end's index is "Class_Assoc";
        // the second's appends its role ("Class_Assoc_role") and its kind gains "_role" so that
        // the two compositions differ.
        const bool again =
            std::find(indexed.begin(), indexed.end(), member.association) != indexed.end();
        if (again) {
            index = StoreNames::secondOneLinkIndex(table, member.association, member.name);
            kind += "_role";
            parts.push_back(member.name);
        }
        indexed.push_back(member.association);
        names.tableIndex(index, "the index of " + description + " in the table" + of, kind, parts,
                         joined(rename, {associationNamed(member.association)}));
    }
    // Declared indices are numbered from 1: with declaredIndices 2 on class "P", this gives "P1"
    // and "P2".
    for (int number = 1; number <= aClass.declaredIndices; ++number) {
        names.tableIndex(StoreNames::declaredIndex(table, number),
                         "the index number " + String(number) + " the model declares for the table" +
                             of,
                         "class_number", {table, String(number)}, rename);
    }
    std::vector<Column> parameters;
    // The Oracle package takes one parameter per column, built by parameterOf.
    for (const Column& column : columns) parameters.push_back(parameterOf(column));
    names.table(table, of, rename, columns, parameters);
    // Each procedure declares its parameters alone: they meet no other name.
    for (const Column& column : columns) {
        // SQL Server parameters get "@" and no set, so they are held only to SQL Server's limit.
        names.add(StoreNames::procedureParameter(column.name),
                  "the parameter of " + column.description + " in the stored procedures" + of,
                  "@" + column.kind, column.parts, {}, StoreNames::SqlServer, column.rename);
    }
    // Each procedure name is the table's name plus its suffix, in SQL Server's object set.
    for (int procedure = 0; procedure < StoreNames::ProcedureCount; ++procedure) {
        const String name =
            StoreNames::procedure(table, static_cast<StoreNames::Procedure>(procedure));
        names.add(name, "the stored procedure " + quoted(name) + of, kProcedureSuffixes[procedure],
                  {table}, {kSqlServer}, StoreNames::SqlServer, rename);
    }
}

void addLinkTable(const StoreNames::LinkTable& aLink, std::vector<StoreNames::Name>& aNames,
                  bool aRecords) {
    Collector names(aNames);
    const String& table = aLink.association;
    const String of = " of the association " + quoted(table);
    const Renames rename{associationNamed(table)};
    std::vector<Column> columns;
    std::vector<Column> parameters;
    for (const StoreNames::LinkEnd& end : aLink.ends) {
        const String description = "the association end " + quoted(end.role) + of;
        // A link column is role_holder: role "items" held by class "Item" gives "items_Item";
        // renaming the role or the class fixes it.
        columns.push_back({StoreNames::linkColumn(end.role, end.holder),
                           "the column of " + description + " in its table", "role_class",
                           {end.role, end.holder}, {description, classNamed(end.holder)}});
        // Unlike the column, the parameter takes only the role, as "items_p".
        parameters.push_back({StoreNames::parameter(end.role),
                              "the parameter of " + description, "role_p", {end.role},
                              {description}});
        // Each end gets its index "Association_role", with the end itself among the renames.
        names.tableIndex(StoreNames::linkIndex(table, end.role),
                         "the index of " + description + " in its table", "association_role",
                         {table, end.role}, joined(rename, {description}));
    }
    names.table(table, of, rename, columns, parameters);
    // Without records, as in a design that records nothing, the link table's rows name is not
    // listed.
    if (aRecords) {
        names.record(table,
                     "the name the stores record for the table" + of +
                         " while an upgrade has its rows aside",
                     "record_rows", rename);
    }
}

// The columns that only views show: those of the members that no
// concrete class's table holds (an abstract class whose classes below are
// all abstract, whose view stands over no table), each once.  They meet no
// other name (the tables' columns of the same members would), but the
// stores' limits hold for them.
void addViewOnlyColumns(const StoreNames::Design& aDesign, std::vector<StoreNames::Name>& aNames) {
    Collector names(aNames);
    // Joining owner, name and association with newlines keeps two members apart unless all three
    // match.
    auto key = [](const StoreNames::Member& aMember) {
        return std::string(aMember.owner + "\n" + aMember.name + "\n" + aMember.association);
    };
    std::unordered_set<std::string> shown;
    for (const StoreNames::Class& klass : aDesign.classes) {
        // Members of concrete classes already have columns in their tables, so they are marked
        // shown first.
        if (!klass.concrete) continue;
        for (const StoreNames::Member& member : klass.members) shown.insert(key(member));
    }
    for (const StoreNames::Class& klass : aDesign.classes) {
        if (!klass.hasSubclasses) continue;
        for (const StoreNames::Member& member : klass.members) {
            // A failed insert means a table or an earlier view already shows the member, so each
            // member is added at most once.
            if (!shown.insert(key(member)).second) continue;
            const bool attribute = member.association.size() == 0;
            const String description = describe(member, klass.name);
            // With no sets these names meet nothing, but listing them under all stores still has
            // their lengths and ROWID checked.
            StoreNames::Name& name = names.add(
                attribute ? member.name : StoreNames::oneLinkColumn(member.name, member.association),
                "the column of " + description + " in the view of the class " + quoted(klass.name),
                attribute ? "" : "role_association",
                attribute ? std::vector<String>{member.name}
                          : std::vector<String>{member.name, member.association},
                {}, kObjectStores, {description});
            name.column = true;
        }
    }
}

// The sets aFirst and aSecond share: a package's parameter meets only a
// column of its table.
std::vector<String> sharedSpaces(const StoreNames::Name& aFirst, const StoreNames::Name& aSecond) {
    std::vector<String> shared;
    for (const String& space : aFirst.spaces) {
        if (std::find(aSecond.spaces.begin(), aSecond.spaces.end(), space) != aSecond.spaces.end()) {
            shared.push_back(space);
        }
    }
    // The package counts only between a parameter and a column. Two parameters of one package
    // share nothing here, so meetings drops them.
    if (aFirst.parameter != aSecond.parameter && aFirst.package.size() > 0 &&
        aFirst.package == aSecond.package) {
        shared.push_back(aFirst.package);
    }
    return shared;
}

bool samePartsButCase(const StoreNames::Name& aFirst, const StoreNames::Name& aSecond) {
    // Two names are alike when they share a kind and, part by part, differ only in case, as with
    // tables of classes "Foo" and "FOO".
    if (aFirst.kind != aSecond.kind || aFirst.parts.size() != aSecond.parts.size()) return false;
    for (size_t i = 0; i < aFirst.parts.size(); ++i) {
        if (aFirst.parts[i].toUpper() != aSecond.parts[i].toUpper()) return false;
    }
    return true;
}

}  // namespace

String StoreNames::view(const String& aClass) { return aClass + "_C"; }

String StoreNames::newTable(const String& aTable) { return aTable + "_kovn"; }

String StoreNames::oldTable(const String& aTable) { return aTable + "_kovo"; }

String StoreNames::primaryKeyIndex(const String& aTable) { return aTable + "_pk"; }

String StoreNames::package(const String& aTable) { return aTable + "_pkg"; }

const char* StoreNames::procedureSuffix(Procedure aProcedure) {
    return kProcedureSuffixes[aProcedure];
}

String StoreNames::procedure(const String& aClass, Procedure aProcedure) {
    return aClass + procedureSuffix(aProcedure);
}

String StoreNames::oneLinkColumn(const String& aRole, const String& anAssociation) {
    return aRole + "_" + anAssociation;
}

String StoreNames::oneLinkIndex(const String& aClass, const String& anAssociation) {
    return aClass + "_" + anAssociation;
}

String StoreNames::secondOneLinkIndex(const String& aClass, const String& anAssociation,
                                      const String& aRole) {
    return oneLinkIndex(aClass, anAssociation) + "_" + aRole;
}

String StoreNames::linkColumn(const String& aRole, const String& aClass) {
    return aRole + "_" + aClass;
}

String StoreNames::linkIndex(const String& anAssociation, const String& aRole) {
    return anAssociation + "_" + aRole;
}

String StoreNames::declaredIndex(const String& aClass, int aNumber) {
    // The number is appended directly: "Person" and 2 give "Person2".
    return aClass + String(aNumber);
}

String StoreNames::parameter(const String& aColumn) { return aColumn + "_p"; }

String StoreNames::procedureParameter(const String& aColumn) { return "@" + aColumn; }

String StoreNames::asideIndex(const String& anIndex) { return anIndex + kAsideMark; }

bool StoreNames::isAsideIndex(const String& aName) {
    const String mark(kAsideMark);
    // The mark is matched in any case and must be preceded by something: "X_pk$o" is an aside
    // index, while "$O" alone is not.
    return aName.size() > mark.size() &&
           String(aName.substring(aName.size() - mark.size())).toUpper() == mark;
}

String StoreNames::indexFromAside(const String& anAside) {
    // Removes as many trailing characters as the mark has, so this expects a name that
    // isAsideIndex accepts.
    return anAside.substring(0, anAside.size() - String(kAsideMark).size());
}

const char* StoreNames::storeName(Store aStore) {
    switch (aStore) {
        case Access: return "Access";
        case SqlServer: return "SQL Server";
        case Oracle: return "Oracle";
    }
    // A value that is not one of the three stores gives an empty name.
    return "";
}

int StoreNames::longestName(Store aStore) {
    switch (aStore) {
        case Access: return 64;
        case SqlServer: return 128;
        // Since Oracle Database 12.2; older servers took 30.
        case Oracle: return 128;
    }
    // A value that is not one of the three stores gives 0.
    return 0;
}

int StoreNames::longestRecordedName() { return kLongestRecordedName; }

std::vector<StoreNames::Name> StoreNames::names(const Design& aDesign) {
    std::vector<Name> result;
    Collector names(result);
    // The stores' own objects are listed for every design, so a model name that meets one of them
    // is found too.
    names.object("kovmodel", "the stores' own table \"kovmodel\"", "kovmodel", {}, {});
    names.object("kovobjectid", "the stores' own table or sequence \"kovobjectid\"",
                 "kovobjectid", {}, {});
    names.index("kovmodel_pk", "the stores' own index \"kovmodel_pk\"", "kovmodel_pk", {},
                {});
    names.add("kovobjectid_ind", "the stores' own index \"kovobjectid_ind\"", "kovobjectid_ind",
              {}, {kAccess}, Access, {});
    names.add("kov_getobjectid", "the stores' own stored procedure \"kov_getobjectid\"",
              "kov_getobjectid", {}, {kSqlServer}, SqlServer, {});
    names.add("oid", "the stores' own package \"oid\"", "oid", {}, {kOracle}, Oracle, {});
    // The model is recorded only when the design keeps records and names a model.
    if (aDesign.records && aDesign.model.size() > 0) {
        names.record(aDesign.model,
                     "the name the stores record for the model " + quoted(aDesign.model),
                     "record_model", {"the model " + quoted(aDesign.model)});
    }
    for (const Class& klass : aDesign.classes) {
        // Its version; a table's rows set aside are recorded under the
        // same name.
        if (aDesign.records) {
            names.record(klass.name,
                         "the name the stores record for the class " + quoted(klass.name),
                         "record_class", {classNamed(klass.name)});
        }
        // Only a class with subclasses has a view, "Class_C".
        if (klass.hasSubclasses) {
            names.object(view(klass.name), "the view of the class " + quoted(klass.name), "_C",
                         {klass.name}, {classNamed(klass.name)});
        }
        // An abstract class gets no table, so it gets none of the table's names.
        if (klass.concrete) addClassTable(klass, result);
    }
    for (const LinkTable& link : aDesign.linkTables) addLinkTable(link, result, aDesign.records);
    // View-only columns come last, because they need every class's concreteness at once.
    addViewOnlyColumns(aDesign, result);
    return result;
}

// Two names meet only when they are one in a set they share: each name is
// filed under every set it is in (a package's parameters and its table's
// columns under the package), with its name in capitals, and only the
// names filed together are compared.  So the time goes with the names and
// the meetings, not with the pairs of names.
std::vector<StoreNames::Meeting> StoreNames::meetings(const std::vector<Name>& aNames,
                                                      bool anAlike) {
    // Keys start with "s" for a set or "p" for a package, so a set text and a package text never
    // share a bucket. The name in capitals makes the comparison case-blind.
    std::unordered_map<std::string, std::vector<int>> filed;
    for (size_t i = 0; i < aNames.size(); ++i) {
        const Name& name = aNames[i];
        const std::string upper(name.name.toUpper());
        for (const String& space : name.spaces) {
            filed["s" + std::string(space) + "\n" + upper].push_back(static_cast<int>(i));
        }
        if (name.package.size() > 0) {
            filed["p" + std::string(name.package) + "\n" + upper].push_back(static_cast<int>(i));
        }
    }
    // Second, then first: the order of the pairs of names.
    std::set<std::pair<int, int>> pairs;
    // Each pair of names within a bucket is taken once, with the later index first. The std::set
    // drops a pair that meets in more than one bucket and orders the meetings by their later name.
    for (const auto& [key, members] : filed) {
        for (size_t second = 1; second < members.size(); ++second) {
            for (size_t first = 0; first < second; ++first) {
                // Skips a name filed twice in one bucket, so it is never paired with itself.
                if (members[first] != members[second]) {
                    pairs.insert({members[second], members[first]});
                }
            }
        }
    }
    std::vector<Meeting> result;
    for (const auto& [second, first] : pairs) {
        // Unless anAlike, names composed alike but for case are skipped here.
        if (!anAlike && samePartsButCase(aNames[first], aNames[second])) continue;
        std::vector<String> spaces = sharedSpaces(aNames[first], aNames[second]);
        // A pair filed together only by package, such as two parameters, shares no set after
        // sharedSpaces and is no meeting.
        if (spaces.empty()) continue;
        result.push_back({first, second, spaces});
    }
    return result;
}

String StoreNames::sentence(const std::vector<Name>& aNames, const Meeting& aMeeting) {
    const Name& a = aNames[aMeeting.first];
    const Name& b = aNames[aMeeting.second];
    String among;
    const std::vector<String>& spaces = aMeeting.spaces;
    for (size_t i = 0; i < spaces.size(); ++i) {
        // The shared sets are joined as "A", "A and B" or "A, B and C".
        among += (i == 0 ? "" : i + 1 < spaces.size() ? ", " : " and ") + spaces[i];
    }
    // Names equal as text read "both be named"; names that differ only in case are called one
    // name.
    const String named = a.name == b.name ? "both be named " + a.name
                                          : "be named " + a.name + " and " + b.name + ", one name";
    const Renames rename = joined(a.rename, b.rename);
    return capitalised(a.description) + " and " + b.description + " would " + named + " among " +
           among + (rename.empty() ? String() : "; rename " + listed(rename)) + ".";
}

String StoreNames::tableClash(const Design& aDesign) {
    const std::vector<Name> all = names(aDesign);
    for (const Meeting& meeting : meetings(all, true)) {
        // The first meeting involving a class's or an association's own table is reported, alike
        // pairs included.
        if (all[meeting.first].ownTable || all[meeting.second].ownTable) {
            return sentence(all, meeting);
        }
    }
    return String();
}

String StoreNames::limitProblem(const Name& aName) { return limitProblem(aName, AllStores); }

String StoreNames::limitProblem(const Name& aName, int aStores) {
    // Only the stores that both the name and the caller cover are checked; none left means no
    // problem, except for a column named ROWID.
    const int stores = aName.stores & aStores;
    const int length = static_cast<int>(aName.name.size());
    if (aName.recorded) {
        // A recorded name is held only to kovmodel's 30 characters: with 31 characters in any
        // store it covers, it is refused.
        if (stores == 0 || length <= kLongestRecordedName) return String();
        return capitalised(aName.description) + " would be " + aName.name + ", " +
               String(length) +
               " characters long, more than the stores' table kovmodel records (" +
               String(kLongestRecordedName) + " characters); shorten " + listed(aName.rename) +
               " so that it has at most " + String(kLongestRecordedName) + ".";
    }
    // ROWID is refused in any case, and only for a column that Oracle would hold.
    if (aName.column && (stores & Oracle) != 0 &&
        aName.name.toUpper() == kOracleForbiddenColumn) {
        return capitalised(aName.description) + " would be named " + aName.name +
               ", which an Oracle table takes for no column, quoted or not; rename " +
               listed(aName.rename) + ".";
    }
    String over;
    int longest = 0;
    // Every store whose limit the name passes is listed, and the advice gives the smallest of
    // those limits. At 130 characters all three are listed and the advice is at most 64; at 100
    // only Access 64 is listed.
    for (Store store : {Access, SqlServer, Oracle}) {
        if ((stores & store) == 0 || length <= longestName(store)) continue;
        if (over.size() > 0) over += " and ";
        over += String(storeName(store)) + " " + String(longestName(store));
        longest = longest == 0 ? longestName(store) : std::min(longest, longestName(store));
    }
    if (over.size() == 0) return String();
    return capitalised(aName.description) + " would be named " + aName.name + ", " +
           String(length) + " characters long, more than the stores take (" + over +
           " characters); shorten " + listed(aName.rename) + " so that it has at most " +
           String(longest) + ".";
}

}  // namespace Kov
