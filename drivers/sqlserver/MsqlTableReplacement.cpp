// MsqlTableReplacement.cpp: new table, copy, drop, rename.
#include <drivers/sqlserver/MsqlTableReplacement.h>

#include <drivers/sqlserver/MsqlDriver.h>
#include <drivers/sqlsupport/SqlNames.h>

namespace Kov {

MsqlTableReplacement::MsqlTableReplacement(MsqlDriver& aDriver, const String& aTable)
    : myDriver(aDriver), myTable(aTable), myTemporary(aTable + "_kovnew") {}

std::vector<String> MsqlTableReplacement::oldColumns() {
    const String sql = "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = " +
                       sqlStringLiteral(myTable);
    std::vector<String> names;
    SQLStatement statement = myDriver.query(sql);
    while (statement.fetch()) {
        String name;
        statement.get(name);
        names.push_back(name);
    }
    return names;
}

void MsqlTableReplacement::run(const String& aCreateTable,
                               const std::vector<SqlNewColumn>& aColumns) {
    if (!myDriver.tableExists(myTable)) {
        myDriver.execute(aCreateTable, false);
        return;
    }
    const std::vector<String> old = oldColumns();
    bool copyable = true;
    for (const SqlNewColumn& column : aColumns) {
        if (column.emptyValue.size() == 0 && !sqlHasColumn(old, column.name)) copyable = false;
    }
    // A temporary table left by an interrupted attempt outside a
    // transaction would stop the new one.
    if (myDriver.tableExists(myTemporary)) myDriver.execute("DROP TABLE " + myTemporary, false);
    myDriver.execute(aCreateTable.replace("CREATE TABLE " + myTable + "(",
                                          "CREATE TABLE " + myTemporary + "("),
                     false);
    if (copyable) {
        myDriver.execute(sqlCopyStatement(myTable, myTemporary, aColumns, old), false);
    }
    myDriver.execute("DROP TABLE " + myTable, false);
    myDriver.execute("EXEC sp_rename " + sqlStringLiteral(myTemporary) + ", " +
                         sqlStringLiteral(myTable),
                     false);
}

}  // namespace Kov
