// Tests of the one-thread-per-model check: the claim by the first thread,
// MTERR from a second one, reset, copies, the race for an unclaimed check,
// the child of a fork, and the process exit when an installed handler
// returns from MTERR.
#include <db/Exception.h>
#include <db/ThreadCheck.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <thread>

namespace {

using Kov::Exception;
using Kov::ThreadCheck;

// Runs doit() on a new thread; true when it passed, false when it raised
// MTERR (anything else fails the test).
bool doitOnAnotherThread(ThreadCheck& check) {
    bool passed = false;
    std::thread t([&] {
        try {
            check.doit();
            passed = true;
        } catch (const Exception& e) {
            EXPECT_EQ(e.getSeverity(), Exception::Fatal);
            EXPECT_STREQ(e.asString(),
                         "FATAL ERROR IN ThreadCheck::doit [MTERR] You used your model in two "
                         "different thread. That is illegal");
        }
    });
    t.join();
    return passed;
}

TEST(ThreadCheck, FirstThreadClaimsItAndMayCallAgain) {
    ThreadCheck check;
    EXPECT_NO_THROW(check.doit());
    EXPECT_NO_THROW(check.doit());
}

TEST(ThreadCheck, SecondThreadGetsMtErrAndTheClaimStays) {
    ThreadCheck check;
    check.doit();
    EXPECT_FALSE(doitOnAnotherThread(check));
    EXPECT_NO_THROW(check.doit());
    EXPECT_FALSE(doitOnAnotherThread(check));
}

TEST(ThreadCheck, ClaimedByAnotherThreadFirst) {
    ThreadCheck check;
    EXPECT_TRUE(doitOnAnotherThread(check));
    EXPECT_THROW(check.doit(), Exception);
}

TEST(ThreadCheck, ResetLetsTheNextThreadClaimIt) {
    ThreadCheck check;
    check.doit();
    check.reset();
    EXPECT_TRUE(doitOnAnotherThread(check));
    EXPECT_THROW(check.doit(), Exception);
}

TEST(ThreadCheck, CopiesCarryTheClaim) {
    ThreadCheck claimed;
    claimed.doit();
    ThreadCheck copied(claimed);
    ThreadCheck assigned;
    assigned = claimed;
    EXPECT_FALSE(doitOnAnotherThread(copied));
    EXPECT_FALSE(doitOnAnotherThread(assigned));

    // Assigning an unclaimed check releases the claim.
    assigned = ThreadCheck();
    EXPECT_TRUE(doitOnAnotherThread(assigned));
}

TEST(ThreadCheck, OfTwoThreadsRacingForAnUnclaimedCheckExactlyOneWins) {
    for (int round = 0; round < 200; ++round) {
        ThreadCheck check;
        std::latch start(2);
        std::atomic<int> passed{0};
        std::atomic<int> refused{0};
        auto contender = [&] {
            start.arrive_and_wait();
            try {
                check.doit();
                ++passed;
            } catch (const Exception&) {
                ++refused;
            }
        };
        std::thread a(contender);
        std::thread b(contender);
        a.join();
        b.join();
        ASSERT_EQ(passed, 1) << "round " << round;
        ASSERT_EQ(refused, 1) << "round " << round;
    }
}

// The child of a fork runs on a thread of its own: a check its parent's
// thread claimed is not the child's, and a check the child claims is.
TEST(ThreadCheck, TheChildOfAForkIsAnotherThread) {
    ThreadCheck parents;
    parents.doit();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 0;
        try {
            parents.doit();
            code = 1;
        } catch (const Exception&) {
        }
        ThreadCheck childs;
        try {
            childs.doit();
            childs.doit();
        } catch (const Exception&) {
            code = 2;
        }
        std::_Exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the parent's claim held in the child; "
                                         "2: the child's own claim failed";
}

void printingHandlerThatReturns(Exception& e) { std::fprintf(stderr, "%s\n", e.asString()); }

TEST(ThreadCheckDeathTest, ReturningHandlerEndsTheProcessWithExitCode1ThroughTheNormalExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
            Exception::setExceptionHandler(&printingHandlerThatReturns);
            ThreadCheck check;
            std::thread first([&] { check.doit(); });
            first.join();
            check.doit();
            std::fputs("carried on after MTERR\n", stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1),
        "^FATAL ERROR IN ThreadCheck::doit \\[MTERR\\] You used your model in two different "
        "thread\\. That is illegal\nexit handlers ran\n$");
}

}  // namespace
