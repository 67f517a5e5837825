// DBDriverManager.cpp: loads each driver library once, by name, and makes
// drivers through its entry function `gdd`.
//
// The manager is made on first use and never destroyed, and no library is
// ever unloaded: a model or a cached driver may still be alive while the
// process's static objects are destroyed, and its code must stay mapped.
//
// The drivers folder (core/engine/drivers/) owns the way to the storage
// drivers: the driver manager, the platform's dynamic loading behind one
// seam, the cache of open drivers, and the reading of a driver's results.
// It includes only the foundation and the driver interface in db/; only
// model/ includes it.
#include <db/DBDriverManager.h>
#include <db/Exception.h>

#include "core/engine/drivers/OsDynamicLibrary.h"

#ifndef KOV_DRIVER_DOWNLOAD_PAGE
#define KOV_DRIVER_DOWNLOAD_PAGE "https://kov.example.org/drivers"
#endif

namespace Kov {

namespace {

const char* const theContext = "DBDriverManager::getDBDriver";
const char* const theSuffix = "so";

// The name with ".so" appended unless the text after its last "." (the
// whole name when it has none) already reads "so" in any letter case.
String libraryFileName(const String& aName) {
    if (aName.afterLast(".").toLower() == theSuffix) return aName;
    return aName + "." + theSuffix;
}

}  // namespace

DBDriverManager& DBDriverManager::instance() {
    // Deliberately never destroyed (see above).
    static DBDriverManager* theManager = new DBDriverManager();
    return *theManager;
}

DBDriverManager::DBDriverManager()
    : myMutex(), myEntries(String::hash, 4, 4), myLibraries() {}

DBDriverManager::~DBDriverManager() {}

DBDriver* DBDriverManager::getDBDriver(const String& aName) {
    MutexGuard guard(myMutex);
    DBDriverInstantiator entry;
    if (myEntries.get(aName, entry)) return entry();

    const String fileName = libraryFileName(aName);
    String reason;
    void* library = osLoadLibrary(fileName, reason);
    if (library == nullptr) {
        // The caller reports the missing driver in its own words; where the
        // library was looked for and the loader's reason (no such file, a
        // dependency missing, ...) are what a user needs to mend it, so they
        // go ahead as a warning.
        Exception(Exception::Warning, "LOADLIB", theContext,
                  String("Could not load ") + fileName + ": " + reason)
            .handle();
        return nullptr;
    }
    myLibraries.add(library);

    void* function = osFindFunction(library, "gdd");
    if (function == nullptr) {
        Exception(Exception::Error, "LOADDRIV", theContext,
                  String("Dynamic library ") + fileName +
                      " is corrupt please download the newest from " KOV_DRIVER_DOWNLOAD_PAGE)
            .handle();
        return nullptr;
    }
    entry = DBDriverInstantiator(reinterpret_cast<DBDriverInstantiator::Entry>(function));
    myEntries.set(aName, entry);
    return entry();
}

}  // namespace Kov
