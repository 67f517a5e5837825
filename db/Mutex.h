// Mutex.h: a recursive lock and its scope guard.
//
// Mutex is a lock that the thread holding it may claim again; every claim is
// matched by one release.  MutexGuard claims a mutex for the extent of a
// scope and releases it on every way out, exceptions included.  The library
// guards its process-wide state (the exception handler, the timestamp name
// tables, the driver manager and the driver cache) with static mutexes; the
// exception handler's mutex is always the last one taken.
//
// Thread-safety: claim, tryClaim and release may be called from any
// thread; only the holder releases.  Neither class can be copied.
#ifndef KOV_DB_MUTEX_H
#define KOV_DB_MUTEX_H

#include <db/Export.h>
#include <db/OsCriticalSection.h>

namespace Kov {

class KOV_API Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Blocks until the calling thread holds the mutex; a holder gets it again
    // at once (claims are counted).
    void claim();
    // Claims the mutex when no other thread holds it (a holder gets it again,
    // counted as by claim()); answers false at once otherwise.  For callers
    // that must not wait, and for checking a lock's state without hanging.
    bool tryClaim();
    // Gives up one claim of the holding thread.
    void release();

private:
    OsCriticalSection myCriticalSection;
};

class KOV_API MutexGuard {
public:
    explicit MutexGuard(Mutex& aMutex);
    virtual ~MutexGuard();
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    Mutex* myGuardedMutex;
};

}  // namespace Kov

#endif
