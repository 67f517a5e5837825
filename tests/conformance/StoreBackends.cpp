// StoreBackends.cpp: the backends of the conformance suite.
//
//   FlatFiles  the flat-file store kovflsm13, one directory per test;
//   Memory     the tests' in-memory plug-in kovtestmem, one database name
//              per test, kept for as long as the process lives.
#include "StoreBackend.h"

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

void prepareNothing() {}

std::string newMemoryStore(const std::string&) {
    static int theCount = 0;
    return "conformance-" + std::to_string(::getpid()) + "-" + std::to_string(++theCount);
}

const StoreBackend theFlatFiles = {
    "FlatFiles", "kovflsm13", "u1", "pw", "FILES DRIVER: ",
    /*checksVersions=*/false, /*marksGoneObjectsRemoved=*/false,
    /*comparesTimestamps=*/true, /*outlivesTheProcess=*/true,
    /*staleChangeMessage=*/"", prepareFlatFiles, newFlatFileStore};

const StoreBackend theMemory = {
    "Memory", "kovtestmem", "u1", "pw", "MEMORY DRIVER: ",
    /*checksVersions=*/true, /*marksGoneObjectsRemoved=*/false,
    /*comparesTimestamps=*/true, /*outlivesTheProcess=*/false,
    "MEMORY DRIVER: the object was changed by someone else since it was read", prepareNothing,
    newMemoryStore};

}  // namespace

const std::vector<const StoreBackend*>& allBackends() {
    static const std::vector<const StoreBackend*> theBackends = {&theFlatFiles, &theMemory};
    return theBackends;
}

}  // namespace conformance
