// OraTableRebuild.cpp: the steps of a rebuild and the recovery of an
// interrupted one.
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraTableRebuild.h>
#include <drivers/sqlsupport/SqlTableCopy.h>

#include <string>

namespace Kov {

namespace {

std::vector<String> namesFrom(OraDriver& aDriver, const String& aQuery) {
    std::vector<String> names;
    OraStream query(&aDriver, 25, aQuery, aDriver.getConnection());
    while (!query.eof()) {
        std::string name;
        query >> name;
        names.push_back(name.c_str());
    }
    return names;
}

std::vector<String> existingColumns(OraDriver& aDriver, const String& aTable) {
    return namesFrom(aDriver, "SELECT column_name FROM user_tab_columns WHERE table_name = " +
                                  oraDictionaryName(aTable));
}

// The indices of a table that can be dropped by name (a LOB column's own
// index goes only with its table).
std::vector<String> existingIndices(OraDriver& aDriver, const String& aTable) {
    return namesFrom(aDriver, "SELECT index_name FROM user_indexes WHERE table_name = " +
                                  oraDictionaryName(aTable) + " AND index_type <> 'LOB'");
}

// Whether aTable exists once what an interrupted rebuild left is undone.
bool recoverInterrupted(OraDriver& aDriver, const String& aTable, const String& anOld,
                        const String& aNew) {
    const bool table = aDriver.tableExists(aTable);
    const bool old = aDriver.tableExists(anOld);
    if (aDriver.tableExists(aNew)) aDriver.execute("DROP TABLE " + aNew);
    if (!old) return table;
    // The old table holds the rows until the new one is complete.
    if (table) aDriver.execute("DROP TABLE " + aTable);
    aDriver.execute("ALTER TABLE " + anOld + " RENAME TO " + aTable);
    return true;
}

// A new column the old table lacks: 0 for numbers, the time of the
// upgrade for dates, NULL for texts and LOBs, nothing for a link table's
// end.
String emptyValue(OraCreateHandler::ColumnKind aKind) {
    switch (aKind) {
        case OraCreateHandler::NumberColumn: return "0";
        case OraCreateHandler::DateColumn: return "SYSDATE";
        case OraCreateHandler::RequiredColumn: return "";
        default: return "NULL";
    }
}

void createIndices(OraDriver& aDriver, const std::vector<String>& anIndices) {
    for (const String& each : anIndices) aDriver.execute(each);
}

}  // namespace

void rebuildTable(OraDriver& aDriver, const String& aTable, const String& aCreate,
                  const std::vector<OraCreateHandler::Column>& aColumns,
                  const std::vector<String>& anIndices) {
    const String old = aTable + "_kovo";
    const String fresh = aTable + "_kovn";
    if (!recoverInterrupted(aDriver, aTable, old, fresh)) {
        aDriver.execute(aCreate);
        createIndices(aDriver, anIndices);
        return;
    }
    const String prefix = "CREATE TABLE " + aTable;
    aDriver.execute("CREATE TABLE " + fresh + aCreate.substring(prefix.size()));
    std::vector<SqlNewColumn> columns;
    for (const OraCreateHandler::Column& each : aColumns) {
        columns.push_back({each.name.c_str(), emptyValue(each.kind)});
    }
    const std::vector<String> stored = existingColumns(aDriver, aTable);
    if (sqlRowsCopyable(columns, stored)) {
        aDriver.execute(sqlCopyStatement(aTable, fresh, columns, stored));
    }
    aDriver.execute("ALTER TABLE " + aTable + " RENAME TO " + old);
    bool swapped = false;
    try {
        aDriver.execute("ALTER TABLE " + fresh + " RENAME TO " + aTable);
        swapped = true;
        for (const String& index : existingIndices(aDriver, old)) {
            // Only names the driver could have given; others go with the
            // table.
            if (isOraIdentifier(index)) aDriver.execute("DROP INDEX " + index);
        }
        createIndices(aDriver, anIndices);
    } catch (const StreamError&) {
        // The old table takes its name back at once, so that a program of
        // the old declaration finds its rows in their layout.
        try {
            aDriver.execute("DROP TABLE " + (swapped ? aTable : fresh));
            aDriver.execute("ALTER TABLE " + old + " RENAME TO " + aTable);
        } catch (const StreamError&) {
            // The next rebuild puts it back first.
        }
        throw;
    }
    aDriver.execute("DROP TABLE " + old);
}

}  // namespace Kov
