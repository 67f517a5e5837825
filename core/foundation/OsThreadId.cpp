// OsThreadId.cpp: thread ids on Linux.
//
// The kernel's thread id (gettid) is positive and fits in 32 bits (pid_max
// is at most 2^22).  Asking the kernel costs a system call, and a model
// checks its thread at the start of every operation, so each thread keeps
// its id once asked.  A fork copies the forking thread's kept id into the
// child, where that thread has another id: a handler run in the child
// after every fork forgets it, and the child's first call asks again.
#include "core/foundation/OsThreadId.h"

#include <pthread.h>
#include <unistd.h>

namespace Kov {

namespace {

// 0 until the thread first asks.
thread_local uint32_t theKeptId = 0;

void forgetKeptId() { theKeptId = 0; }

[[gnu::noinline]] uint32_t askKernel() {
    // Registered once per process, before any id is kept.
    static const bool registered = pthread_atfork(nullptr, nullptr, forgetKeptId) == 0;
    const auto id = static_cast<uint32_t>(gettid());
    // Without the fork handler a kept id could be wrong in a child: ask
    // every time instead.
    if (registered) theKeptId = id;
    return id;
}

}  // namespace

uint32_t osCurrentThreadId() {
    const uint32_t kept = theKeptId;
    return kept != 0 ? kept : askKernel();
}

}  // namespace Kov
