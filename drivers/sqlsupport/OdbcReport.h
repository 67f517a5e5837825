// OdbcReport.h: how ODBCLib reports what went wrong.
//
// Every report is a Kov::Exception passed to Exception::handle, so that an
// installed handler sees it first.  An error must end the operation that
// raised it even when the handler returns instead of throwing: going on
// would run the next ODBC call as if the failed one had worked.  So after
// the handler returns from an error, ODBCLib throws the exception itself.
// A warning goes to the handler and the operation goes on.
//
// Thread-safety: as Kov::Exception::handle.
#ifndef KOV_DRIVERS_SQLSUPPORT_ODBC_REPORT_H
#define KOV_DRIVERS_SQLSUPPORT_ODBC_REPORT_H

namespace odbclib {

// Raises an error report; never returns.
[[noreturn]] void raiseError(const char* aCode, const char* aContext, const char* aMessage);

// Raises the report of an invalid handle: code "ODBCLib", context
// "INVHNDL", message "A used odbc handle is invalid".
[[noreturn]] void raiseInvalidHandle();

// Hands a warning report to the handler and returns.
void raiseWarning(const char* aCode, const char* aContext, const char* aMessage);

}  // namespace odbclib

#endif
