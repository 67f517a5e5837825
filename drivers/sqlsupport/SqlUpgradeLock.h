// SqlUpgradeLock.h: what the SQL stores say about their upgrade lock.
//
// Every SQL store keeps a second upgrade of a model out while one runs
// (DBDriver.h: beginUpgrade, endUpgrade), each with a lock that the store
// itself gives up when the holding program ends: SQL Server a session's
// application lock, Oracle a session's user lock, Access an operating
// system's lock on a file beside the database.  They share the texts of a
// program that meets another's upgrade and of a lock that could not be
// taken, and the name the lock has in the store.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_UPGRADE_LOCK_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_UPGRADE_LOCK_H

#include <db/String.h>

namespace Kov {

// The name of a model's upgrade lock in a store: "kov upgrade Archive".
String sqlUpgradeLockName(const String& aModelName);

// Another program held the lock for all of aWaitSeconds: "another program
// is upgrading the store of the model Archive and did not finish within 30
// seconds; ...", saying what to do.
String sqlUpgradeBusyText(const String& aModelName, int aWaitSeconds);

// The lock could not be taken for another reason: aCause, the store's
// failure, on one line (its line ends become blanks, those at its end go).
String sqlUpgradeLockFailure(const String& aModelName, const String& aCause);

}  // namespace Kov

#endif
