// OdbcApi.h: the one seam between ODBCLib and the ODBC driver manager.
//
// Every ODBC call that ODBCLib makes goes through an OdbcApi object: the
// environment holds one, and its connections and statements reach it
// through the environment.  The default object, OdbcApi::system(), passes
// each call unchanged to the driver manager's function of the same name
// (the ODBC 2 functions of unixODBC).  A test derives from OdbcApi to stand
// in for a driver where no real driver can produce a case (a warning on
// connect, a failing commit, a driver that cannot tell a total length); it
// overrides the calls it needs and lets the others through.
//
// Thread-safety: the default object has no state and may be shared by every
// thread; a derived object is as safe as its author makes it.
#ifndef KOV_DRIVERS_SQLSUPPORT_ODBC_API_H
#define KOV_DRIVERS_SQLSUPPORT_ODBC_API_H

#include <sql.h>
#include <sqlext.h>

class OdbcApi {
public:
    OdbcApi() = default;
    OdbcApi(const OdbcApi&) = delete;
    OdbcApi& operator=(const OdbcApi&) = delete;
    virtual ~OdbcApi();

    // The driver manager itself.
    static OdbcApi& system();

    virtual SQLRETURN allocEnv(SQLHENV* anEnvironment);
    virtual SQLRETURN freeEnv(SQLHENV anEnvironment);
    virtual SQLRETURN allocConnect(SQLHENV anEnvironment, SQLHDBC* aConnection);
    virtual SQLRETURN driverConnect(SQLHDBC aConnection, SQLCHAR* aText, SQLSMALLINT aTextLength,
                                    SQLCHAR* aCompleted, SQLSMALLINT aCompletedSize,
                                    SQLSMALLINT* aCompletedLength);
    virtual SQLRETURN setConnectOption(SQLHDBC aConnection, SQLUSMALLINT anOption, SQLULEN aValue);
    virtual SQLRETURN transact(SQLHENV anEnvironment, SQLHDBC aConnection, SQLUSMALLINT aType);
    virtual SQLRETURN disconnect(SQLHDBC aConnection);
    virtual SQLRETURN freeConnect(SQLHDBC aConnection);
    virtual SQLRETURN error(SQLHENV anEnvironment, SQLHDBC aConnection, SQLHSTMT aStatement,
                            SQLCHAR* aState, SQLINTEGER* aNativeError, SQLCHAR* aMessage,
                            SQLSMALLINT aMessageSize, SQLSMALLINT* aMessageLength);

    virtual SQLRETURN allocStmt(SQLHDBC aConnection, SQLHSTMT* aStatement);
    virtual SQLRETURN freeStmt(SQLHSTMT aStatement, SQLUSMALLINT anOption);
    virtual SQLRETURN prepare(SQLHSTMT aStatement, SQLCHAR* aText, SQLINTEGER aTextLength);
    virtual SQLRETURN execDirect(SQLHSTMT aStatement, SQLCHAR* aText, SQLINTEGER aTextLength);
    virtual SQLRETURN execute(SQLHSTMT aStatement);
    virtual SQLRETURN bindParameter(SQLHSTMT aStatement, SQLUSMALLINT aNumber,
                                    SQLSMALLINT aDirection, SQLSMALLINT aCType,
                                    SQLSMALLINT anSqlType, SQLULEN aColumnSize,
                                    SQLSMALLINT aDecimalDigits, SQLPOINTER aValue,
                                    SQLLEN aBufferLength, SQLLEN* anIndicator);
    virtual SQLRETURN paramData(SQLHSTMT aStatement, SQLPOINTER* aToken);
    virtual SQLRETURN putData(SQLHSTMT aStatement, SQLPOINTER aData, SQLLEN aLength);
    virtual SQLRETURN fetch(SQLHSTMT aStatement);
    virtual SQLRETURN getData(SQLHSTMT aStatement, SQLUSMALLINT aColumn, SQLSMALLINT aCType,
                              SQLPOINTER aTarget, SQLLEN aTargetSize, SQLLEN* aLength);
    virtual SQLRETURN rowCount(SQLHSTMT aStatement, SQLLEN* aCount);
    virtual SQLRETURN numResultCols(SQLHSTMT aStatement, SQLSMALLINT* aCount);
    virtual SQLRETURN describeCol(SQLHSTMT aStatement, SQLUSMALLINT aColumn, SQLCHAR* aName,
                                  SQLSMALLINT aNameSize, SQLSMALLINT* aNameLength,
                                  SQLSMALLINT* aType, SQLULEN* aSize, SQLSMALLINT* aDigits,
                                  SQLSMALLINT* aNullable);
    virtual SQLRETURN colAttributes(SQLHSTMT aStatement, SQLUSMALLINT aColumn,
                                   SQLUSMALLINT aField, SQLPOINTER aText, SQLSMALLINT aTextSize,
                                   SQLSMALLINT* aTextLength, SQLLEN* aNumber);
};

#endif
