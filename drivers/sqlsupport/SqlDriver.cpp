// SqlDriver.cpp: the main connection's texts, versions, bookkeeping tables,
// link tables and transactions of the ODBC drivers.
#include <drivers/sqlsupport/SqlDriver.h>

#include <drivers/sqlsupport/SqlLinkTable.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlUpgradeLock.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/Lists.h>
#include <db/Model.h>

namespace Kov {

SqlDriver::SqlDriver(const SQLDialect& aDialect, OdbcApi& anApi, const char* anIdType,
                     const Refusals& aRefusals)
    : myStatus(StatusNone),
      myEnvironment(aDialect, anApi),
      myConnection(new SQLConnection(&myEnvironment)),
      myIdType(anIdType),
      myRefusals(aRefusals) {}

SqlDriver::~SqlDriver() = default;

bool SqlDriver::failed(const Exception& aFailure) {
    myLastError = aFailure.getMessage();
    return false;
}

bool SqlDriver::failed(const char* aMessage) {
    myLastError = aMessage;
    return false;
}

// The text is traced before beforeWrite runs, so it shows in the trace even when the hook or the
// database fails. With anIgnoreErrors, a Kov::Exception from either one is dropped, but any other
// exception type still propagates.
void SqlDriver::execute(const String& aSql, bool anIgnoreErrors) {
    trace(aSql);
    try {
        beforeWrite();
        myConnection->execute(aSql);
    } catch (const Exception&) {
        if (!anIgnoreErrors) throw;
    }
}

// Unlike execute, this never drops a failure. The answer is the statement's own row count, so a
// DELETE that matches nothing answers 0.
long SqlDriver::executeCounting(const String& aSql) {
    trace(aSql);
    beforeWrite();
    SQLStatement statement = myConnection->execute(aSql);
    return statement.getRowCount();
}

// A refusal changes both the status and the last error. An Exception thrown by aCheck is caught by
// attempt instead: it sets the last error but leaves myStatus as it was.
bool SqlDriver::judged(const std::function<bool(SqlRefusal&)>& aCheck) {
    return attempt([&] {
        SqlRefusal refusal;
        if (aCheck(refusal)) return true;
        myStatus = refusal.status;
        myLastError = myRefusals.messagePrefix + refusal.text;
        return false;
    });
}

// The second parameter is ignored. Every name is checked with the object code and context,
// whichever kind of name the referee is asking about.
void SqlDriver::requireName(const String& aName, const char*) {
    requireSqlIdentifier(aName, myRefusals.objectCode, myRefusals.objectContext);
}

// False when the query yields no row. Only the first column of the first row is read.
bool SqlDriver::firstID(const String& aQuery, unsigned long& anID) {
    SQLStatement statement = query(aQuery);
    if (!statement.fetch()) return false;
    unsigned int id = 0;
    statement.get(id);
    anID = id;
    return true;
}

// Removing a link answers how many rows the Delete text changed. Making one first runs Find: a row
// found means the link is already stored, so nothing is written and the answer is 0; otherwise the
// row is inserted and the answer is 1.
long SqlDriver::linkRowsChanged(bool aMaking, const SqlLink& aLink) {
    auto text = [&](SqlLinkRow aText) {
        return sqlLinkRowText(aText, aLink, reservedWords(), myRefusals.objectCode,
                              myRefusals.objectContext);
    };
    if (!aMaking) return executeCounting(text(SqlLinkRow::Delete));
    if (query(text(SqlLinkRow::Find)).fetch()) return 0;
    execute(text(SqlLinkRow::Insert), false);
    return 1;
}

// Goes through judged, so a link left behind sets the status as well as the last error.
bool SqlDriver::rowRemoved(Instance* anInstance) {
    return judged([&](SqlRefusal& aRefusal) { return myReferee.removed(anInstance, aRefusal); });
}

bool SqlDriver::idIsFree(Instance* anInstance) {
    return judged([&](SqlRefusal& aRefusal) { return myReferee.idIsFree(anInstance, aRefusal); });
}

// No beforeWrite here: the hook runs only for texts that write.
SQLStatement SqlDriver::query(const String& aSql) {
    trace(aSql);
    return myConnection->execute(aSql);
}

// Both tests are needed: the code must be ODBCLib and the SQLSTATE one of the two no-such-table
// states. Any other failure, even one with the same state from another source, is not treated as a
// missing table.
bool sqlIsNoSuchTable(const Exception& aFailure) {
    const String state = aFailure.getContext();
    return String(aFailure.getCode()) == "ODBCLib" && (state == "42S02" || state == "S0002");
}

String SqlDriver::written(const String& aName) const {
    return myRefusals.reservedWords->written(aName);
}

// Only whether the query runs matters; no row is fetched, so an empty table still exists.
bool SqlDriver::tableExists(const String& aName) {
    try {
        query("select distinct 1 from " + written(aName));
        return true;
    } catch (const Exception& failure) {
        if (sqlIsNoSuchTable(failure)) return false;
        throw;
    }
}

// The unique index on (name, object) keeps at most one row per name and kind, which writeVersion's
// UPDATE and DELETE by that pair rely on.
void SqlDriver::createModelTable() {
    if (tableExists("kovmodel")) return;
    execute("CREATE TABLE kovmodel(name VARCHAR(30) NOT NULL,object VARCHAR(10) NOT NULL,"
            "version " + String(myIdType) + " NOT NULL)",
            false);
    execute("CREATE UNIQUE INDEX kovmodel_pk ON kovmodel (name,object)", false);
}

// An existing table is left untouched, rows included. Only a newly made one is seeded with the id
// 1.
bool SqlDriver::createObjectIDTable() {
    if (tableExists("kovobjectid")) return false;
    execute("CREATE TABLE kovobjectid(id " + String(myIdType) + " NOT NULL)", false);
    execute("CREATE UNIQUE INDEX kovobjectid_ind ON kovobjectid(id)", false);
    execute("INSERT INTO kovobjectid(id) VALUES(1)", false);
    return true;
}

// Both values go in as the dialect's string literals. No row leaves the answer at 0.
int SqlDriver::storedVersion(const String& aName, const String& aKind) {
    const SQLDialect& dialect = myEnvironment.getDialect();
    SQLStatement statement = query("SELECT version FROM kovmodel WHERE name = " +
                                   dialect.stringLiteral(aName) +
                                   " AND object = " + dialect.stringLiteral(aKind));
    int version = 0;
    if (statement.fetch()) statement.get(version);
    return version;
}

// nullopt means the table is missing, which is kept apart from a query that finds no row; in that
// case readFirstText answers a default String.
std::optional<String> SqlDriver::firstText(const String& aQuery, int aMarkers,
                                           unsigned long anID) {
    try {
        return readFirstText(aQuery, aMarkers, anID);
    } catch (const Exception& failure) {
        if (sqlIsNoSuchTable(failure)) return std::nullopt;
        throw;
    }
}

String SqlDriver::readFirstText(const String& aQuery, int aMarkers, unsigned long anID) {
    SQLStatement statement = preparedQuery(aQuery);
    try {
        // The same anID is supplied once for each of the aMarkers markers. For example, aMarkers 2
        // supplies anID twice, for a query that names the id in two places.
        for (int i = 0; i < aMarkers; ++i) statement.set(static_cast<unsigned int>(anID));
        statement.execute();
        String first;
        if (statement.fetch()) statement.get(first);
        statement.close(false);
        return first;
    } catch (...) {
        // The kept statement is dropped before closing, so a driver never reuses one in an unknown
        // state. A failure to close is swallowed so that the original exception is the one
        // rethrown.
        forgetQuery(aQuery);
        try {
            statement.close(false);
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
}

// By default every call prepares the text anew, so there is nothing kept for forgetQuery to drop.
SQLStatement SqlDriver::preparedQuery(const String& aText) {
    trace(aText);
    return myConnection->prepare(aText);
}

void SqlDriver::forgetQuery(const String&) {}

// The asString text, not just getMessage, becomes the last error. aVersion is forced back to 0 on
// failure, so callers never see a partial value.
bool SqlDriver::readVersion(const String& aName, const String& aKind, int& aVersion) {
    aVersion = 0;
    try {
        aVersion = storedVersion(aName, aKind);
        return true;
    } catch (const Exception& e) {
        myLastError = e.asString();
        aVersion = 0;
        return false;
    }
}

// A failed read answers 0 like a missing row; only the status StatusUnreadable tells the two
// apart.
int SqlDriver::getVersion(const String& aName, const String& aKind) {
    int version = 0;
    if (!readVersion(aName, aKind, version)) myStatus = StatusUnreadable;
    return version;
}

// The branch chosen depends on the values. aVersion 0 deletes the row whatever anOld is. For
// example, anOld 3 and aVersion 4 updates the row, while anOld 0 and aVersion 2 inserts one. A
// nonzero anOld is taken to mean the row exists.
void SqlDriver::writeVersion(const String& aName, const String& aKind, int anOld, int aVersion) {
    const String name = myEnvironment.getDialect().stringLiteral(aName);
    const String kind = myEnvironment.getDialect().stringLiteral(aKind);
    const String row = " WHERE name = " + name + " AND object = " + kind;
    if (aVersion == 0) {
        execute("DELETE FROM kovmodel" + row, false);
    } else if (anOld != 0) {
        execute("UPDATE kovmodel SET version = " + String(aVersion) + row, false);
    } else {
        execute("INSERT INTO kovmodel(name,object,version) VALUES(" + name + "," + kind + "," +
                    String(aVersion) + ")",
                false);
    }
}

// A version of 0 is the same as none stored: nothing is written for it, so
// a row once stored is always there to update.  A stored version that
// cannot be read is no missing row: nothing is written then.
bool SqlDriver::setVersion(const String& aName, const String& aKind, int aVersion) {
    int stored = 0;
    if (!readVersion(aName, aKind, stored)) return false;
    if (stored == aVersion) return true;
    try {
        writeVersion(aName, aKind, stored, aVersion);
        // A version 0 makes writeVersion delete, so this removes the upgrade record for the same
        // name.
        if (aKind == "MODEL") writeVersion(aName, UpgradeKind, 0, 0);
        return true;
    } catch (const Exception& e) {
        myLastError = e.asString();
        return false;
    }
}

// Once per transaction: commitWork and rollback clear the flag. The flag is set only after the
// write succeeds, so a thrown failure leaves it clear and the next call tries again. Nothing is
// written when the record already holds the target.
void SqlDriver::markUpgrade(Model* aModel) {
    if (myUpgradeMarked) return;
    const String& model = aModel->getName();
    const int target = aModel->getVersion();
    const int marked = storedVersion(model, UpgradeKind);
    if (marked != target) writeVersion(model, UpgradeKind, marked, target);
    myUpgradeMarked = true;
}

bool SqlDriver::createClass(Class* aClass) {
    return attempt([&] {
        // The order matters. The texts, the declared indices and every many-to-many link table are
        // built before sqlReplaceTable runs. The link tables' results are discarded; they are
        // built only so a bad name throws here.
        const std::unique_ptr<SqlCreateTexts> texts = describeClass(aClass);
        // Every field list is checked before any statement runs.
        const std::vector<String> declared = sqlDeclaredIndices(
            aClass, *myRefusals.reservedWords, myRefusals.classCode, myRefusals.classContext);
        PtrListIterator<Association> associations(aClass->getAssociations());
        while (associations.next()) {
            if (sqlHasLinkTable(associations.value())) {
                sqlCheckedLinkTable(associations.value(), myIdType, *myRefusals.reservedWords,
                                    myRefusals.classCode, myRefusals.classContext);
            }
        }
        // Index order: primary key first, then the handler's index statements, then the model's
        // declared indices.
        SqlTableLayout layout{aClass->getName(), texts->getCreateTable(), texts->getNewColumns(),
                              {texts->getPrimaryKeyIndex()}, sqlClassHead(aClass)};
        for (const String& index : texts->getIndexStatements()) layout.indices.push_back(index);
        for (const String& index : declared) layout.indices.push_back(index);
        layout.model = aClass->getModel();
        sqlReplaceTable(tables(), layout);
    });
}

bool SqlDriver::createAssociation(Association* anAssociation) {
    return attempt([&] {
        // An association with a one side keeps its links in the one-link
        // columns of the class tables: no storage of its own.
        if (!sqlHasLinkTable(anAssociation)) return;
        const SqlLinkTable texts =
            sqlCheckedLinkTable(anAssociation, myIdType, *myRefusals.reservedWords,
                                myRefusals.linkCode, myRefusals.linkContext);
        SqlTableLayout layout{texts.name, texts.createTable, texts.newColumns,
                              {texts.primaryKeyIndex, texts.oneIndex, texts.otherIndex},
                              sqlAssociationHead(anAssociation)};
        // The link table is recorded under the model of the association's one class.
        layout.model = anAssociation->getOneClass()->getModel();
        sqlReplaceTable(tables(), layout);
    });
}

bool SqlDriver::beginUpgrade(const String& aModelName, int aWaitSeconds) {
    bool taken = false;
    String failure;
    try {
        // An Exception thrown by takeUpgradeLock is handled like a failure text from the store.
        // Either way, a failure takes precedence over the taken flag.
        taken = takeUpgradeLock(aModelName, aWaitSeconds, failure);
    } catch (const Exception& thrown) {
        failure = thrown.getMessage();
    }
    if (failure.size() > 0) {
        return this->failed(myRefusals.messagePrefix + sqlUpgradeLockFailure(aModelName, failure));
    }
    if (!taken) {
        return this->failed(myRefusals.messagePrefix +
                            sqlUpgradeBusyText(aModelName, aWaitSeconds));
    }
    // The flag is set before the commit, so a failing commit still leaves endUpgrade able to give
    // the lock back.
    myUpgradeLocked = true;
    return attempt([&] { commitWork(); });
}

// Without the lock this answers true and does nothing. The flag is cleared only after
// giveUpgradeLockBack succeeds.
bool SqlDriver::endUpgrade(const String& aModelName) {
    if (!myUpgradeLocked) return true;
    return attempt([&] {
        giveUpgradeLockBack(aModelName);
        myUpgradeLocked = false;
    });
}

// The connection commits first. If it throws, the referee, the upgrade mark and the hook keep
// their state for the transaction still open.
void SqlDriver::commitWork() {
    myConnection->commit();
    myReferee.transactionEnded();
    myUpgradeMarked = false;
    transactionEnded();
}

// The links of the commit have the last word on the rows it wrote whole
// (SqlLinkEnds.h).
bool SqlDriver::commit() {
    return judged([&](SqlRefusal& aRefusal) {
        // A refusal from settle skips the commit, leaving the transaction open and the status set.
        if (!myReferee.settle(aRefusal)) return false;
        commitWork();
        return true;
    });
}

bool SqlDriver::rollback() {
    return attempt([&] {
        // The referee is cleared before the connection rolls back, so it forgets the transaction
        // even if the rollback throws. The upgrade mark and the hook follow only after success.
        myReferee.transactionEnded();
        myConnection->rollback();
        myUpgradeMarked = false;
        transactionEnded();
    });
}

}  // namespace Kov
