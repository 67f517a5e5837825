// FilesDriverFixture.h: a flat-file store in a fresh directory, the test
// model's classes, and objects made from them, for tests that drive a
// FilesDriver directly (as the engine would during a commit).
#ifndef KOV_TESTS_DRIVERS_FILES_FILES_DRIVER_FIXTURE_H
#define KOV_TESTS_DRIVERS_FILES_FILES_DRIVER_FIXTURE_H

#include <drivers/files/FilesDriver.h>

#include "FieldAccess.h"
#include "LibraryModel.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kovtest {

// Password hashing as slow as a real store's would only slow the tests.
constexpr uint32_t kTestIterations = 1000;

class FilesDriverFixture : public ::testing::Test {
protected:
    void SetUp() override { myModel.defineModel(); }

    std::string database() const { return myDirectory.file("database.kov"); }

    // A new driver, opened on the store; null (and a test failure) when it
    // does not open.
    std::unique_ptr<Kov::FilesDriver> openDriver(Kov::FileSystem& aFileSystem,
                                                 const char* aUser = "u1",
                                                 const char* aPassword = "pw") {
        auto driver = std::make_unique<Kov::FilesDriver>(aFileSystem);
        driver->setPasswordIterations(kTestIterations);
        if (!driver->open(aUser, aPassword, database().c_str(), "")) {
            ADD_FAILURE() << "open: " << static_cast<const char*>(driver->getErrorMessage());
            return nullptr;
        }
        return driver;
    }
    std::unique_ptr<Kov::FilesDriver> openDriver() { return openDriver(Kov::posixFileSystem()); }

    // An object of a class with an object id and empty values, owned by
    // the fixture.
    Kov::Instance* object(Kov::Class* aClass, unsigned long anID) {
        myObjects.emplace_back(aClass->getDummy());
        clearFields(myObjects.back().get());
        myObjects.back()->setObjectID(anID);
        return myObjects.back().get();
    }

    // Reads what the store holds of anObject into it, as refresh does: true
    // when it was read, whether or not the stored version was the object's
    // (a driver's own updates count the stored version on, while these
    // tests' objects keep the version they were given).
    static bool readInto(Kov::FilesDriver& aDriver, Kov::Instance* anObject) {
        return aDriver.refresh(anObject) || aDriver.getStatus() == Kov::DBDriver::StatusChanged;
    }

    // Changes anObject in the store as the engine's commit does: its version
    // stepped first, then the update.
    static bool updateAsEngine(Kov::FilesDriver& aDriver, Kov::Instance* anObject) {
        anObject->nextVersion();
        return aDriver.update(anObject);
    }

    std::string errorOf(Kov::FilesDriver& aDriver) {
        return static_cast<const char*>(aDriver.getErrorMessage());
    }

    TempDirectory myDirectory;
    Library myModel;
    std::vector<std::unique_ptr<Kov::Instance>> myObjects;
};

}  // namespace kovtest

#endif
