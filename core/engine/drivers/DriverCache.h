// DriverCache.h: one entry of the process-wide cache of open drivers.
//
// When a model closes, its driver is kept open here with the connection
// values it was opened with, so that a later open with the very same driver
// name, user, password, database and host can take it over without
// connecting again.  The entry owns its driver: deleting the entry deletes
// the driver (without closing it) unless releaseDriver() took it out.
// The password is compared, never shown or written.
//
// Internal to the engine; Model's driver-cache members are its only users.
//
// Thread-safety: none of its own; the cache list is guarded by Model's
// static mutex.
#ifndef KOV_CORE_ENGINE_DRIVER_CACHE_H
#define KOV_CORE_ENGINE_DRIVER_CACHE_H

#include <db/DBDriver.h>
#include <db/String.h>

#include <memory>

namespace Kov {

class DriverCache {
public:
    // Takes aDriver over.
    DriverCache(DBDriver* aDriver, const String& aDriverName, const String& aUser,
                const String& aPassword, const String& aDatabase, const String& aHost);
    ~DriverCache();
    DriverCache(const DriverCache&) = delete;
    DriverCache& operator=(const DriverCache&) = delete;

    // True when all five values equal the entry's exactly.
    bool matches(const String& aDriverName, const String& aUser, const String& aPassword,
                 const String& aDatabase, const String& aHost) const;

    DBDriver* getDriver() const { return myDriver.get(); }
    // Hands the driver to the caller; the entry is left without one.
    DBDriver* releaseDriver() { return myDriver.release(); }

private:
    std::unique_ptr<DBDriver> myDriver;
    String myDriverName;
    String myUser;
    String myPassword;
    String myDatabase;
    String myHost;
};

}  // namespace Kov

#endif
