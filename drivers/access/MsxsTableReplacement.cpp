// MsxsTableReplacement.cpp: gives a table a new layout and keeps its rows
// (MsxsDriver::replaceTable).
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
#include <drivers/access/MsxsDriver.h>

namespace Kov {

void MsxsDriver::replaceTable(const String& aTable, const String& aCreateTable,
                              const std::vector<SqlNewColumn>& aColumns) {
    if (!tableExists(aTable)) {
        execute(aCreateTable, false);
        return;
    }
    const String copy = aTable + "_kovcopy";
    const std::vector<String> old = columnsOf(aTable);
    const bool keepRows = sqlRowsCopyable(aColumns, old);
    if (keepRows) {
        // A copy left by an attempt that was not rolled back stops a new one.
        if (tableExists(copy)) drop(copy);
        const String head = "CREATE TABLE " + aTable + "(";
        execute("CREATE TABLE " + copy + "(" + aCreateTable.after(head), false);
        execute(sqlCopyStatement(aTable, copy, aColumns, old), false);
    }
    drop(aTable);
    execute(aCreateTable, false);
    if (keepRows) {
        std::vector<String> names;
        for (const SqlNewColumn& column : aColumns) names.push_back(column.name);
        execute(sqlCopyStatement(copy, aTable, aColumns, names), false);
        drop(copy);
    }
}

}  // namespace Kov
