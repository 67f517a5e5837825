// OraEntry.cpp: the entry of the kovoram13 plug-in.
//
// The core's driver manager looks up `gdd` by name and calls it for every
// new Oracle driver: an unopened driver over the Oracle Call Interface,
// owned by the caller and deleted through its virtual destructor.  The
// client library is loaded at the driver's first open, so the plug-in
// loads on machines without an Oracle client.
#include <drivers/oracle/OraDriver.h>

#include <new>

KOV_DRIVER_ENTRY Kov::DBDriver* gdd() {
    try {
        return new Kov::OraDriver();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
