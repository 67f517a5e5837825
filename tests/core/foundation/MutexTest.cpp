// Tests of the recursive mutex and its guard.  Whether another thread could
// take the lock is asked with tryClaim, which never waits: no test passes
// only because a thread has not come round to claiming yet, and none hangs.
#include <db/Mutex.h>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

#include "tests/support/BoundedWait.h"

namespace {

// True when another thread could claim `m` right now (it gives it back at
// once).
bool freeForAnotherThread(Kov::Mutex& m) {
    bool got = false;
    std::thread t([&] {
        got = m.tryClaim();
        if (got) m.release();
    });
    t.join();
    return got;
}

TEST(Mutex, ClaimsAreCountedAndTheLastReleaseFreesIt) {
    Kov::Mutex m;
    m.claim();
    m.claim();
    m.release();
    EXPECT_FALSE(freeForAnotherThread(m)) << "one claim is still held";
    m.release();
    EXPECT_TRUE(freeForAnotherThread(m));
}

TEST(Mutex, TryClaimByTheHolderIsCountedLikeAClaim) {
    Kov::Mutex m;
    ASSERT_TRUE(m.tryClaim());
    EXPECT_TRUE(m.tryClaim());
    m.release();
    EXPECT_FALSE(freeForAnotherThread(m));
    m.release();
    EXPECT_TRUE(freeForAnotherThread(m));
}

TEST(Mutex, AWaitingClaimGoesOnOnceTheHolderReleases) {
    auto m = std::make_shared<Kov::Mutex>();
    auto claiming = std::make_shared<std::latch>(1);
    auto got = std::make_shared<std::atomic<bool>>(false);
    m->claim();
    kovtest::BoundedThread waiter([m, claiming, got] {
        claiming->count_down();
        m->claim();
        *got = true;
        m->release();
    });
    claiming->wait();
    m->release();
    EXPECT_TRUE(waiter.finishesWithin(kovtest::kStuckAfter))
        << "the claim never returned after the release";
    EXPECT_TRUE(*got);
}

TEST(MutexGuard, ReleasesWhenAnExceptionLeavesTheScope) {
    Kov::Mutex m;
    try {
        Kov::MutexGuard g(m);
        EXPECT_FALSE(freeForAnotherThread(m));
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(freeForAnotherThread(m));
}

}  // namespace
