// SQLEnvironment.cpp: allocation and release of the ODBC environment.
#include <drivers/sqlsupport/SQLEnvironment.h>

#include <drivers/sqlsupport/SQLCheck.h>

SQLEnvironment::SQLEnvironment(const SQLDialect& aDialect, OdbcApi& anApi)
    : myDialect(aDialect), myApi(anApi), myHandle(SQL_NULL_HENV) {
    SQLHENV handle = SQL_NULL_HENV;
    const SQLRETURN code = myApi.allocEnv(&handle);
    myHandle = handle;
    SQLCheck check(this);
    check = code;
    if (code == SQL_ERROR || code == SQL_INVALID_HANDLE) {
        // The destructor does not run for a constructor that fails.
        if (myHandle != SQL_NULL_HENV) {
            myApi.freeEnv(myHandle);
            myHandle = SQL_NULL_HENV;
        }
        check.raiseFailure();
    }
}

SQLEnvironment::~SQLEnvironment() {
    if (myHandle == SQL_NULL_HENV) {
        return;
    }
    try {
        SQLCheck(this).verify(myApi.freeEnv(myHandle));
    } catch (...) {
        // A destructor that throws ends the process; the handler has seen
        // the report.
    }
}
