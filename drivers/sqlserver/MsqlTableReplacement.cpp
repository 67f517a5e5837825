// MsqlTableReplacement.cpp: makes a table in a new layout and keeps its
// rows (MsqlDriver::replaceTable).
//
// The engine re-creates the table of every outdated class (and the link
// table of every many-to-many association at such a class) during an
// upgrade.  Dropping the old table would lose every stored object, so when
// the table exists its rows move over:
//   1. the new table is made under a temporary name (table + "_kovnew");
//   2. the rows are copied: every column that both layouts have (by name),
//      and for a column only the new layout has its empty value; a link
//      table's rows are copied only when both of its columns were there;
//   3. the old table is dropped and the new one renamed (sp_rename).
// The steps run on the main connection inside the operation's transaction
// (SQL Server rolls schema changes back too), so a failure at any step
// leaves the old table with its rows.  Without an old table the new one is
// simply made.
//
// Thread-safety: on the model's thread, within one driver operation.
#include <drivers/sqlserver/MsqlDriver.h>

#include <drivers/sqlsupport/SqlNames.h>

namespace Kov {

namespace {

// The column names of an existing table.
std::vector<String> columnsOf(MsqlDriver& aDriver, const String& aTable) {
    const String sql = "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = " +
                       sqlStringLiteral(aTable);
    std::vector<String> names;
    SQLStatement statement = aDriver.query(sql);
    while (statement.fetch()) {
        String name;
        statement.get(name);
        names.push_back(name);
    }
    return names;
}

}  // namespace

void MsqlDriver::replaceTable(const String& aTable, const String& aCreateTable,
                              const std::vector<SqlNewColumn>& aColumns) {
    if (!tableExists(aTable)) {
        execute(aCreateTable, false);
        return;
    }
    const String temporary = aTable + "_kovnew";
    const std::vector<String> old = columnsOf(*this, aTable);
    // A temporary table left by an interrupted attempt outside a
    // transaction would stop the new one.
    if (tableExists(temporary)) execute("DROP TABLE " + temporary, false);
    execute(aCreateTable.replace("CREATE TABLE " + aTable + "(", "CREATE TABLE " + temporary + "("),
            false);
    if (sqlRowsCopyable(aColumns, old)) {
        execute(sqlCopyStatement(aTable, temporary, aColumns, old), false);
    }
    execute("DROP TABLE " + aTable, false);
    execute("EXEC sp_rename " + sqlStringLiteral(temporary) + ", " + sqlStringLiteral(aTable),
            false);
}

}  // namespace Kov
