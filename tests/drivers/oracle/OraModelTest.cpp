// The Oracle driver under a model: what the engine makes of the driver's
// answers reaches the application; among it, an object read again whose
// row names another partner than its member held takes the stored
// partner, the partner's end follows, and a link then made takes the
// partner from its stored holder.  The driver runs on the scripted
// backend; the model takes it from the engine's driver cache, where the
// test hands it over already open.
#include "OraTestSupport.h"

#include "tests/support/ScopedSettings.h"

#include <db/Listener.h>

#include <optional>

namespace oratest {
namespace {

using Archive::Clerk;
using Archive::Desk;
using Archive::Document;

// The archive model, able to hand an opened driver to the engine's driver
// cache under the connection values of its last open: the next open with
// the same values takes that driver as it is.
class HandedArchive : public Archive::ArchiveModel {
public:
    void handOver(DBDriver* aDriver) { cacheDriver(aDriver); }
};

// The archive open on an OraDriver over the scripted backend, which the
// model took from the driver cache (its connection values are those of an
// open on the in-memory driver before).
class OraModelTest : public ::testing::Test {
protected:
    OraModelTest() {
        kovtest::memoryDriver().reset();
        archive.open(kovtest::memoryDriverName, "u", "p", "ora", "");
        archive.close();
        cache.emplace(1);
        driver = new OraDriver(backend);
        EXPECT_TRUE(driver->open("scott", "tiger", "", ""));
        archive.handOver(driver);
        archive.open(kovtest::memoryDriverName, "u", "p", "ora", "");
    }
    ~OraModelTest() override {
        archive.close();
        cache.reset();
        kovtest::memoryDriver().reset();
    }

    void clear() {
        backend.runs.clear();
        backend.transcript.clear();
    }

    // The package calls run since clear(), each with the object id it was
    // given: "Desk_pkg.refresh 1000".
    std::vector<std::string> calls() const {
        std::vector<std::string> made;
        for (const ScriptedRun& run : backend.runs) {
            const std::size_t at = run.text.find("_pkg.");
            if (at == std::string::npos || run.values.empty()) continue;
            const std::size_t from = run.text.rfind(' ', at) + 1;
            const std::size_t to = run.text.find('(', at);
            made.push_back(run.text.substr(from, to - from) + " " + run.values.front());
        }
        return made;
    }

    // What Clerk_pkg.refresh answers for a clerk of aVersion at aDesk.
    static StreamRow clerkOutputs(long long aVersion, unsigned long aDesk) {
        return {integerValue(1), integerValue(aVersion), integerValue(0), integerValue(0),
                integerValue(0),  integerValue(0),        integerValue(0), realValue(0),
                realValue(0),     integerValue(0),        integerValue(0), integerValue(0),
                integerValue(static_cast<long long>(aDesk))};
    }

    // Declared so that the cache, which closes the driver, goes before the
    // backend the driver runs on.
    ScriptedBackend backend;
    std::optional<kovtest::ScopedDriverCacheSize> cache;
    HandedArchive archive;
    OraDriver* driver = nullptr;
};

class ChangeLog : public Listener {
public:
    void instanceChanged(const InstanceEvent& anEvent) override {
        changed.push_back(static_cast<Archive::Desk*>(anEvent.getInstance())->room.operator const char*());
    }
    void instanceRemoved(const InstanceEvent&) override { ++removed; }
    std::vector<std::string> changed;
    int removed = 0;
};

TEST_F(OraModelTest, ARefreshOfAnObjectAnotherProgramChangedTellsTheListeners) {
    ASSERT_EQ(archive.getDriver(), driver);
    archive.startTransaction();
    Pointer<Archive::Desk> desk(static_cast<Archive::Desk*>(archive.desk->newInstance()));
    desk->room = "R1";
    archive.commit();
    const long long held = static_cast<long long>(desk->getVersion());
    ChangeLog log;
    archive.desk->addListener(&log);

    // Stored as the desk was read: nothing to tell.
    backend.outputs("Desk_pkg.refresh",
                    {integerValue(1), integerValue(held), textValue("R1"), integerValue(0)}, 1);
    desk->refresh();
    EXPECT_TRUE(log.changed.empty());

    // Another program changed it since.
    backend.outputs("Desk_pkg.refresh",
                    {integerValue(1), integerValue(held + 1), textValue("R2"), integerValue(0)},
                    1);
    desk->refresh();
    EXPECT_EQ(log.changed, (std::vector<std::string>{"R2"}));
    EXPECT_EQ(log.removed, 0);
    archive.desk->removeListener(&log);
}

// A commit that fails after the partner's write of a one-to-one link (here
// the commit itself) is rolled back whole, the partner's version step with
// it: the engine takes that step, as every step of a link.  A partner the
// rollback cannot read again keeps the version it was read at, so that its
// next write is checked against what was stored then; left stepped, it
// could pass the check against a version another program committed
// meanwhile and write over that program's change.
TEST_F(OraModelTest, AFailedCommitTakesBackThePartnersVersionStepOfALink) {
    ASSERT_EQ(archive.getDriver(), driver);
    archive.startTransaction();
    Pointer<Archive::Clerk> clerk(static_cast<Archive::Clerk*>(archive.clerk->newInstance()));
    Pointer<Archive::Desk> desk(static_cast<Archive::Desk*>(archive.desk->newInstance()));
    archive.commit();
    const unsigned long clerkRead = clerk->getVersion();
    const unsigned long deskRead = desk->getVersion();

    backend.fails("COMMIT", 3113, "end-of-file on communication channel", 1);
    backend.fails("_pkg.refresh", 3114, "not connected to ORACLE");
    archive.startTransaction();
    clerk->set(clerk->desk, desk);
    try {
        archive.commit();
        ADD_FAILURE() << "the commit went through";
    } catch (const Kov::Exception& e) {
        EXPECT_STREQ(e.getCode(), "COMFAIL");
    }
    EXPECT_EQ(backend.count("UPDATE Desk SET Clerk_Seating = "), 1);
    EXPECT_EQ(backend.count("_pkg.refresh"), 2);
    EXPECT_EQ(desk->getVersion(), deskRead);
    EXPECT_EQ(clerk->getVersion(), clerkRead);
}

// Seating, one to one, kept in both rows: the desk read again names Ann,
// which another program stored.  The desk's member takes Ann; Ann, whose
// member still held no desk, is not read over: her member asks the store
// which desk names her when it is next asked.  Bob then takes the desk:
// the link is taken from Ann first, in her row and in the desk's, each
// write conditional on what this program read: the desk's column names
// Ann, then nobody.
TEST_F(OraModelTest, AOneToOneLinkReadAgainIsTakenFromItsStoredHolder) {
    archive.startTransaction();
    Pointer<Desk> desk(static_cast<Desk*>(archive.desk->newInstance()));
    desk->room = "R1";
    Pointer<Clerk> ann(static_cast<Clerk*>(archive.clerk->newInstance()));
    Pointer<Clerk> bob(static_cast<Clerk*>(archive.clerk->newInstance()));
    archive.commit();
    const std::string deskID = std::to_string(desk->getObjectID());
    const std::string annID = std::to_string(ann->getObjectID());
    const std::string bobID = std::to_string(bob->getObjectID());
    clear();
    // Another program's link stepped both rows' versions.
    const long long deskVersion = static_cast<long long>(desk->getVersion()) + 1;
    backend.outputs("Desk_pkg.refresh",
                    {integerValue(1), integerValue(deskVersion), textValue("R1"),
                     integerValue(static_cast<long long>(ann->getObjectID()))},
                    1);
    desk->refresh();
    EXPECT_EQ(calls(), (std::vector<std::string>{"Desk_pkg.refresh " + deskID}));
    desk->get(desk->clerk);
    backend.rows("FROM Desk t",
                 {{integerValue(static_cast<long long>(desk->getObjectID())),
                   integerValue(deskVersion), textValue("R1"),
                   integerValue(static_cast<long long>(ann->getObjectID()))}},
                 1);
    ann->get(ann->desk);
    EXPECT_EQ(backend.count("Clerk_pkg.refresh"), 0);
    EXPECT_EQ(desk->clerk.getInstance(), ann.getInstance());
    EXPECT_EQ(ann->desk.getInstance(), desk.getInstance());

    clear();
    const std::string annVersion = std::to_string(ann->getVersion());
    const std::string bobVersion = std::to_string(bob->getVersion());
    archive.startTransaction();
    bob->set(bob->desk, desk);
    archive.commit();
    std::vector<std::string> writes;
    for (const ScriptedRun& run : backend.runs) {
        if (run.text.rfind("BEGIN UPDATE", 0) == 0) {
            writes.push_back(run.text.substr(6, run.text.find(";") - 6));
        }
    }
    const std::string step = ", KovVersion = KovVersion + 1 WHERE KovObjectID = ";
    EXPECT_EQ(writes, (std::vector<std::string>{
                          "UPDATE Clerk SET Desk_Seating = 0" + step + annID +
                              " AND Desk_Seating = " + deskID + " AND KovVersion = " + annVersion,
                          "UPDATE Desk SET Clerk_Seating = 0" + step + deskID +
                              " AND Clerk_Seating = " + annID,
                          "UPDATE Clerk SET Desk_Seating = " + deskID + step + bobID +
                              " AND Desk_Seating = 0 AND KovVersion = " + bobVersion,
                          "UPDATE Desk SET Clerk_Seating = " + bobID + step + deskID +
                              " AND Clerk_Seating = 0"}));
    EXPECT_EQ(desk->clerk.getInstance(), bob.getInstance());
    EXPECT_EQ(ann->desk.getInstance(), nullptr);
}

// Custody, one to many, kept in the document's row: Ann read again reads
// her records again when next asked, and the memo they now hold, which
// named no keeper here, names her.
TEST_F(OraModelTest, AOneToManyLinkReadAgainShowsAtBothEnds) {
    archive.startTransaction();
    Pointer<Clerk> ann(static_cast<Clerk*>(archive.clerk->newInstance()));
    Pointer<Document> memo(static_cast<Document*>(archive.document->newInstance()));
    archive.commit();
    ann->get(ann->records);
    memo->get(memo->keeper);
    ASSERT_EQ(ann->records.size(), 0);
    clear();
    backend.outputs("Clerk_pkg.refresh", clerkOutputs(0, 0), 1);
    backend.rows("FROM Document t",
                 {{integerValue(static_cast<long long>(memo->getObjectID())), integerValue(1),
                   textValue("Memo"), lobValue(""), integerValue(0),
                   textValue("01-01-2020 00:00:00"), lobValue(""),
                   integerValue(static_cast<long long>(ann->getObjectID()))}},
                 1);
    ann->refresh();
    ann->get(ann->records);
    ASSERT_EQ(ann->records.size(), 1);
    EXPECT_EQ(ann->records.at(0), memo.getInstance());
    memo->get(memo->keeper);
    EXPECT_EQ(memo->keeper.getInstance(), ann.getInstance());
    EXPECT_EQ(backend.count("FROM Document t"), 1);
}

}  // namespace
}  // namespace oratest
