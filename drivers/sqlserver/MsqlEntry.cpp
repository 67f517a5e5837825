// MsqlEntry.cpp: the entry of the kovmqlm13 plug-in.
//
// The core's driver manager looks up `gdd` by name and calls it whenever it
// needs a new SQL Server driver; each call gives a new, unopened driver
// that the caller owns and deletes through its virtual destructor.  A
// driver that cannot be made (no memory, no ODBC environment) is reported
// as none.
#include <drivers/sqlserver/MsqlDriver.h>

KOV_DRIVER_ENTRY Kov::DBDriver* gdd() {
    try {
        return Kov::MsqlDriver::create();
    } catch (...) {
        return nullptr;
    }
}
