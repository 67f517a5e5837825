// OdbcHandles.h: what a failed ODBC call's diagnostics are read through:
// the call seam and the environment, connection and statement handles the
// call used (null for the levels it did not use).
//
// SQLEnvironment, SQLConnection and SQLStatement each describe themselves
// this way (odbcHandles()), so that SQLCheck reads diagnostics without
// knowing those classes, which in turn check their calls with it.
//
// Thread-safety: a plain value of the calling thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_ODBC_HANDLES_H
#define KOV_DRIVERS_SQLSUPPORT_ODBC_HANDLES_H

#include <drivers/sqlsupport/OdbcApi.h>

#include <sql.h>

struct OdbcHandles {
    OdbcApi& api;
    SQLHENV environment;
    SQLHDBC connection;
    SQLHSTMT statement;
};

#endif
