// StoreBackends.cpp: the backends of the conformance suite.
//
//   FlatFiles  the flat-file store kovflsm13, one directory per test;
//   Memory     the tests' in-memory plug-in kovtestmem, one database name
//              per test, kept for as long as the process lives;
//   Access     the Access store kovmxsm13, one database file per test, on
//              the test build's Access ODBC driver (an adapter over SQLite
//              ODBC, tests/drivers/access); built with the ODBC drivers.
//              SQLite cannot read Access's date literals, so conditions on
//              Timestamps are left to the Access driver's own tests, which
//              check their text.
#include "StoreBackend.h"

#include "tests/drivers/files/TempDirectory.h"
#include "tests/plugins/memory/MemoryDriverControl.h"

#include <drivers/files/FilesHeaderFormat.h>
#ifdef KOV_TEST_ACCESS_ODBCSYSINI
#include <drivers/access/MsxsDriver.h>
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace conformance {

namespace {

void prepareFlatFiles() {
    // New stores need not pay for a full-strength password hash here.
    ::setenv("KOV_FILES_PASSWORD_ITERATIONS", "1000", 1);
}

std::string newFlatFileStore(const std::string& aDirectory) {
    return aDirectory + "/database.kov";
}

// The header written anew with a lower next id (its checksum right), as
// another program could have written it.
void lowerFlatFileNextObjectID(const std::string& aDatabase, unsigned long anID) {
    Kov::FilesHeader header;
    std::string error;
    ASSERT_TRUE(Kov::decodeHeader(kovtest::readFile(aDatabase), header, error)) << error;
    header.nextObjectID = static_cast<uint32_t>(anID);
    kovtest::writeFile(aDatabase + ".new", Kov::encodeHeader(header));
    ASSERT_EQ(std::rename((aDatabase + ".new").c_str(), aDatabase.c_str()), 0);
}

void prepareNothing() {}

std::string newMemoryStore(const std::string&) {
    static int theCount = 0;
    return "conformance-" + std::to_string(::getpid()) + "-" + std::to_string(++theCount);
}

void lowerMemoryNextObjectID(const std::string& aDatabase, unsigned long anID) {
    kovtest::memoryDriver().databases[aDatabase].nextObjectID = anID;
}

const StoreBackend theFlatFiles = {
    "FlatFiles", "kovflsm13", "u1", "pw", "FILES DRIVER: ",
    /*refusesStaleChanges=*/true, /*refusesStaleLocks=*/false, /*comparesTimestamps=*/true,
    /*outlivesTheProcess=*/true,
    "FILES DRIVER: another program changed the store meanwhile: Book 1 had its values changed "
    "by both",
    prepareFlatFiles, newFlatFileStore, lowerFlatFileNextObjectID};

const StoreBackend theMemory = {
    "Memory", "kovtestmem", "u1", "pw", "MEMORY DRIVER: ",
    /*refusesStaleChanges=*/true, /*refusesStaleLocks=*/true, /*comparesTimestamps=*/true,
    /*outlivesTheProcess=*/false,
    "MEMORY DRIVER: the object was changed by someone else since it was read", prepareNothing,
    newMemoryStore, lowerMemoryNextObjectID};

#ifdef KOV_TEST_ACCESS_ODBCSYSINI
void prepareAccess() {
    // The test build's odbcinst.ini, before the first ODBC call.
    ::setenv("ODBCSYSINI", KOV_TEST_ACCESS_ODBCSYSINI, 1);
    ::unsetenv("ODBCINSTINI");
}

std::string newAccessStore(const std::string& aDirectory) {
    return aDirectory + "/store.mdb";
}

// The counter is a table of the database, written through the Access
// driver's own connection.
void lowerAccessNextObjectID(const std::string& aDatabase, unsigned long anID) {
    Kov::MsxsDriver driver;
    ASSERT_TRUE(driver.open("admin", "", aDatabase.c_str(), "")) << driver.getErrorMessage();
    driver.execute("UPDATE kovobjectid SET id = " + Kov::String(anID), false);
    ASSERT_TRUE(driver.commit()) << driver.getErrorMessage();
    ASSERT_TRUE(driver.close()) << driver.getErrorMessage();
}

const StoreBackend theAccess = {
    "Access", "kovmxsm13", "admin", "", "MSACCESS DRIVER: ",
    /*refusesStaleChanges=*/true, /*refusesStaleLocks=*/true, /*comparesTimestamps=*/false,
    /*outlivesTheProcess=*/true,
    "MSACCESS DRIVER: Someone else has changed or removed this object since you have read it. "
    "The transaction will be aborted",
    prepareAccess, newAccessStore, lowerAccessNextObjectID};
#endif

}  // namespace

const std::vector<const StoreBackend*>& allBackends() {
    static const std::vector<const StoreBackend*> theBackends = {
        &theFlatFiles, &theMemory,
#ifdef KOV_TEST_ACCESS_ODBCSYSINI
        &theAccess,
#endif
    };
    return theBackends;
}

}  // namespace conformance
