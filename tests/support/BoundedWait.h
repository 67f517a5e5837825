// BoundedWait.h: waiting for another thread without hanging the test run.
//
// A test that joins a thread which never ends (a lock left held, a lost
// wake-up) hangs until ctest kills the whole executable, and the report
// says nothing about why.  BoundedThread waits a bounded time instead and
// answers whether the work finished, so the test fails with its own
// message.  The bound is generous: it only tells "stuck" from "slow", and
// never measures speed.
//
// Thread-safety: use a BoundedThread from the thread that made it.
#ifndef KOV_TESTS_SUPPORT_BOUNDED_WAIT_H
#define KOV_TESTS_SUPPORT_BOUNDED_WAIT_H

#include <chrono>
#include <future>
#include <thread>
#include <utility>

namespace kovtest {

// How long a thread that should finish at once may take on a loaded
// machine before it counts as stuck.
inline constexpr std::chrono::seconds kStuckAfter{60};

// A thread running one piece of work, waited for with a bound.  A stuck
// thread is left behind (detached) so that the test can fail and the run
// go on: the work must then not refer to anything that dies with the
// test's frame, so give it what it needs by value (shared_ptr for state).
class BoundedThread {
public:
    template <class Work>
    explicit BoundedThread(Work aWork) {
        std::packaged_task<void()> task(std::move(aWork));
        myFinished = task.get_future();
        myThread = std::thread(std::move(task));
    }
    ~BoundedThread() {
        if (myThread.joinable()) finishesWithin(kStuckAfter);
    }
    BoundedThread(const BoundedThread&) = delete;
    BoundedThread& operator=(const BoundedThread&) = delete;

    // True once the work has finished (the thread is joined; an exception
    // of the work goes on to the caller); false when it is still running
    // after aLimit (the thread is detached).
    bool finishesWithin(std::chrono::seconds aLimit) {
        if (myFinished.wait_for(aLimit) != std::future_status::ready) {
            myThread.detach();
            return false;
        }
        myThread.join();
        myFinished.get();
        return true;
    }

private:
    std::future<void> myFinished;
    std::thread myThread;
};

// Runs aWork on a thread of its own; whether it finished within aLimit.
template <class Work>
bool finishesWithin(std::chrono::seconds aLimit, Work aWork) {
    return BoundedThread(std::move(aWork)).finishesWithin(aLimit);
}

}  // namespace kovtest

#endif
