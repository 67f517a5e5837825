// The Oracle driver under a model: what the engine makes of the driver's
// answers reaches the application.  The driver runs on the scripted
// backend; the model takes it from the engine's driver cache, where the
// test hands it over already open.
#include "OraTestSupport.h"

#include "tests/support/ScopedSettings.h"

#include <db/Listener.h>

#include <optional>

namespace oratest {
namespace {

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

}  // namespace
}  // namespace oratest
