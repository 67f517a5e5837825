// OdbcApi.cpp: the default seam object, which calls the driver manager.
//
// Each member forwards to the ODBC function of the same name and nothing
// else, so that everything ODBCLib decides stays visible in its own code.
#include <drivers/sqlsupport/OdbcApi.h>

// Defaulted, since the default object holds nothing to release; a derived test object is destroyed
// through the virtual destructor declared in the header.
OdbcApi::~OdbcApi() = default;

OdbcApi& OdbcApi::system() {
    // A function-local static is built once, on the first call, and kept until exit; C++ makes
    // that first initialisation thread-safe, so every caller gets the same stateless object.
    static OdbcApi theDriverManager;
    return theDriverManager;
}

// The ODBC 2 allocation: on success the new environment handle is written to *anEnvironment.
SQLRETURN OdbcApi::allocEnv(SQLHENV* anEnvironment) {
    return SQLAllocEnv(anEnvironment);
}

SQLRETURN OdbcApi::freeEnv(SQLHENV anEnvironment) {
    return SQLFreeEnv(anEnvironment);
}

SQLRETURN OdbcApi::allocConnect(SQLHENV anEnvironment, SQLHDBC* aConnection) {
    return SQLAllocConnect(anEnvironment, aConnection);
}

SQLRETURN OdbcApi::driverConnect(SQLHDBC aConnection, SQLCHAR* aText, SQLSMALLINT aTextLength,
                                 SQLCHAR* aCompleted, SQLSMALLINT aCompletedSize,
                                 SQLSMALLINT* aCompletedLength) {
    // There is no window handle, and SQL_DRIVER_NOPROMPT means the driver manager never shows a
    // dialog, so the text must carry every attribute the driver needs. The completed text goes to
    // aCompleted, cut to aCompletedSize bytes, and the call returns SQL_SUCCESS_WITH_INFO when it
    // was truncated.
    return SQLDriverConnect(aConnection, nullptr, aText, aTextLength, aCompleted, aCompletedSize,
                            aCompletedLength, SQL_DRIVER_NOPROMPT);
}

SQLRETURN OdbcApi::setConnectOption(SQLHDBC aConnection, SQLUSMALLINT anOption, SQLULEN aValue) {
    return SQLSetConnectOption(aConnection, anOption, aValue);
}

// With a null connection handle, SQLTransact ends the transactions of every connection of the
// environment.
SQLRETURN OdbcApi::transact(SQLHENV anEnvironment, SQLHDBC aConnection, SQLUSMALLINT aType) {
    return SQLTransact(anEnvironment, aConnection, aType);
}

SQLRETURN OdbcApi::disconnect(SQLHDBC aConnection) {
    return SQLDisconnect(aConnection);
}

SQLRETURN OdbcApi::freeConnect(SQLHDBC aConnection) {
    return SQLFreeConnect(aConnection);
}

SQLRETURN OdbcApi::error(SQLHENV anEnvironment, SQLHDBC aConnection, SQLHSTMT aStatement,
                         SQLCHAR* aState, SQLINTEGER* aNativeError, SQLCHAR* aMessage,
                         SQLSMALLINT aMessageSize, SQLSMALLINT* aMessageLength) {
    // The ODBC 2 SQLError hands out one diagnostic record per call and the next one on each
    // further call. It returns SQL_NO_DATA_FOUND when none is left. aState needs room for five
    // characters plus the terminator.
    return SQLError(anEnvironment, aConnection, aStatement, aState, aNativeError, aMessage,
                    aMessageSize, aMessageLength);
}

SQLRETURN OdbcApi::allocStmt(SQLHDBC aConnection, SQLHSTMT* aStatement) {
    return SQLAllocStmt(aConnection, aStatement);
}

// anOption chooses what is released: for example, SQL_CLOSE only closes the cursor, while SQL_DROP
// frees the handle.
SQLRETURN OdbcApi::freeStmt(SQLHSTMT aStatement, SQLUSMALLINT anOption) {
    return SQLFreeStmt(aStatement, anOption);
}

SQLRETURN OdbcApi::prepare(SQLHSTMT aStatement, SQLCHAR* aText, SQLINTEGER aTextLength) {
    // aTextLength may be SQL_NTS for a null-terminated text; the same holds for execDirect.
    return SQLPrepare(aStatement, aText, aTextLength);
}

SQLRETURN OdbcApi::execDirect(SQLHSTMT aStatement, SQLCHAR* aText, SQLINTEGER aTextLength) {
    return SQLExecDirect(aStatement, aText, aTextLength);
}

SQLRETURN OdbcApi::execute(SQLHSTMT aStatement) {
    return SQLExecute(aStatement);
}

SQLRETURN OdbcApi::bindParameter(SQLHSTMT aStatement, SQLUSMALLINT aNumber,
                                 SQLSMALLINT aDirection, SQLSMALLINT aCType,
                                 SQLSMALLINT anSqlType, SQLULEN aColumnSize,
                                 SQLSMALLINT aDecimalDigits, SQLPOINTER aValue,
                                 SQLLEN aBufferLength, SQLLEN* anIndicator) {
    return SQLBindParameter(aStatement, aNumber, aDirection, aCType, anSqlType, aColumnSize,
                            aDecimalDigits, aValue, aBufferLength, anIndicator);
}

SQLRETURN OdbcApi::paramData(SQLHSTMT aStatement, SQLPOINTER* aToken) {
    // This is for data-at-execution parameters. After execute or execDirect returns SQL_NEED_DATA,
    // each call yields the token of the next parameter, whose value is then sent with putData; the
    // final call runs the statement.
    return SQLParamData(aStatement, aToken);
}

SQLRETURN OdbcApi::putData(SQLHSTMT aStatement, SQLPOINTER aData, SQLLEN aLength) {
    return SQLPutData(aStatement, aData, aLength);
}

SQLRETURN OdbcApi::fetch(SQLHSTMT aStatement) {
    return SQLFetch(aStatement);
}

SQLRETURN OdbcApi::getData(SQLHSTMT aStatement, SQLUSMALLINT aColumn, SQLSMALLINT aCType,
                           SQLPOINTER aTarget, SQLLEN aTargetSize, SQLLEN* aLength) {
    // Repeated calls on one column return long data in pieces. *aLength then holds the length
    // still to come, SQL_NO_TOTAL when the driver cannot tell it, or SQL_NULL_DATA.
    return SQLGetData(aStatement, aColumn, aCType, aTarget, aTargetSize, aLength);
}

SQLRETURN OdbcApi::rowCount(SQLHSTMT aStatement, SQLLEN* aCount) {
    return SQLRowCount(aStatement, aCount);
}

SQLRETURN OdbcApi::numResultCols(SQLHSTMT aStatement, SQLSMALLINT* aCount) {
    return SQLNumResultCols(aStatement, aCount);
}

SQLRETURN OdbcApi::describeCol(SQLHSTMT aStatement, SQLUSMALLINT aColumn, SQLCHAR* aName,
                               SQLSMALLINT aNameSize, SQLSMALLINT* aNameLength,
                               SQLSMALLINT* aType, SQLULEN* aSize, SQLSMALLINT* aDigits,
                               SQLSMALLINT* aNullable) {
    return SQLDescribeCol(aStatement, aColumn, aName, aNameSize, aNameLength, aType, aSize,
                          aDigits, aNullable);
}

SQLRETURN OdbcApi::colAttributes(SQLHSTMT aStatement, SQLUSMALLINT aColumn, SQLUSMALLINT aField,
                                SQLPOINTER aText, SQLSMALLINT aTextSize, SQLSMALLINT* aTextLength,
                                SQLLEN* aNumber) {
    // The ODBC 2 form of SQLColAttribute: text attributes come back in aText, numeric ones in
    // *aNumber.
    return SQLColAttributes(aStatement, aColumn, aField, aText, aTextSize, aTextLength, aNumber);
}
