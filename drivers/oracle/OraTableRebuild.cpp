// OraTableRebuild.cpp: the steps of a rebuild and the recovery of an
// interrupted one.
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraTableRebuild.h>

#include <cctype>
#include <set>
#include <string>

namespace Kov {

namespace {

std::string upper(const std::string& aText) {
    std::string result = aText;
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::set<std::string> existingColumns(OraDriver& aDriver, const String& aTable) {
    std::set<std::string> columns;
    OraStream query(&aDriver, 25,
                    "SELECT column_name FROM user_tab_columns WHERE table_name = " +
                        oraLiteral(upper(static_cast<const char*>(aTable)).c_str()),
                    aDriver.getConnection());
    while (!query.eof()) {
        std::string name;
        query >> name;
        columns.insert(upper(name));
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

String copyStatement(OraDriver& aDriver, const String& aTable, const String& aNew,
                     const std::vector<OraCreateHandler::Column>& aColumns) {
    std::set<std::string> old = existingColumns(aDriver, aTable);
    String names;
    String values;
    for (const OraCreateHandler::Column& each : aColumns) {
        if (names.size() > 0) {
            names += ", ";
            values += ", ";
        }
        names += each.name.c_str();
        if (old.count(upper(each.name)) != 0) {
            values += each.name.c_str();
        } else if (each.kind == OraCreateHandler::NumberColumn) {
            values += "0";
        } else if (each.kind == OraCreateHandler::DateColumn) {
            values += "SYSDATE";
        } else {
            values += "NULL";
        }
    }
    return "INSERT INTO " + aNew + "(" + names + ") SELECT " + values + " FROM " + aTable;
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
