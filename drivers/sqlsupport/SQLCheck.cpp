// SQLCheck.cpp: collects ODBC diagnostics and turns failures into reports.
#include <drivers/sqlsupport/SQLCheck.h>

#include <drivers/sqlsupport/OdbcReport.h>

#include <sqlext.h>

namespace {

// SQLError cuts a longer text to this size less one for the terminator and returns
// SQL_SUCCESS_WITH_INFO, which the loop still accepts.
constexpr SQLSMALLINT messageBufferSize = 2048;

}  // namespace

SQLCheck::SQLCheck(const OdbcHandles& aHandles)
    : myApi(aHandles.api),
      myEnvironment(aHandles.environment),
      myConnection(aHandles.connection),
      myStatement(aHandles.statement),
      myCode(SQL_SUCCESS) {}

SQLCheck& SQLCheck::operator=(SQLRETURN aCode) {
    myCode = aCode;
    // Only these codes leave records to read. Any other code keeps whatever message and state an
    // earlier assignment collected.
    if (aCode == SQL_ERROR || aCode == SQL_SUCCESS_WITH_INFO) {
        collectDiagnostics();
    }
    return *this;
}

void SQLCheck::collectDiagnostics() {
    bool first = true;
    for (;;) {
        // The buffers are zeroed on each round, so anything the driver leaves unwritten reads as
        // empty text.
        SQLCHAR state[6] = {};
        SQLCHAR message[messageBufferSize] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN code = myApi.error(myEnvironment, myConnection, myStatement, state,
                                           &nativeError, message, messageBufferSize, &length);
        // SQL_NO_DATA_FOUND ends the records; so does a failing SQLError
        // itself, keeping what was collected.
        if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO) {
            break;
        }
        // The message is the last record's text, the state the first's.
        myMessage = Kov::String(reinterpret_cast<const char*>(message)) + "\n";
        if (first) {
            myState = reinterpret_cast<const char*>(state);
            first = false;
        }
    }
}

SQLRETURN SQLCheck::verify(SQLRETURN aCode) {
    *this = aCode;
    raiseFailure();
    return aCode;
}

void SQLCheck::raiseFailure() const {
    // raiseError never returns, so the invalid-handle test below is reached only for other codes.
    if (myCode == SQL_ERROR) {
        odbclib::raiseError("ODBCLib", myState, myMessage);
    }
    if (myCode == SQL_INVALID_HANDLE) {
        odbclib::raiseInvalidHandle();
    }
}

void SQLCheck::raiseWarning() const {
    odbclib::raiseWarning("ODBCLib", myState, myMessage);
}
