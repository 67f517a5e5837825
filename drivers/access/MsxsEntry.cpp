// MsxsEntry.cpp: the entry of the kovmxsm13 plug-in.
//
// The core's driver manager looks up `gdd` by name and calls it whenever it
// needs a new Access driver; each call gives a new, unopened driver that
// the caller owns and deletes through its virtual destructor.
#include <drivers/access/MsxsDriver.h>

#include <new>

KOV_DRIVER_ENTRY Kov::DBDriver* gdd() {
    try {
        return Kov::MsxsDriver::create();
    } catch (...) {
        // No ODBC environment (or no memory): no driver; the core reports it.
        return nullptr;
    }
}
