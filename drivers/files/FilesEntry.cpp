// FilesEntry.cpp: the entry of the kovflsm13 plug-in.
//
// The core's driver manager looks up `gdd` by name and calls it whenever it
// needs a new flat-file driver; each call gives a new, unopened driver that
// the caller owns and deletes through its virtual destructor.
#include <drivers/files/FilesDriver.h>

#include <new>

KOV_DRIVER_ENTRY Kov::DBDriver* gdd() {
    try {
        return Kov::FilesDriver::create();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
