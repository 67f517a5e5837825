// NoEntry.cpp: a plug-in library that is not a driver.
//
// It loads like any library but exports no `gdd`, so the driver manager
// must refuse it with LOADDRIV.
#include <db/Export.h>

KOV_DRIVER_ENTRY int kovTestNotADriver() { return 42; }
