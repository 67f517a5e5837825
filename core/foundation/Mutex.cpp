// Mutex.cpp: the recursive lock and its scope guard.
//
// Both are thin: the platform's critical section already counts the claims
// of its holder, so Mutex only forwards, and MutexGuard pairs a claim with a
// release in its destructor so that unwinding releases too.
#include <db/Mutex.h>

namespace Kov {

Mutex::Mutex() = default;

Mutex::~Mutex() = default;

void Mutex::claim() { myCriticalSection.enter(); }

bool Mutex::tryClaim() { return myCriticalSection.tryEnter(); }

void Mutex::release() { myCriticalSection.leave(); }

MutexGuard::MutexGuard(Mutex& aMutex) : myGuardedMutex(&aMutex) {
    myGuardedMutex->claim();
}

MutexGuard::~MutexGuard() { myGuardedMutex->release(); }

}  // namespace Kov
