// OdbcReport.cpp: builds ODBCLib's reports and hands them to the handler.
#include <drivers/sqlsupport/OdbcReport.h>

#include <db/Exception.h>

namespace odbclib {

void raiseError(const char* aCode, const char* aContext, const char* aMessage) {
    Kov::Exception report(Kov::Exception::Error, aCode, aContext, aMessage);
    report.handle();
    // The handler returned: the failed call must still end the operation.
    throw report;
}

void raiseInvalidHandle() {
    raiseError("ODBCLib", "INVHNDL", "A used odbc handle is invalid");
}

void raiseWarning(const char* aCode, const char* aContext, const char* aMessage) {
    Kov::Exception report(Kov::Exception::Warning, aCode, aContext, aMessage);
    report.handle();
}

}  // namespace odbclib
