// ThreadCheck.h: binds an object (a model) to the first thread that uses it.
//
// A model, its cache and its driver are not guarded against concurrent use,
// so each model belongs to one thread.  The model runs doit() at the start
// of every guarded operation: the first call claims the check for the
// calling thread, later calls from that thread pass, and a call from any
// other thread raises the Fatal error MTERR ("You used your model in two
// different thread. That is illegal").  With the default exception handler
// that error is thrown on the second thread and the check stays claimed by
// the first; when an installed handler returns from it, the process ends
// with exit code 1.  reset() releases the claim.  (docs/errors.md has every
// code.)
//
// Thread-safety: doit() may be called from any thread; the claim is one
// atomic compare-and-set, so of two threads racing on an unclaimed check
// exactly one wins.  No lock is taken.
#ifndef KOV_DB_THREAD_CHECK_H
#define KOV_DB_THREAD_CHECK_H

#include <db/Export.h>

#include <atomic>
#include <cstdint>

namespace Kov {

class KOV_API ThreadCheck {
public:
    // Unclaimed.
    ThreadCheck() : myThreadId(0) {}
    ~ThreadCheck() = default;
    // A copy is claimed by the same thread as the original (or unclaimed).
    ThreadCheck(const ThreadCheck& anOther) : myThreadId(anOther.myThreadId.load()) {}
    ThreadCheck& operator=(const ThreadCheck& anOther) {
        myThreadId.store(anOther.myThreadId.load());
        return *this;
    }

    // Claims the check for the calling thread, or raises MTERR when another
    // thread holds it.
    void doit();
    // Releases the claim; the next doit() claims the check for its thread.
    void reset() { myThreadId.store(0); }

private:
    // The claiming thread's id; 0 while unclaimed (no thread has id 0).
    std::atomic<uint32_t> myThreadId;
};

}  // namespace Kov

#endif
