// MsxsUpgradeLock.h: the lock that keeps a second upgrade of an Access
// database out while one runs (DBDriver.h: beginUpgrade, endUpgrade).
//
// An Access database is a file that each program opens for itself, and it
// keeps no lock of a program's choosing.  The upgrade lock is the operating
// system's exclusive lock on a file beside the database, named like it
// with ".kovupgrade" added.  The operating system frees it when the
// program ends, a crash included, as it frees the database's own locks on
// its file.  The file is made when missing and never removed: removed
// while another program waits on it, it would let a third program lock a
// new file of the name while the second gets the old one.  The database
// file itself is never opened here: a lock taken and given back on it
// would end the locks that the database's own engine holds on it in this
// process.
//
// On POSIX systems the lock is flock's, which belongs to one opening of
// the file, so that two drivers of one process exclude each other as two
// programs do (where the system offers no such lock, its lock of a file
// range that ends with the handle stands in).
//
// Thread-safety: an object is used by one driver, on its model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_UPGRADE_LOCK_H
#define KOV_DRIVERS_ACCESS_MSXS_UPGRADE_LOCK_H

#include <db/String.h>

namespace Kov {

class MsxsUpgradeLock {
public:
    MsxsUpgradeLock() = default;
    // Gives a held lock back.
    ~MsxsUpgradeLock();
    MsxsUpgradeLock(const MsxsUpgradeLock&) = delete;
    MsxsUpgradeLock& operator=(const MsxsUpgradeLock&) = delete;

    // The file beside aDatabase that holds the lock.
    static String fileOf(const String& aDatabase);

    // Takes the lock of the database file aDatabase, waiting at most
    // aWaitSeconds while another program holds it: true when taken; false
    // when another still holds it, or, with aFailure (the file, what was
    // done and the system's reason), when the lock file could not be
    // opened or locked.  Taking a lock already held does nothing.
    bool take(const String& aDatabase, int aWaitSeconds, String& aFailure);
    // Gives it back; nothing when it is not held.
    void giveBack();
    bool isHeld() const { return myFile >= 0; }

private:
    int myFile = -1;
};

}  // namespace Kov

#endif
