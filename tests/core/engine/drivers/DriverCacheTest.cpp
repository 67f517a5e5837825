// Tests of the process-wide driver cache: which closed model's driver is
// kept open, which one a later open takes over (same driver name, user,
// password, database and host, oldest first), which ones are closed and
// deleted when the limit is reached or lowered, and what a refused close
// does.  Drivers are told apart by their database; the in-memory driver
// records "close(<database>)" and "delete()".
#include <db/DBDriver.h>
#include <db/Model.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/engine/EngineTestSupport.h"
#include "tests/core/engine/LibraryModel.h"

using namespace kovtest;

namespace {

using Calls = std::vector<std::string>;

class DriverCacheTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        driver().recording = true;
    }

    // Opens aModel on aDatabase and answers its driver.
    Kov::DBDriver* open(Library& aModel, const char* aDatabase, const char* aPassword = "secret") {
        aModel.open(memoryDriverName, "reader", aPassword, aDatabase, "");
        return aModel.getDriver();
    }

    Calls lifecycle() const { return memoryDriver().callsStartingWith({"gdd", "open", "close", "delete"}); }
};

TEST_F(DriverCacheTest, WithTheDefaultLimitEveryDriverIsClosedAtOnce) {
    Library model;
    open(model, "one");
    model.close();
    EXPECT_EQ(lifecycle(), (Calls{"gdd()", "open(reader,one,)", "close(one)", "delete()"}));
}

TEST_F(DriverCacheTest, WithLimitTwoTheThirdDriverIsClosedAndTheFirstTakenBack) {
    Kov::Model::setDriverCacheSize(2);
    Library one, two, three;
    Kov::DBDriver* first = open(one, "one");
    open(two, "two");
    open(three, "three");
    one.close();
    two.close();
    three.close();
    EXPECT_EQ(driver().callsStartingWith({"close", "delete"}), (Calls{"close(three)", "delete()"}));

    driver().calls.clear();
    Library again;
    EXPECT_EQ(open(again, "one"), first);
    // Taken over as it is: not made, not opened, no version check.
    EXPECT_EQ(driver().calls, Calls{});
    again.close();
}

TEST_F(DriverCacheTest, APasswordThatDiffersFindsNoDriver) {
    Kov::Model::setDriverCacheSize(1);
    Library model;
    Kov::DBDriver* cached = open(model, "one", "secret");
    model.close();
    Library other;
    EXPECT_NE(open(other, "one", "Secret"), cached);
    EXPECT_EQ(driver().driversMade, 2);
    other.close();
    // The first driver is still cached, so the newer one was evicted.
    EXPECT_EQ(driver().callsStartingWith({"close"}), Calls{"close(one)"});
    Library third;
    EXPECT_EQ(open(third, "one", "secret"), cached);
    third.close();
}

TEST_F(DriverCacheTest, EqualEntriesAreTakenOldestFirst) {
    Kov::Model::setDriverCacheSize(2);
    Library a, b;
    Kov::DBDriver* older = open(a, "same");
    Kov::DBDriver* newer = open(b, "same");
    a.close();
    b.close();
    Library c, d;
    EXPECT_EQ(open(c, "same"), older);
    EXPECT_EQ(open(d, "same"), newer);
    c.close();
    d.close();
}

TEST_F(DriverCacheTest, LoweringTheLimitClosesTheNewestFirst) {
    Kov::Model::setDriverCacheSize(3);
    for (const char* database : {"one", "two", "three"}) {
        Library model;
        open(model, database);
        model.close();
    }
    EXPECT_EQ(driver().callsStartingWith({"close"}), Calls{});
    Kov::Model::setDriverCacheSize(1);
    EXPECT_EQ(driver().callsStartingWith({"close"}), (Calls{"close(three)", "close(two)"}));
    Kov::Model::setDriverCacheSize(-1);
    EXPECT_EQ(driver().callsStartingWith({"close"}),
              (Calls{"close(three)", "close(two)", "close(one)"}));
    EXPECT_EQ(driver().driversDeleted, 3);
}

TEST_F(DriverCacheTest, ARefusedCloseIsFatalButTheDriverIsDeleted) {
    driver().failOn("close", {.message = "MEMORY DRIVER: cannot close"});
    Library model;
    open(model, "one");
    Raised raised = expectThrown([&] { model.close(); }, "DBCLSERR");
    EXPECT_EQ(raised.severity, Kov::Exception::Fatal);
    EXPECT_EQ(raised.context, "Model::close");
    EXPECT_EQ(raised.message, "MEMORY DRIVER: cannot close");
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(driver().driversDeleted, 1);
    // The cache is usable afterwards.
    open(model, "one");
    model.close();
}

TEST_F(DriverCacheTest, ARefusedCloseWhileLoweringTheLimitLeavesTheOthersCached) {
    Kov::Model::setDriverCacheSize(2);
    Library one, two;
    open(one, "one");
    open(two, "two");
    one.close();
    two.close();
    driver().failOn("close");
    expectThrown([] { Kov::Model::setDriverCacheSize(0); }, "DBCLSERR");
    EXPECT_EQ(driver().driversDeleted, 1);
    // The older entry waits for the next eviction (the fixture's).
    EXPECT_EQ(driver().callsStartingWith({"close"}), Calls{"close(two)"});
}

}  // namespace
