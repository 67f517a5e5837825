// SQLConnection.cpp: connecting, autocommit, transactions and statements.
#include <drivers/sqlsupport/SQLConnection.h>

#include <drivers/sqlsupport/OdbcApi.h>
#include <drivers/sqlsupport/OdbcReport.h>
#include <drivers/sqlsupport/SQLCheck.h>
#include <drivers/sqlsupport/SQLEnvironment.h>

#include <sqlext.h>

namespace {

// The connection text and the completed text each fit a buffer this big.
constexpr int connectionTextBufferSize = 2048;

}  // namespace

// Only the environment is stored; no ODBC call is made until connect().
SQLConnection::SQLConnection(SQLEnvironment* anEnvironment)
    : myEnvironment(anEnvironment),
      myHandle(SQL_NULL_HDBC),
      myConnected(false),
      myAutoCommit(false) {}

SQLConnection::~SQLConnection() {
    // Unless autocommit is on, disconnect() commits first. If that commit or a later step throws,
    // myHandle stays set and is abandoned below with a rollback.
    try {
        disconnect();
    } catch (...) {
        // A destructor that throws ends the process; the handler has seen
        // the report.  Whatever could not be committed is lost either way.
    }
    // After a disconnect() that succeeds, the handle is null, so this runs only when a step
    // failed.
    if (myHandle != SQL_NULL_HDBC) {
        abandonHandle();
    }
}

// A connection without an environment is not allowed.
OdbcHandles SQLConnection::odbcHandles() const {
    // The statement level stays null, so diagnostics are read at the connection and environment
    // levels.
    return {myEnvironment->getApi(), myEnvironment->getHandle(), myHandle, SQL_NULL_HSTMT};
}

void SQLConnection::connect(const char* aServer, const char* aDatabase, const char* aUser,
                            const char* aPassword, bool anAutoCommit) {
    const Kov::String text =
        myEnvironment->getDialect().connectionText(aServer, aDatabase, aUser, aPassword);
    // The length is checked before disconnecting, so a refused text leaves an existing connection
    // as it was. A text of 2047 characters passes; one of 2048 is refused.
    if (text.size() >= connectionTextBufferSize) {
        odbclib::raiseError("CONNTEXT", "SQLConnection::connect",
                            "The connection text is longer than 2047 characters");
    }
    // A handle can remain without a connection, for example when freeing it failed in an earlier
    // disconnect(); it is released here too.
    if (myConnected || myHandle != SQL_NULL_HDBC) {
        disconnect();
    }

    OdbcApi& api = myEnvironment->getApi();
    SQLHDBC handle = SQL_NULL_HDBC;
    // The handle is allocated into a local first, so a failed allocation leaves myHandle null, and
    // this check reads diagnostics from the environment only.
    SQLCheck(this).verify(api.allocConnect(myEnvironment->getHandle(), &handle));
    myHandle = handle;

    SQLCHAR completed[connectionTextBufferSize];
    SQLSMALLINT completedLength = 0;
    SQLCheck check(this);
    // The code is assigned rather than verified, so the diagnostics are read while the handle is
    // still valid, before it is freed below.
    check = api.driverConnect(myHandle,
                              reinterpret_cast<SQLCHAR*>(const_cast<char*>(
                                  static_cast<const char*>(text))),
                              static_cast<SQLSMALLINT>(text.size()), completed,
                              connectionTextBufferSize, &completedLength);
    if (check.getCode() == SQL_ERROR || check.getCode() == SQL_INVALID_HANDLE) {
        // The diagnostics are collected; the handle is of no further use.
        api.freeConnect(myHandle);
        myHandle = SQL_NULL_HDBC;
        check.raiseFailure();
    }

    try {
        // If setting autocommit fails, the connection is rolled back, closed and freed without
        // further reports, and the first report is rethrown. myConnected is set only after both
        // steps have worked.
        setAutoCommit(anAutoCommit);
    } catch (...) {
        abandonHandle();
        throw;
    }
    myConnected = true;
}

void SQLConnection::disconnect() {
    if (myConnected) {
        // If the commit throws, disconnect stops here and the connection stays open.
        if (!myAutoCommit) {
            commit();
        }
        SQLCheck(this).verify(myEnvironment->getApi().disconnect(myHandle));
        myConnected = false;
    }
    // This step is also reached when not connected but a handle remains.
    if (myHandle != SQL_NULL_HDBC) {
        SQLCheck(this).verify(myEnvironment->getApi().freeConnect(myHandle));
        myHandle = SQL_NULL_HDBC;
    }
}

void SQLConnection::abandonHandle() {
    // Each call's return code is dropped, so every step is tried even when an earlier one failed.
    OdbcApi& api = myEnvironment->getApi();
    api.transact(myEnvironment->getHandle(), myHandle, SQL_ROLLBACK);
    api.disconnect(myHandle);
    api.freeConnect(myHandle);
    myHandle = SQL_NULL_HDBC;
    myConnected = false;
}

void SQLConnection::setAutoCommit(bool anAutoCommit) {
    // myAutoCommit changes only after the driver accepted the option, because verify throws on a
    // failure.
    SQLCheck(this).verify(myEnvironment->getApi().setConnectOption(
        myHandle, SQL_AUTOCOMMIT, anAutoCommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF));
    myAutoCommit = anAutoCommit;
}

void SQLConnection::commit() {
    endTransaction(SQL_COMMIT);
}

void SQLConnection::rollback() {
    endTransaction(SQL_ROLLBACK);
}

void SQLConnection::endTransaction(SQLUSMALLINT aType) {
    // SQLTransact with a null connection handle would end the transactions
    // of every connection of the environment.
    if (myHandle == SQL_NULL_HDBC) {
        odbclib::raiseInvalidHandle();
    }
    SQLCheck(this).verify(
        myEnvironment->getApi().transact(myEnvironment->getHandle(), myHandle, aType));
}

SQLStatement SQLConnection::createStatement() {
    // The statement is built before its handle exists, so the check below can take the statement's
    // handles. The handle is passed in with adoptHandle only after allocation succeeded.
    SQLStatement statement(myEnvironment, myHandle);
    SQLHSTMT handle = SQL_NULL_HSTMT;
    SQLCheck(&statement).verify(myEnvironment->getApi().allocStmt(myHandle, &handle));
    statement.adoptHandle(handle);
    return statement;
}

SQLStatement SQLConnection::execute(const char* aSql) {
    SQLStatement statement = createStatement();
    statement.execute(aSql);
    return statement;
}

SQLStatement SQLConnection::prepare(const char* aSql) {
    SQLStatement statement = createStatement();
    statement.prepare(aSql);
    return statement;
}
