// OraTableRebuild.cpp: the steps of a rebuild and the recovery of an
// interrupted one.
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraTableRebuild.h>
#include <drivers/sqlsupport/SqlTableCopy.h>

#include <cctype>
#include <string>

namespace Kov {

namespace {

std::string upper(const std::string& aText) {
    std::string result = aText;
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::vector<String> existingColumns(OraDriver& aDriver, const String& aTable) {
    std::vector<String> columns;
    OraStream query(&aDriver, 25,
                    "SELECT column_name FROM user_tab_columns WHERE table_name = " +
                        sqlStringLiteral(upper(static_cast<const char*>(aTable)).c_str()),
                    aDriver.getConnection());
    while (!query.eof()) {
        std::string name;
        query >> name;
        columns.push_back(name.c_str());
    }
    return columns;
}

// Whether aTable exists once what an interrupted rebuild left is settled.
bool recoverInterrupted(OraDriver& aDriver, const String& aTable, const String& anOld,
                        const String& aNew) {
    bool table = aDriver.tableExists(aTable);
    bool old = aDriver.tableExists(anOld);
    const bool fresh = aDriver.tableExists(aNew);
    if (!table && old) {
        aDriver.execute("ALTER TABLE " + anOld + " RENAME TO " + aTable);
        table = true;
        old = false;
    }
    if (fresh) aDriver.execute("DROP TABLE " + aNew);
    if (old) aDriver.execute("DROP TABLE " + anOld);
    return table;
}

// A new column the old table lacks: 0 for numbers, the time of the
// upgrade for dates, NULL for texts and LOBs.
String emptyValue(OraCreateHandler::ColumnKind aKind) {
    switch (aKind) {
        case OraCreateHandler::NumberColumn: return "0";
        case OraCreateHandler::DateColumn: return "SYSDATE";
        default: return "NULL";
    }
}

String copyStatement(OraDriver& aDriver, const String& aTable, const String& aNew,
                     const std::vector<OraCreateHandler::Column>& aColumns) {
    std::vector<SqlNewColumn> columns;
    for (const OraCreateHandler::Column& each : aColumns) {
        columns.push_back({each.name.c_str(), emptyValue(each.kind)});
    }
    return sqlCopyStatement(aTable, aNew, columns, existingColumns(aDriver, aTable));
}

}  // namespace

void rebuildTable(OraDriver& aDriver, const String& aTable, const String& aCreate,
                  const std::vector<OraCreateHandler::Column>& aColumns) {
    const String old = aTable + "_kovo";
    const String fresh = aTable + "_kovn";
    if (!recoverInterrupted(aDriver, aTable, old, fresh)) {
        aDriver.execute(aCreate);
        return;
    }
    const String prefix = "CREATE TABLE " + aTable;
    aDriver.execute("CREATE TABLE " + fresh + aCreate.substring(prefix.size()));
    aDriver.execute(copyStatement(aDriver, aTable, fresh, aColumns));
    aDriver.execute("ALTER TABLE " + aTable + " RENAME TO " + old);
    aDriver.execute("ALTER TABLE " + fresh + " RENAME TO " + aTable);
    aDriver.execute("DROP TABLE " + old);
}

}  // namespace Kov
