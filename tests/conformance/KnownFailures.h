// KnownFailures.h: the two-program cases that the stores still fail.
//
// THIS TABLE GOES ONCE THE STORES REFEREE EVERY LINK AT COMMIT: each entry
// is deleted by the change that makes its case pass, and when it is empty
// the table and its uses are removed.
//
// A listed case still runs: while it fails, its failure is shown and the
// test passes; once it passes, the test fails with "remove it from the
// known-failures table", so that the table only ever lists what fails.
// The scenario names are those of StoreTwoProgramsTest.cpp; "fuzz short
// run" is the links fuzzer's ctest run on that store (tests/fuzz-links/).
//
// Thread-safety: constant data.
#ifndef KOV_TESTS_CONFORMANCE_KNOWN_FAILURES_H
#define KOV_TESTS_CONFORMANCE_KNOWN_FAILURES_H

#include <string>

namespace conformance {

struct KnownFailure {
    const char* store;
    const char* scenario;
};

inline constexpr KnownFailure kKnownFailures[] = {
    {"Access", "a book unlinked from a shelf whose commit was refused"},
    {"Access", "fuzz short run"},
};

inline bool isKnownFailure(const std::string& aStore, const std::string& aScenario) {
    for (const KnownFailure& known : kKnownFailures) {
        if (aStore == known.store && aScenario == known.scenario) return true;
    }
    return false;
}

// The text a listed case that passes fails with.
inline std::string passesNow(const std::string& aStore, const std::string& aScenario) {
    return aStore + " / " + aScenario +
           " passes now: remove it from the known-failures table (tests/conformance/"
           "KnownFailures.h)";
}

}  // namespace conformance

#endif
