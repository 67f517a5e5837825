// MsxsTableReplacement.cpp: copy out, make anew, copy back.
#include <drivers/access/MsxsTableReplacement.h>

#include <drivers/access/MsxsDriver.h>

namespace Kov {

MsxsTableReplacement::MsxsTableReplacement(MsxsDriver& aDriver, const String& aTable)
    : myDriver(aDriver), myTable(aTable), myCopy(aTable + "_kovcopy") {}

bool MsxsTableReplacement::copyable(const std::vector<SqlNewColumn>& aColumns,
                                    const std::vector<String>& anOldColumns) {
    for (const SqlNewColumn& column : aColumns) {
        if (column.emptyValue.size() == 0 && !sqlHasColumn(anOldColumns, column.name)) {
            return false;
        }
    }
    return true;
}

void MsxsTableReplacement::run(const String& aCreateTable,
                               const std::vector<SqlNewColumn>& aColumns) {
    if (!myDriver.tableExists(myTable)) {
        myDriver.execute(aCreateTable, false);
        return;
    }
    const std::vector<String> old = myDriver.columnsOf(myTable);
    const bool keepRows = copyable(aColumns, old);
    if (keepRows) {
        // A copy left by an attempt that was not rolled back stops a new one.
        if (myDriver.tableExists(myCopy)) myDriver.drop(myCopy);
        const String head = "CREATE TABLE " + myTable + "(";
        myDriver.execute("CREATE TABLE " + myCopy + "(" + aCreateTable.after(head), false);
        myDriver.execute(sqlCopyStatement(myTable, myCopy, aColumns, old), false);
    }
    myDriver.drop(myTable);
    myDriver.execute(aCreateTable, false);
    if (keepRows) {
        std::vector<String> names;
        for (const SqlNewColumn& column : aColumns) names.push_back(column.name);
        myDriver.execute(sqlCopyStatement(myCopy, myTable, aColumns, names), false);
        myDriver.drop(myCopy);
    }
}

}  // namespace Kov
