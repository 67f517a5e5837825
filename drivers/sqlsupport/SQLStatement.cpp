// SQLStatement.cpp: the shared state of a statement and its lifetime.
//
// Copies share one StmtData; the last one to let go frees the ODBC handle
// (when close(true) has not already done so) and then the state, whose
// indicator cells the driver may use until the handle is gone.
#include <drivers/sqlsupport/SQLStatement.h>

#include <drivers/sqlsupport/OdbcApi.h>
#include <drivers/sqlsupport/SQLCheck.h>
#include <drivers/sqlsupport/SQLEnvironment.h>
#include <drivers/sqlsupport/StmtData.h>

#include <sqlext.h>

SQLStatement::SQLStatement() : myData(new StmtData(nullptr, SQL_NULL_HDBC)) {}

SQLStatement::SQLStatement(SQLEnvironment* anEnvironment, SQLHDBC aConnection)
    : myData(new StmtData(anEnvironment, aConnection)) {}

SQLStatement::SQLStatement(const SQLStatement& anOther) : myData(anOther.myData) {
    ++myData->references;
}

SQLStatement& SQLStatement::operator=(const SQLStatement& anOther) {
    if (myData != anOther.myData) {
        ++anOther.myData->references;
        release();
        myData = anOther.myData;
    }
    return *this;
}

SQLStatement::~SQLStatement() {
    release();
}

void SQLStatement::reset() {
    release();
    myData = new StmtData(nullptr, SQL_NULL_HDBC);
}

void SQLStatement::adoptHandle(SQLHSTMT aHandle) {
    myData->handle = aHandle;
}

void SQLStatement::release() {
    if (--myData->references > 0) {
        return;
    }
    if (myData->handle != SQL_NULL_HSTMT) {
        try {
            SQLCheck(this).verify(api().freeStmt(myData->handle, SQL_DROP));
        } catch (...) {
            // Called from destructors and assignments: the handler has seen
            // the report, and the state goes all the same.
        }
    }
    delete myData;
    myData = nullptr;
}

OdbcApi& SQLStatement::api() const {
    return myData->environment ? myData->environment->getApi() : OdbcApi::system();
}

const SQLDialect& SQLStatement::dialect() const {
    return myData->environment ? myData->environment->getDialect() : SQLDialect::sqlServer();
}

SQLHSTMT SQLStatement::getHandle() const {
    return myData->handle;
}

OdbcHandles SQLStatement::odbcHandles() const {
    SQLEnvironment* environment = myData->environment;
    if (environment == nullptr) {
        return {OdbcApi::system(), SQL_NULL_HENV, SQL_NULL_HDBC, myData->handle};
    }
    return {environment->getApi(), environment->getHandle(), myData->connection, myData->handle};
}

int SQLStatement::getParameterCount() const {
    return myData->parameterCount;
}

bool SQLStatement::isNull() const {
    return myData->isNull;
}
