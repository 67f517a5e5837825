// SqlTableCopy.h: the statement that carries a table's rows into a table
// of a new layout, for schema upgrades that keep the stored data.
//
// When a class's (or a link table's) layout changes, a database driver
// makes the table anew under another name, copies the rows over, drops the
// old table and gives the new one the old name.  The copy takes every
// column that both layouts have, matched by name without regard to letter
// case (the databases fold or compare names that way); a column that only
// the new layout has gets its empty value, the literal that the driver
// gives for it (0, NULL, the current time ...); a column that only the old
// layout has is left behind.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_TABLE_COPY_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_TABLE_COPY_H

#include <db/String.h>

#include <vector>

namespace Kov {

// A column of the new layout and the literal a row gets for it when the
// old layout has no such column.
struct SqlNewColumn {
    String name;
    String emptyValue;
};

// "INSERT INTO <target>(<c1>, <c2>, ...) SELECT <c1 or its empty value>,
// ... FROM <source>", the columns in the new layout's order.
String sqlCopyStatement(const String& aSource, const String& aTarget,
                        const std::vector<SqlNewColumn>& aNewColumns,
                        const std::vector<String>& anOldColumns);

// Whether the rows of a table of anOldColumns can be carried into the
// layout of aNewColumns: every new column without an empty value (the two
// columns of a link table) is among the old ones.
bool sqlRowsCopyable(const std::vector<SqlNewColumn>& aNewColumns,
                     const std::vector<String>& anOldColumns);

// Whether anOldColumns holds aName, letter case aside.
bool sqlHasColumn(const std::vector<String>& anOldColumns, const String& aName);

}  // namespace Kov

#endif
