// SQLCheck.h: inspects the return code of one ODBC call.
//
// A check is made for the handles a call used (OdbcHandles), or for the
// object that holds them (an environment, a connection or a statement: any
// object with odbcHandles()), and takes the call's return code.  On
// SQL_ERROR and SQL_SUCCESS_WITH_INFO it collects the driver's diagnostics
// at once: the SQLSTATE of the first record and the text of the last one,
// followed by a line feed.  verify() then raises the standard report of a
// failed call:
//   SQL_ERROR           error, code "ODBCLib", context the SQLSTATE,
//                       message the text;
//   SQL_INVALID_HANDLE  error, code "ODBCLib", context "INVHNDL", message
//                       "A used odbc handle is invalid" (no diagnostics).
// Every other code passes without a report.
//
// Thread-safety: a check is a short-lived object of the calling thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_CHECK_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_CHECK_H

#include <drivers/sqlsupport/OdbcHandles.h>

#include <db/String.h>

#include <sql.h>

class SQLCheck {
public:
    explicit SQLCheck(const OdbcHandles& aHandles);
    // The handles of anObject, an SQLEnvironment, SQLConnection or
    // SQLStatement.
    template <class HandleOwner>
    explicit SQLCheck(const HandleOwner* anObject) : SQLCheck(anObject->odbcHandles()) {}
    SQLCheck(const SQLCheck&) = delete;
    SQLCheck& operator=(const SQLCheck&) = delete;

    // Stores the code; on SQL_ERROR or SQL_SUCCESS_WITH_INFO collects the
    // diagnostics.
    SQLCheck& operator=(SQLRETURN aCode);

    SQLRETURN getCode() const { return myCode; }
    const Kov::String& getMessage() const { return myMessage; }
    const Kov::String& getState() const { return myState; }

    // Stores the code as operator= does, then raises the report of a
    // failed call (see above).  Returns the code.
    SQLRETURN verify(SQLRETURN aCode);

    // Raises the report of the stored code when it is a failure.
    void raiseFailure() const;

    // Raises the stored diagnostics as a warning (code "ODBCLib", context
    // the SQLSTATE) and returns.
    void raiseWarning() const;

private:
    void collectDiagnostics();

    OdbcApi& myApi;
    SQLHENV myEnvironment;
    SQLHDBC myConnection;
    SQLHSTMT myStatement;
    SQLRETURN myCode;
    Kov::String myMessage;
    Kov::String myState;
};

#endif
