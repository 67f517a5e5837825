// One upgrade at a time on SQL Server.  Two programs of the fleet's second
// declaration open one database (ScriptedSqlServer, every table's rows
// counted): the first is held before each statement of its open in turn
// while the second opens.  From the moment the first holds the upgrade
// lock (an application lock owned by its session, which the upgrade's own
// transaction neither takes nor frees) until it has committed, the second
// is refused with a text that says another program is upgrading the
// store, and has changed nothing; before that, the second upgrades and the
// first, taking the lock after it, finds the store upgraded.  A program
// whose connection ends at any statement (a crash, as the server sees it)
// leaves its upgrade undone, with its transaction, and its lock to the
// server, which frees it: the next program upgrades.  Either way the
// database ends as one uninterrupted upgrade leaves it, every row kept.
// Each sweep is cut into parts, a ctest case each.
#include "MsqlTestSupport.h"
#include "ScriptedSqlServer.h"

#include "tests/plugins/memory/LentOpening.h"
#include "tests/sqlgrammar/SqlGrammar.h"

#include <optional>
#include <string>

namespace msqltest {
namespace {

constexpr int theParts = 6;

const FleetVersions theSecond{.model = 2, .vehicle = 2, .car = 2, .truck = 2, .person = 2,
                              .garage = 2};

// Opens the fleet of aVersions on a new driver over anOdbc, as an
// application does, and closes it: the failure it raised, or nothing.
std::optional<Kov::Exception> openFleet(scripted::ScriptedOdbc& anOdbc,
                                        const FleetVersions& aVersions = theSecond) {
    Fleet model(aVersions);
    return kovtest::openThroughLent(model, new Kov::MsqlDriver(anOdbc), "fleet", "s3cret",
                                    "fleetdb", "dbhost");
}

// Whether a text changes the database.
bool changes(const std::string& aText) {
    for (const char* start : {"CREATE", "DROP", "INSERT", "UPDATE", "DELETE", "EXEC sp_rename",
                              "IF OBJECT_ID"}) {
        if (aText.rfind(start, 0) == 0) return true;
    }
    return false;
}

class MsqlUpgradeLockTest : public ::testing::TestWithParam<int> {
protected:
    MsqlUpgradeLockTest() {
        kovtest::memoryDriver().reset();
        {
            scripted::ScriptedOdbc odbc;
            odbc.setState(&myMade);
            EXPECT_FALSE(openFleet(odbc, FleetVersions()));
        }
        for (auto& table : myMade.committed.tables) table.second.rows = 3;
        myComplete = myMade;
        scripted::ScriptedOdbc alone;
        alone.setState(&myComplete);
        EXPECT_FALSE(openFleet(alone));
        myTexts = alone.statementTexts();
        for (long at = 0; at < static_cast<long>(myTexts.size()); ++at) {
            if (myTexts[at].find("sp_getapplock") != std::string::npos) myLocked = at;
            if (myTexts[at].find("sp_releaseapplock") != std::string::npos) myReleased = at;
        }
    }
    ~MsqlUpgradeLockTest() override { kovtest::memoryDriver().reset(); }

    // The statements of this part of a sweep over the first program's.
    std::vector<long> part() const {
        std::vector<long> points;
        for (long at = GetParam(); at < static_cast<long>(myTexts.size()); at += theParts) {
            points.push_back(at);
        }
        return points;
    }

    // What two programs on one database met: the first held before its
    // statement anAt, where it crashes (aCrash: the server sees its
    // connections end) or stands still while the second opens the store.
    struct Interleaving {
        std::optional<Kov::Exception> first;
        std::optional<Kov::Exception> second;
        std::vector<std::string> secondTexts;
    };
    static Interleaving interleave(ScriptedSqlServer& aServer, long anAt, bool aCrash) {
        Interleaving run;
        scripted::ScriptedOdbc odbc;
        odbc.setState(&aServer);
        odbc.pauseBefore(anAt, [&] {
            if (aCrash) {
                for (int connection : odbc.connectionNumbers()) odbc.sever(connection);
            }
            const std::size_t before = odbc.statementTexts().size();
            run.second = openFleet(odbc);
            const std::vector<std::string> all = odbc.statementTexts();
            run.secondTexts.assign(all.begin() + static_cast<long>(before), all.end());
        });
        run.first = openFleet(odbc);
        return run;
    }

    ScriptedSqlServer myMade;
    ScriptedSqlServer myComplete;
    std::vector<std::string> myTexts;
    long myLocked = -1;
    long myReleased = -1;
};

TEST_P(MsqlUpgradeLockTest, ASecondProgramIsKeptOutWhileTheFirstUpgrades) {
    ASSERT_GT(myLocked, 0);
    ASSERT_GT(myReleased, myLocked + 20);
    ASSERT_EQ(myReleased + 1, static_cast<long>(myTexts.size()));
    EXPECT_TRUE(sqlgrammar::everyTextParses(
        sqlgrammar::Dialect::TSql,
        {myTexts[static_cast<std::size_t>(myLocked)], myTexts[static_cast<std::size_t>(myReleased)]},
        true));
    for (long at : part()) {
        SCOPED_TRACE("the first program held before its statement " + std::to_string(at) + ": " +
                     myTexts[static_cast<std::size_t>(at)]);
        ScriptedSqlServer server = myMade;
        const Interleaving run = interleave(server, at, false);
        const std::optional<Kov::Exception>& secondFailure = run.second;
        EXPECT_FALSE(run.first) << run.first->asString();
        // The first commits the upgrade right before it gives the lock back.
        const bool locked = at > myLocked && at < myReleased;
        EXPECT_EQ(secondFailure.has_value(), locked)
            << (secondFailure ? secondFailure->asString() : "the second opened");
        if (secondFailure) {
            EXPECT_STREQ(secondFailure->getCode(), "DBOPENERR");
            EXPECT_EQ(std::string(secondFailure->getMessage()),
                      "MSSQLSERVER DRIVER: another program is upgrading the store of the model "
                      "Fleet and did not finish within 30 seconds; nothing was changed: open the "
                      "store again once that program has finished (should it stop half-way, the "
                      "next program to open the store finishes the upgrade)");
            for (const std::string& text : run.secondTexts) EXPECT_FALSE(changes(text)) << text;
        }
        EXPECT_EQ(server.describe(), myComplete.describe());
        EXPECT_TRUE(server.appLocks.empty());
    }
}

TEST_P(MsqlUpgradeLockTest, AProgramThatCrashesLeavesItsLockAndItsUpgradeToTheNext) {
    for (long at : part()) {
        SCOPED_TRACE("the first program gone before its statement " + std::to_string(at) + ": " +
                     myTexts[static_cast<std::size_t>(at)]);
        ScriptedSqlServer server = myMade;
        const Interleaving run = interleave(server, at, true);
        EXPECT_FALSE(run.second) << run.second->asString();
        EXPECT_EQ(server.describe(), myComplete.describe());
        EXPECT_TRUE(server.appLocks.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Part, MsqlUpgradeLockTest, ::testing::Range(0, theParts));

// A lock the server does not grant for another reason than another
// program's (a deadlock, a cancelled request, a broken connection) refuses
// the upgrade naming the server's answer, with nothing changed.
TEST(MsqlUpgradeLockRefusalTest, ALockThatCannotBeTakenRefusesTheUpgradeSayingWhy) {
    const std::string head =
        "MSSQLSERVER DRIVER: the lock that keeps a second upgrade of the model Fleet out of the "
        "store could not be taken: ";
    const struct {
        scripted::Answer answer;
        std::string cause;
    } cases[] = {
        {scripted::rows({Row{-3LL}}), "sp_getapplock answered -3 (it was chosen as a deadlock victim)"},
        {scripted::rows({Row{-2LL}}), "sp_getapplock answered -2 (the request was cancelled)"},
        {scripted::failure("08S01", "Communication link failure"), "Communication link failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        kovtest::memoryDriver().reset();
        ScriptedSqlServer server;
        scripted::ScriptedOdbc odbc;
        odbc.setState(&server);
        ASSERT_FALSE(openFleet(odbc, FleetVersions()));
        const std::string made = server.describe();
        odbc.answer("sp_getapplock", c.answer);
        const std::optional<Kov::Exception> refusal = openFleet(odbc);
        ASSERT_TRUE(refusal);
        EXPECT_STREQ(refusal->getCode(), "DBOPENERR");
        EXPECT_EQ(std::string(refusal->getMessage()), head + c.cause + "; nothing was changed");
        EXPECT_EQ(server.describe(), made);
    }
    kovtest::memoryDriver().reset();
}

}  // namespace
}  // namespace msqltest
