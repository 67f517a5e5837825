// Tests of the recursive mutex and its guard.
#include <db/Mutex.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// True when another thread can claim `m` right now (it gives it back at once).
bool freeForAnotherThread(Kov::Mutex& m) {
    std::atomic<bool> got{false};
    std::thread t([&] {
        m.claim();
        got = true;
        m.release();
    });
    t.join();
    return got;
}

TEST(Mutex, ClaimsAreCountedAndTheLastReleaseFreesIt) {
    Kov::Mutex m;
    m.claim();
    m.claim();
    m.release();
    std::atomic<bool> got{false};
    std::thread t([&] {
        m.claim();
        got = true;
        m.release();
    });
    // The other thread cannot get it while one claim is still held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got);
    m.release();
    t.join();
    EXPECT_TRUE(got);
}

TEST(MutexGuard, ReleasesWhenAnExceptionLeavesTheScope) {
    Kov::Mutex m;
    try {
        Kov::MutexGuard g(m);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(freeForAnotherThread(m));
}

}  // namespace
