// MsxsTableReplacement.h: gives a table a new layout and keeps its rows.
//
// During an upgrade the engine has the driver create the table of every
// outdated class (and the link table of every many-to-many association at
// such a class) although it may exist already.  Dropping it would lose
// every stored object, so an existing table's rows move over:
//   1. the rows are copied into a table of the new layout under a
//      temporary name (table + "_kovcopy"): every column that both layouts
//      have, by name; a column only the new layout has gets its empty
//      value; a column only the old one has is left behind (a table with
//      a new column that has no empty value, a link table that lacks one of
//      its two columns, has nothing that could be copied);
//   2. the old table is dropped and made anew in the new layout;
//   3. the rows come back from the temporary table, which is dropped.
// Only statements that every SQL database runs are used (no renaming), and
// all of them run on the main connection inside the upgrade's transaction:
// a failure leaves the old table with its rows once the engine rolls back.
// Without an old table the new one is simply made.
//
// Thread-safety: on the model's thread, within one driver operation.
#ifndef KOV_DRIVERS_ACCESS_MSXS_TABLE_REPLACEMENT_H
#define KOV_DRIVERS_ACCESS_MSXS_TABLE_REPLACEMENT_H

#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/String.h>

#include <vector>

namespace Kov {

class MsxsDriver;

class MsxsTableReplacement {
public:
    MsxsTableReplacement(MsxsDriver& aDriver, const String& aTable);

    // aCreateTable makes the table under its own name ("CREATE TABLE " +
    // table + "(" ...); aColumns are the new layout's columns.  Failures are
    // thrown as Kov::Exception.
    void run(const String& aCreateTable, const std::vector<SqlNewColumn>& aColumns);

private:
    // Whether every column without an empty value is among anOldColumns.
    static bool copyable(const std::vector<SqlNewColumn>& aColumns,
                         const std::vector<String>& anOldColumns);

    MsxsDriver& myDriver;
    String myTable;
    String myCopy;
};

}  // namespace Kov

#endif
