// SqlLinkTable.h: the table that stores the links of a many-to-many
// association, as every database driver makes it.
//
// The table bears the association's name A and has one column per end,
// each holding the object id of that end's partner; a row is one linked
// pair, and the unique index keeps a pair from being stored twice:
//   CREATE TABLE A(C1 <id> NOT NULL, C2 <id> NOT NULL)
//   CREATE UNIQUE INDEX A_pk ON A (C1,C2)
//   CREATE INDEX A_<one role> ON A (C1)
//   CREATE INDEX A_<other role> ON A (C2)
// C1 and C2 are the columns of the association's one and other side (the
// sides as the association names them, not pluralities), <id> the
// database's column type for object ids; the names are composed as
// StoreNames.h says and written as the database writes them (a reserved
// word quoted, SqlReservedWords.h).  The caller has checked the names of
// the model to be identifiers.
//
// Thread-safety: a pure function.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_LINK_TABLE_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_LINK_TABLE_H

#include <drivers/sqlsupport/SqlReservedWords.h>
#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/String.h>

#include <vector>

namespace Kov {

class Association;

// Whether anAssociation keeps its links in a link table: both ends are
// many-members.  An association with a one end keeps them in the one-link
// columns of the class tables instead.
bool sqlHasLinkTable(Association* anAssociation);

// The names of an association's link table, as the association gives them.
struct SqlLinkEnds {
    String table;        // the association's name
    String oneRole;
    String otherRole;
    String oneClass;     // the class at the one side
    String otherClass;
    String oneColumn;    // oneRole + "_" + oneClass
    String otherColumn;  // otherRole + "_" + otherClass

    // Each name of the model that goes into a text, with what it names
    // ("association", "role", "class"), for the driver's check.
    struct Named {
        const String& name;
        const char* what;
    };
    std::vector<Named> names() const;
};

SqlLinkEnds sqlLinkEnds(Association* anAssociation);

struct SqlLinkTable {
    String name;
    String dropTable;
    String createTable;
    String primaryKeyIndex;
    String oneIndex;
    String otherIndex;
    // The two columns, for upgrades; a link row cannot do without either
    // (no empty value).
    std::vector<SqlNewColumn> newColumns;
};

// The texts of the link table of someEnds; anIdType is the database's type
// of object ids, aReserved its reserved words.
SqlLinkTable sqlLinkTable(const SqlLinkEnds& someEnds, const char* anIdType,
                          const SqlReservedWords& aReserved);

// The same for anAssociation, every name (the association's, the roles',
// the classes') checked first to be a plain SQL identifier
// (requireSqlIdentifier with aCode and aContext).
SqlLinkTable sqlCheckedLinkTable(Association* anAssociation, const char* anIdType,
                                 const SqlReservedWords& aReserved, const char* aCode,
                                 const char* aContext);

struct SqlLink;

// The texts of one row of a link table.
enum class SqlLinkRow {
    Insert,  // "INSERT INTO A(C1, C2) VALUES(id1,id2)"
    Delete,  // "DELETE FROM A WHERE C1 = id1 AND C2 = id2"
    Find     // "SELECT C1 FROM A WHERE C1 = id1 AND C2 = id2"
};

// aText for the link table row of aLink: a at its role, b at its.  a's
// column is that of the end its role names (when the two ends have one
// role, of the side whose classes fit a and b that way round); the columns
// name the association's classes, not the objects' subclasses, so a
// subclass's object linked at its superclass's end of an association with
// the subclass finds its column.  Every name is checked first
// (requireSqlIdentifier with aCode and aContext) and written as aReserved
// says.
String sqlLinkRowText(SqlLinkRow aText, const SqlLink& aLink, const SqlReservedWords& aReserved,
                      const char* aCode, const char* aContext);

}  // namespace Kov

#endif
