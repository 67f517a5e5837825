// OsThreadId.h: the calling thread's id, the platform's way.
//
// The id is what ThreadCheck records to bind a model to one thread.  It is
// an unsigned 32-bit number that is never 0 (0 stands for "no thread") and
// is unique among the live threads of the system.
//
// Thread-safety: may be called from any thread.
#ifndef KOV_CORE_FOUNDATION_OS_THREAD_ID_H
#define KOV_CORE_FOUNDATION_OS_THREAD_ID_H

#include <cstdint>

namespace Kov {

// The calling thread's id; never 0.
uint32_t osCurrentThreadId();

}  // namespace Kov

#endif
