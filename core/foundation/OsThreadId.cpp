// OsThreadId.cpp: thread ids on Linux.
//
// The kernel's thread id (gettid) is positive and fits in 32 bits (pid_max
// is at most 2^22).  It is asked for on every call rather than cached per
// thread: a cached id would be stale in the child of a fork.
#include "core/foundation/OsThreadId.h"

#include <unistd.h>

namespace Kov {

uint32_t osCurrentThreadId() { return static_cast<uint32_t>(gettid()); }

}  // namespace Kov
