// The Oracle driver under a model: what the engine makes of the driver's
// answers reaches the application.  The driver runs on the scripted
// backend; the model takes it from the engine's driver cache, where the
// test hands it over already open.
#include "OraTestSupport.h"

#include "tests/support/ScopedSettings.h"

#include <db/Listener.h>

namespace oratest {
namespace {

// The archive model, able to hand an opened driver to the engine's driver
// cache under the connection values of its last open: the next open with
// the same values takes that driver as it is.
class HandedArchive : public Archive::ArchiveModel {
public:
    void handOver(DBDriver* aDriver) { cacheDriver(aDriver); }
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

TEST(OraModelTest, ARefreshOfAnObjectAnotherProgramChangedTellsTheListeners) {
    kovtest::memoryDriver().reset();
    ScriptedBackend backend;
    HandedArchive archive;
    archive.open(kovtest::memoryDriverName, "u", "p", "ora", "");
    archive.close();
    kovtest::ScopedDriverCacheSize cache(1);
    auto* driver = new OraDriver(backend);
    ASSERT_TRUE(driver->open("scott", "tiger", "", ""));
    archive.handOver(driver);
    archive.open(kovtest::memoryDriverName, "u", "p", "ora", "");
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
    desk = nullptr;
    archive.close();
    kovtest::memoryDriver().reset();
}

}  // namespace
}  // namespace oratest
