// Round.h: one round of the links fuzzer: a new store, two or three
// programs on it, and their operations in turn, each acknowledged commit
// followed by a fresh program's reading of the whole store.
//
// After each commit the controller checks the store's account:
//   - its consistency (wholestore/StoreCheck.h: both ends of every link
//     agree, no desk with two persons, no link to an object the store does
//     not hold);
//   - that a fresh program reads through the engine what the store holds,
//     where the store can be read past the engine;
//   - against every commit acknowledged so far, in order
//     (wholestore/Acknowledged.h: no acknowledged object or value lost, no
//     change reported committed that is not stored);
//   - after a refused commit: that the store is exactly as before it.
// An operation that raises an error other than a commit's refusal is a
// fault too.  The round ends at the first check that finds a fault.
//
// Thread-safety: one thread.
#ifndef KOV_TESTS_FUZZ_LINKS_ROUND_H
#define KOV_TESTS_FUZZ_LINKS_ROUND_H

#include "Operation.h"

#include "tests/conformance/StoreBackend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzzlinks {

struct RoundPlan {
    const conformance::StoreBackend* backend = nullptr;
    int programs = 2;
    // Operations drawn from the seed, the start included...
    uint64_t seed = 1;
    int operations = 400;
    // ... or, when not empty, exactly these.
    std::vector<Operation> replay;
    // Each operation's line printed as it is done.
    bool verbose = false;
    // A directory for the store's files; empty: a temporary one, removed
    // after the round.
    std::string directory;
};

struct RoundResult {
    int operations = 0;
    int commits = 0;
    int refusals = 0;
    int checks = 0;
    // The faults of the first check that found any; empty when none did.
    std::vector<std::string> violations;
    // One line per operation done: its number, program and what it did.
    std::vector<std::string> log;
    // The operations done, up to the one after which the faults were found.
    std::vector<Operation> performed;
};

RoundResult runRound(const RoundPlan& aPlan);

// A violation with its ids, values and lists left out, so that the same
// fault found in a shorter run compares equal.
std::string faultKind(const std::string& aViolation);

}  // namespace fuzzlinks

#endif
