// ProgramHost.h: where the programs of a round run, and the fresh program
// that reads the store after a commit.
//
// On a store that outlives its process (the flat-file store, Access) each
// program is a process of its own, forked from the controller and told one
// operation at a time over a pipe, and each reading of the store is a new
// process too: so they share nothing but the store, as separate
// applications do.  The tests' in-memory store lives inside one process:
// there the programs are separate models in the controller's process, and
// the fresh program a new model beside them.
//
// A program process that dies (a crash, a sanitizer's report) answers its
// operation with an error saying so; a reading process that dies gives an
// account whose problem says so.
//
// Thread-safety: one thread.
#ifndef KOV_TESTS_FUZZ_LINKS_PROGRAM_HOST_H
#define KOV_TESTS_FUZZ_LINKS_PROGRAM_HOST_H

#include "Program.h"

#include "tests/conformance/wholestore/StoreAccount.h"

#include <memory>
#include <string>

namespace fuzzlinks {

class ProgramHost {
public:
    virtual ~ProgramHost() = default;
    virtual Answer perform(const Operation& anOperation) = 0;
};

// Starts program anIndex on the store: forked when aForked.
std::unique_ptr<ProgramHost> startProgram(const conformance::StoreBackend& aBackend,
                                          const std::string& aDatabase, int anIndex,
                                          bool aForked);

// What a fresh program reads of the store: through the engine, and (where
// hasStored) past it.
struct FreshReading {
    wholestore::StoreAccount read;
    bool hasStored = false;
    wholestore::StoreAccount stored;

    // The account the checks go by: the store's own where there is one.
    const wholestore::StoreAccount& account() const { return hasStored ? stored : read; }
};

FreshReading readFresh(const conformance::StoreBackend& aBackend, const std::string& aDatabase,
                       bool aForked);

}  // namespace fuzzlinks

#endif
