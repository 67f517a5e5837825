// OsCriticalSection.h: the platform's recursive critical section.
//
// This is the one place where the library's lock meets the platform: on
// Linux a std::recursive_mutex.  Kov::Mutex holds one and is the only user.
//
// Thread-safety: enter and tryEnter from any thread, leave only by the holder.
#ifndef KOV_DB_OS_CRITICAL_SECTION_H
#define KOV_DB_OS_CRITICAL_SECTION_H

#include <mutex>

namespace Kov {

class OsCriticalSection {
public:
    OsCriticalSection() = default;
    OsCriticalSection(const OsCriticalSection&) = delete;
    OsCriticalSection& operator=(const OsCriticalSection&) = delete;

    void enter() { myLock.lock(); }
    // Enters when no other thread holds it; false at once otherwise.
    bool tryEnter() { return myLock.try_lock(); }
    void leave() { myLock.unlock(); }

private:
    std::recursive_mutex myLock;
};

}  // namespace Kov

#endif
