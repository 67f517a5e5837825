// DriverCache.cpp: an open driver kept for reuse, with the values it was
// opened with.
#include "core/engine/drivers/DriverCache.h"

namespace Kov {

// Takes ownership of aDriver through the unique_ptr and copies the five connection values, the
// password included, for matches() to compare.
DriverCache::DriverCache(DBDriver* aDriver, const String& aDriverName, const String& aUser,
                         const String& aPassword, const String& aDatabase, const String& aHost)
    : myDriver(aDriver),
      myDriverName(aDriverName),
      myUser(aUser),
      myPassword(aPassword),
      myDatabase(aDatabase),
      myHost(aHost) {}

// Defaulted: the unique_ptr deletes a driver still held, unclosed; after releaseDriver() there is
// nothing left to delete.
DriverCache::~DriverCache() = default;

bool DriverCache::matches(const String& aDriverName, const String& aUser,
                          const String& aPassword, const String& aDatabase,
                          const String& aHost) const {
    // A difference in any one value means no match, so Model::getCachedDriver moves on to the next
    // entry.
    return myDriverName == aDriverName && myUser == aUser && myPassword == aPassword &&
           myDatabase == aDatabase && myHost == aHost;
}

}  // namespace Kov
