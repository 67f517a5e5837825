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
// database's column type for object ids.  The names go in as given: the
// caller has checked them to be identifiers.
//
// Thread-safety: a pure function.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_LINK_TABLE_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_LINK_TABLE_H

#include <db/String.h>

namespace Kov {

struct SqlLinkTable {
    String dropTable;
    String createTable;
    String primaryKeyIndex;
    String oneIndex;
    String otherIndex;
};

// The texts of link table aTable; aOneColumn and anOtherColumn are the
// columns of the one and the other side, named after aOneRole and
// anOtherRole in the index names.
SqlLinkTable sqlLinkTable(const String& aTable, const String& aOneRole, const String& aOneColumn,
                          const String& anOtherRole, const String& anOtherColumn,
                          const char* anIdType);

}  // namespace Kov

#endif
