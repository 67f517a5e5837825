// One upgrade at a time on Oracle, where every DDL statement of an upgrade
// commits by itself.  Two programs of the archive's second declaration
// open one schema (ScriptedSchema, a copy of each table's rows counted):
// the first is held at each statement of its open in turn while the second
// opens.  Once the first holds the upgrade lock (a user lock of DBMS_LOCK,
// kept by its session past the upgrade's commits) the second is refused
// with a text that says another program is upgrading the store, having
// changed nothing, until the first has committed the model's new version;
// before the first takes the lock, the second upgrades and the first,
// taking the lock after it, finds the store upgraded.  A program whose session
// ends at any statement (a crash, as the database sees it) leaves the lock
// to the database, which frees it, and its upgrade to the next program,
// which finishes it from the records.  Either way the schema ends as one
// uninterrupted upgrade leaves it, every row kept.  The sweeps are cut
// into parts, each a ctest case of its own.
#include "OraTestSupport.h"
#include "OraTexts.h"
#include "ScriptedSchema.h"

#include "tests/plugins/memory/LentOpening.h"
#include "tests/sqlgrammar/SqlGrammar.h"

#include <optional>
#include <set>
#include <string>

namespace oratest {
namespace {

using Archive::ArchiveModel;

constexpr int theParts = 6;

// Opens the archive of aVersion on a new driver over aBackend, as an
// application does, and closes it: the failure it raised, or nothing.
std::optional<Kov::Exception> openArchive(ScriptedBackend& aBackend, int aVersion = 2) {
    ArchiveModel model(aVersion);
    return kovtest::openThroughLent(model, new OraDriver(aBackend), "scott", "tiger", "", "orcl");
}

// Whether a text changes the schema or its records.
bool changes(const std::string& aText) {
    for (const char* verb : {"CREATE", "ALTER", "DROP", "INSERT", "UPDATE", "DELETE"}) {
        if (aText.rfind(verb, 0) == 0) return true;
    }
    return false;
}

class OraUpgradeLockTest : public ::testing::TestWithParam<int> {
protected:
    OraUpgradeLockTest() {
        kovtest::memoryDriver().reset();
        // The first declaration's store, three rows in every table.
        ScriptedBackend backend;
        backend.state = &myMade;
        EXPECT_FALSE(openArchive(backend, 1));
        for (auto& table : myMade.tables) table.second.rows = 3;
        myComplete = myMade;
        ScriptedBackend alone;
        alone.state = &myComplete;
        EXPECT_FALSE(openArchive(alone));
        mySteps = static_cast<long>(alone.transcript.size());
        for (long at = 0; at < mySteps; ++at) {
            const std::string& text = alone.transcript[at];
            if (text.find("DBMS_LOCK.REQUEST") != std::string::npos) myLocked = at;
            if (text.find("DBMS_LOCK.RELEASE") != std::string::npos) myReleased = at;
        }
        for (long at = 0; at < myReleased; ++at) {
            if (alone.transcript[at] == "COMMIT 0") myFinished = at;
        }
        for (const std::string& text : scriptTexts(alone)) myTexts.insert(text);
    }
    ~OraUpgradeLockTest() override { kovtest::memoryDriver().reset(); }

    // The statements of this part of a sweep over the first program's
    // transcript.
    std::vector<long> part() const {
        std::vector<long> points;
        for (long at = GetParam(); at < mySteps; at += theParts) points.push_back(at);
        return points;
    }

    // What two programs on one schema met: the first held before its
    // statement anAt, where it crashes (aCrash) or stands still while the
    // second opens the store.
    struct Interleaving {
        std::optional<Kov::Exception> first;
        std::optional<Kov::Exception> second;
        std::vector<std::string> secondTexts;
    };
    Interleaving interleave(ScriptedSchema& aStore, long anAt, bool aCrash) {
        Interleaving run;
        ScriptedBackend first;
        first.state = &aStore;
        first.pauseAt = anAt;
        first.whilePaused = [&] {
            if (aCrash) first.sever();
            ScriptedBackend second;
            second.state = &aStore;
            second.firstSession = 10;
            run.second = openArchive(second);
            run.secondTexts = second.texts();
            for (const std::string& text : scriptTexts(second)) myTexts.insert(text);
        };
        run.first = openArchive(first);
        return run;
    }

    ScriptedSchema myMade;
    ScriptedSchema myComplete;
    long mySteps = 0;
    long myLocked = -1;
    long myReleased = -1;
    // The commit that records the model's new version.
    long myFinished = -1;
    std::set<std::string> myTexts;
};

TEST_P(OraUpgradeLockTest, ASecondProgramIsKeptOutWhileTheFirstUpgrades) {
    ASSERT_GT(myLocked, 0);
    ASSERT_GT(myFinished, myLocked);
    ASSERT_GT(myReleased, myFinished);
    ASSERT_GT(mySteps, 50);
    for (long at : part()) {
        SCOPED_TRACE("the first program held before its statement " + std::to_string(at));
        ScriptedSchema store = myMade;
        const Interleaving run = interleave(store, at, false);
        const std::optional<Kov::Exception>& secondFailure = run.second;
        EXPECT_FALSE(run.first) << run.first->asString();
        // From its lock to the commit of the model's new version; a second
        // program that comes later finds the store upgraded.
        const bool locked = at > myLocked && at <= myFinished;
        EXPECT_EQ(secondFailure.has_value(), locked)
            << (secondFailure ? secondFailure->asString() : "the second opened");
        if (secondFailure) {
            EXPECT_STREQ(secondFailure->getCode(), "DBOPENERR");
            EXPECT_EQ(std::string(secondFailure->getMessage()),
                      "ORACLE DRIVER: another program is upgrading the store of the model "
                      "ArchiveModel and did not finish within 30 seconds; nothing was changed: "
                      "open the store again once that program has finished (should it stop "
                      "half-way, the next program to open the store finishes the upgrade)");
            for (const std::string& text : run.secondTexts) EXPECT_FALSE(changes(text)) << text;
        }
        EXPECT_EQ(store.describe(), myComplete.describe());
        EXPECT_TRUE(store.userLocks.empty());
    }
    // The packages are the archive's, which OraGrammarTest parses; the
    // grammar takes most of a minute over them.
    std::vector<std::string> texts;
    for (const std::string& text : myTexts) {
        if (text.rfind("CREATE OR REPLACE PACKAGE", 0) != 0) texts.push_back(text);
    }
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::PlSql, texts));
}

TEST_P(OraUpgradeLockTest, AProgramThatCrashesLeavesItsLockAndItsUpgradeToTheNext) {
    for (long at : part()) {
        SCOPED_TRACE("the first program gone before its statement " + std::to_string(at));
        ScriptedSchema store = myMade;
        const Interleaving run = interleave(store, at, true);
        EXPECT_FALSE(run.second) << run.second->asString();
        EXPECT_EQ(store.describe(), myComplete.describe());
        EXPECT_TRUE(store.userLocks.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Part, OraUpgradeLockTest, ::testing::Range(0, theParts));

ScriptedAnswer failing(const StreamError& anError) {
    ScriptedAnswer answer;
    answer.error = anError;
    return answer;
}

ScriptedAnswer answering(long long aResult) {
    ScriptedAnswer answer;
    answer.outputs = {integerValue(aResult)};
    return answer;
}

// A lock that cannot be taken refuses the upgrade with the database's
// error and what it means, nothing changed: a user without the right to
// run DBMS_LOCK is told the grant it needs; an answer of DBMS_LOCK other
// than "taken" or "held by another" is named.
TEST(OraUpgradeLockRefusalTest, ALockThatCannotBeTakenRefusesTheUpgradeSayingWhy) {
    const std::string head =
        "ORACLE DRIVER: the lock that keeps a second upgrade of the model ArchiveModel out of "
        "the store could not be taken: ";
    const struct {
        const char* what;
        ScriptedAnswer answer;
        std::string message;
    } cases[] = {
        {"no right to run DBMS_LOCK",
         failing(StreamError(6550, "ORA-06550: line 1, column 64:\nPLS-00201: "
                               "identifier 'DBMS_LOCK' must be declared")),
         head + "Ora[6550]: ORA-06550: line 1, column 64: PLS-00201: identifier 'DBMS_LOCK' "
                "must be declared (an upgrade needs the right to execute DBMS_LOCK: GRANT "
                "EXECUTE ON SYS.DBMS_LOCK TO the user); nothing was changed"},
        {"a deadlock", answering(2),
         head + "DBMS_LOCK.REQUEST answered 2 (a deadlock); nothing was changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kovtest::memoryDriver().reset();
        ScriptedSchema store;
        ScriptedBackend first;
        first.state = &store;
        ASSERT_FALSE(openArchive(first, 1));
        const ScriptedSchema made = store;
        ScriptedBackend backend;
        backend.state = &store;
        backend.on("DBMS_LOCK.REQUEST", c.answer);
        const std::optional<Kov::Exception> refusal = openArchive(backend);
        ASSERT_TRUE(refusal);
        EXPECT_STREQ(refusal->getCode(), "DBOPENERR");
        EXPECT_EQ(std::string(refusal->getMessage()), c.message);
        EXPECT_TRUE(store.sameAs(made)) << store.describe();
    }
    kovtest::memoryDriver().reset();
}

}  // namespace
}  // namespace oratest
