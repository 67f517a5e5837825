// MsqlDriverSelection.cpp: the SELECT of a cursor, its rows as objects,
// and the driver's selection entry points.
#include <drivers/sqlserver/MsqlDriverSelection.h>

#include <drivers/sqlserver/MsqlDriver.h>
#include <drivers/sqlserver/MsqlSelectClauseHandler.h>
#include <drivers/sqlserver/MsqlTranslator.h>
#include <drivers/sqlsupport/SQLConnection.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlRowObject.h>

#include <db/Class.h>
#include <db/Exception.h>
#include <db/Instance.h>
#include <db/Model.h>

#include <memory>

namespace Kov {

namespace {

// A single empty statement shared by every selection; myGetHandler starts on it until execute
// gives it the cursor's own statement.
SQLStatement& noStatement() {
    static SQLStatement theEmptyStatement;
    return theEmptyStatement;
}

}  // namespace

MsqlDriverSelection::MsqlDriverSelection(MsqlDriver* aDriver)
    : myGetHandler(noStatement()),
      myDefinition(nullptr),
      myClass(nullptr),
      myConnection(nullptr),
      myDriver(aDriver),
      myHasRow(false) {}

// Deleting an unread or half-read selection still gives its connection back to the driver.
MsqlDriverSelection::~MsqlDriverSelection() { finish(); }

// Returns at once when no connection is held, so finish may run again from fail, next and the
// destructor. myConnection is cleared before releaseConnection, so the connection is handed back
// only once.
void MsqlDriverSelection::finish() {
    if (myConnection == nullptr) return;
    try {
        myStatement.close(true);
    } catch (const Exception&) {
        // The statement is dropped with its last copy all the same.
    }
    myStatement.reset();
    myGetHandler.setStatement(myStatement);
    SQLConnection* connection = myConnection;
    myConnection = nullptr;
    myDriver->releaseConnection(connection);
}

// Ends the cursor, reports the failure as SELFAIL through Exception::handle and returns false, so
// the caller sees no further row.
bool MsqlDriverSelection::fail(const String& aMessage) {
    myHasRow = false;
    myCurrent = nullptr;
    finish();
    Exception report(Exception::Error, "SELFAIL", "Selection::next", aMessage);
    report.handle();
    return false;
}

void MsqlDriverSelection::buildSQL(Class* aClass, SelectionDefinition* aDefinition) {
    auto* definition = static_cast<GenSqlSelectionDefinition*>(aDefinition);
    requireSqlIdentifier(aClass->getName(), "BADNAME", "MsqlDriverSelection");
    const String name = msqlReservedWords().written(aClass->getName());
    MsqlSelectClauseHandler columns;
    std::unique_ptr<Instance> dummy(aClass->getDummy());
    dummy->handle(&columns);
    mySQL = "SELECT " + columns.getSelectList() + " FROM " + name + " t";
    if (definition->isJoined()) {
        // Each object once: the tables a condition added stand in a
        // subquery, and the order applies to the outer rows.
        mySQL += " WHERE t.KovObjectID IN (SELECT d.KovObjectID FROM " + name + " d" +
                 definition->getFrom() + definition->getWhere("d") + ") " +
                 definition->getOrderBy();
    } else {
        mySQL += definition->getFrom() + definition->getWhere() + " " + definition->getOrderBy();
    }
}

// The first row is fetched ahead, so myHasRow tells next() whether a row is waiting. On any
// failure the connection goes back before the error is rethrown.
void MsqlDriverSelection::execute(SQLConnection* aConnection, Class* aClass,
                                  SelectionDefinition* aDefinition) {
    myConnection = aConnection;
    myClass = aClass;
    myDefinition = aDefinition;
    try {
        buildSQL(aClass, aDefinition);
        myStatement = myConnection->execute(mySQL);
        myGetHandler.setStatement(myStatement);
        myHasRow = myStatement.fetch();
    } catch (...) {
        myHasRow = false;
        finish();
        throw;
    }
}

// The id is read before the row's other values; sqlReadRowObject sets myCurrent, and a non-empty
// aRefusal means the row is not handed out.
bool MsqlDriverSelection::readRow(String& aRefusal) {
    unsigned int id = 0;
    myStatement.get(id);
    return sqlReadRowObject(
        *this, myClass, id, myCurrent,
        [this](Instance* anInstance, bool aStore) { myGetHandler.readInto(anInstance, aStore); },
        aRefusal);
}

// Rows are read one ahead. With two rows, execute fetches row 1; the first next reads it, fetches
// row 2 and returns true; the second reads row 2, finds no more, finishes and returns true; the
// third returns false.
bool MsqlDriverSelection::next() {
    const bool moved = myHasRow;
    if (!myHasRow) {
        myCurrent = nullptr;
        return false;
    }
    String refusal;
    try {
        myHasRow = readRow(refusal) && myStatement.fetch();
    } catch (const Exception& failure) {
        // Also the row's object half read: nothing of it is handed out.
        return fail(failure.asString());
    }
    // A refusal ends the selection even though reading raised nothing.
    if (refusal.size() > 0) return fail("MSSQLSERVER DRIVER: " + refusal);
    if (!myHasRow) finish();
    return moved;
}

Instance* MsqlDriverSelection::value() { return myCurrent; }

SelectionDefinition* MsqlDriver::defineSelection(AssociatedClass* anAssociated) {
    auto* definition = new MsqlSelectionDefinition(anAssociated);
    try {
        definition->build();
    } catch (...) {
        delete definition;
        throw;
    }
    return definition;
}

// The main connection is marked busy only after execute succeeds. On failure execute's finish has
// already released it, so it stays free.
DBDriverSelection* MsqlDriver::fetch(Class* aClass, SelectionDefinition* aDefinition) {
    auto selection = std::make_unique<MsqlDriverSelection>(this);
    try {
        SQLConnection* connection =
            myConnectionBusy ? newCursorConnection() : myConnection.get();
        selection->execute(connection, aClass, aDefinition);
        if (connection == myConnection.get()) myConnectionBusy = true;
    } catch (const Exception& failure) {
        // The text is traced before the report, then the selection is deleted, the report handled
        // and thrown to the caller.
        trace(selection->getSQL());
        Exception report(Exception::Error, "SELFAIL", "Selection::next", failure.asString());
        trace(report.asString());
        selection.reset();
        report.handle();
        throw report;
    }
    trace(selection->getSQL());
    return selection.release();
}

}  // namespace Kov
