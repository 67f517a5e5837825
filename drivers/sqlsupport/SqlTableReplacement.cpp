// SqlTableReplacement.cpp: the steps of a replacement, its undoing and the
// settling of an interrupted one.
#include <drivers/sqlsupport/SqlTableReplacement.h>

#include <drivers/sqlsupport/SqlValueLoss.h>

namespace Kov {

namespace {

const char* const theAsideMark = "$O";

void makeTable(SqlTableStore& aStore, const SqlTableLayout& aLayout, const String& aName) {
    const String head = "CREATE TABLE " + aLayout.table + "(";
    aStore.run("CREATE TABLE " + aName + "(" + aLayout.createTable.after(head));
}

void makeIndices(SqlTableStore& aStore, const SqlTableLayout& aLayout) {
    for (const String& index : aLayout.indices) aStore.run(index);
}

// Renames the indices of aTable whose names are the schema's aside, or
// back.
void renameIndices(SqlTableStore& aStore, const String& aTable, bool anAside) {
    for (const String& index : aStore.indicesOf(aTable)) {
        if (sqlIsAsideIndexName(index) == anAside) continue;
        const String name = anAside ? sqlAsideIndexName(index) : sqlIndexNameFromAside(index);
        aStore.run(aStore.renameIndex(index, name));
    }
}

// What a replacement in a store that commits its schema changes did so
// far, and how to undo it.
struct Progress {
    bool newMade = false;
    bool oldAside = false;
    bool newNamed = false;
};

// Best effort: whatever the store refuses here, the next replacement
// settles (settleInterrupted).
void undo(SqlTableStore& aStore, const SqlTableLayout& aLayout, const Progress& aProgress) {
    const String& table = aLayout.table;
    try {
        if (aProgress.newNamed) {
            aStore.run("DROP TABLE " + table);
        } else if (aProgress.newMade) {
            aStore.run("DROP TABLE " + sqlNewTableName(table));
        }
        if (!aProgress.oldAside) return;
        aStore.run(aStore.renameTable(sqlOldTableName(table), table));
        renameIndices(aStore, table, false);
    } catch (...) {
    }
}

// Undoes what an interrupted replacement left; answers whether the table
// exists then.
bool settleInterrupted(SqlTableStore& aStore, const String& aTable) {
    const String fresh = sqlNewTableName(aTable);
    const String old = sqlOldTableName(aTable);
    const bool table = aStore.exists(aTable);
    const bool aside = aStore.exists(old);
    if (aStore.exists(fresh)) aStore.run("DROP TABLE " + fresh);
    if (!aside) return table;
    // The old table holds the rows until the new one is complete.
    if (table) aStore.run("DROP TABLE " + aTable);
    aStore.run(aStore.renameTable(old, aTable));
    renameIndices(aStore, aTable, false);
    return true;
}

// Renames the complete new table into the old one's place.
void swapIn(SqlTableStore& aStore, const SqlTableLayout& aLayout, Progress& aProgress) {
    const String& table = aLayout.table;
    const String old = sqlOldTableName(table);
    aStore.run(aStore.renameTable(table, old));
    aProgress.oldAside = true;
    renameIndices(aStore, old, true);
    aStore.run(aStore.renameTable(sqlNewTableName(table), table));
    aProgress.newNamed = true;
    makeIndices(aStore, aLayout);
    aStore.run("DROP TABLE " + old);
}

// Makes the old table anew and copies the rows back (a store that cannot
// rename tables).
void copyBack(SqlTableStore& aStore, const SqlTableLayout& aLayout, bool aWithRows) {
    const String& table = aLayout.table;
    const String fresh = sqlNewTableName(table);
    aStore.run("DROP TABLE " + table);
    aStore.run(aLayout.createTable);
    if (aWithRows) {
        std::vector<SqlStoredColumn> same;
        for (const SqlNewColumn& column : aLayout.columns) same.push_back({column.name, column.type});
        aStore.run(sqlCopyStatement(fresh, table, aLayout.columns, same));
    }
    makeIndices(aStore, aLayout);
    aStore.run("DROP TABLE " + fresh);
}

}  // namespace

SqlTableStore::~SqlTableStore() = default;

std::vector<String> SqlTableStore::indicesOf(const String&) { return {}; }

String SqlTableStore::renameIndex(const String&, const String&) const { return ""; }

String SqlTableStore::hasFraction(const String& aColumn) const {
    return aColumn + " <> ROUND(" + aColumn + ", 0)";
}

String sqlNewTableName(const String& aTable) { return aTable + "_kovn"; }

String sqlOldTableName(const String& aTable) { return aTable + "_kovo"; }

String sqlAsideIndexName(const String& anIndex) { return anIndex + theAsideMark; }

bool sqlIsAsideIndexName(const String& anIndex) {
    const String mark(theAsideMark);
    return anIndex.size() > mark.size() &&
           String(anIndex.substring(anIndex.size() - mark.size())).toUpper() == mark;
}

String sqlIndexNameFromAside(const String& anAside) {
    return anAside.substring(0, anAside.size() - String(theAsideMark).size());
}

bool sqlCheckValues(SqlTableStore& aStore, const SqlTableLayout& aLayout) {
    if (!aStore.exists(aLayout.table)) return false;
    sqlRefuseLosses(aStore, aLayout, aStore.storedColumns(aLayout.table));
    return true;
}

void sqlReplaceTable(SqlTableStore& aStore, const SqlTableLayout& aLayout) {
    const bool transactional = aStore.rollsBackSchemaChanges();
    const bool exists = transactional ? aStore.exists(aLayout.table)
                                      : settleInterrupted(aStore, aLayout.table);
    if (!exists) {
        aStore.run(aLayout.createTable);
        makeIndices(aStore, aLayout);
        return;
    }
    const std::vector<SqlStoredColumn> stored = aStore.storedColumns(aLayout.table);
    if (!aLayout.valuesChecked) sqlRefuseLosses(aStore, aLayout, stored);
    const String fresh = sqlNewTableName(aLayout.table);
    const bool withRows = sqlRowsCopyable(aLayout.columns, stored);
    Progress progress;
    try {
        makeTable(aStore, aLayout, fresh);
        progress.newMade = true;
        if (withRows) {
            aStore.run(sqlCopyStatement(aLayout.table, fresh, aLayout.columns, stored));
        }
        if (aStore.renameTable(aLayout.table, fresh).size() > 0) {
            swapIn(aStore, aLayout, progress);
        } else {
            copyBack(aStore, aLayout, withRows);
        }
    } catch (...) {
        if (!transactional) undo(aStore, aLayout, progress);
        throw;
    }
}

}  // namespace Kov
