// DBDriverManager.h: loads driver libraries by name.
//
// One manager per process.  getDBDriver(name) loads the library of that
// name once (the name, with the platform's suffix ".so" appended unless the
// text after its last "." already is "so" in any letter case), looks up its
// entry `gdd` and calls it for every new driver.  Libraries are found beside
// the core library, and stay loaded until the process ends: a model or a
// cached driver may outlive static destruction.
//
// Errors: no library of that name gives null (the model reports DRVERR;
// the loader's own reason is raised first as the warning LOADLIB); a
// library without `gdd` raises LOADDRIV.  docs/errors.md has every code.
//
// Thread-safety: every call is serialised by the manager's mutex.
#ifndef KOV_DB_DB_DRIVER_MANAGER_H
#define KOV_DB_DB_DRIVER_MANAGER_H

#include <db/DBDriver.h>
#include <db/Export.h>
#include <db/Hashtables.h>
#include <db/Lists.h>
#include <db/Mutex.h>
#include <db/String.h>

namespace Kov {

class KOV_API DBDriverManager {
public:
    static DBDriverManager& instance();

    // A new driver owned by the caller, or null when no library of that
    // name can be loaded.
    DBDriver* getDBDriver(const String& aName);

    virtual ~DBDriverManager();
    DBDriverManager(const DBDriverManager&) = delete;
    DBDriverManager& operator=(const DBDriverManager&) = delete;

private:
    DBDriverManager();

    Mutex myMutex;
    ValValHashtable<String, DBDriverInstantiator> myEntries;
    ValList<void*> myLibraries;
};

}  // namespace Kov

#endif
