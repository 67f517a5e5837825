// ThreadCheck.cpp: the one-thread-per-model check.
//
// The common case, the owning thread calling again, costs one atomic load.
// An unclaimed check is claimed with a compare-and-set from 0, so two
// threads arriving together cannot both believe they own it.
#include <db/ThreadCheck.h>

#include "core/foundation/FatalError.h"
#include "core/foundation/OsThreadId.h"

namespace Kov {

void ThreadCheck::doit() {
    const uint32_t self = osCurrentThreadId();
    uint32_t owner = myThreadId.load();
    if (owner == 0 && myThreadId.compare_exchange_strong(owner, self)) return;
    // owner now holds the claiming thread's id, whoever won the claim.
    if (owner == self) return;
    raiseFatal("MTERR", "ThreadCheck::doit",
               "You used your model in two different thread. That is illegal");
}

}  // namespace Kov
