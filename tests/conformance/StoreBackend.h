// StoreBackend.h: the stores that the conformance suite runs against, and
// what each shows where stores are allowed to differ.
//
// The conformance suite states once what every store must show through
// the engine (values of every type coming back as written, links and
// holders, removals, transactions, conflicts, selections) and runs each
// case against every backend listed by allBackends().  A backend that
// lacks a capability (a store that keeps no versions cannot refuse a stale
// change) is skipped by the cases that need it, and says so.
//
// Thread-safety: none; the tests run on one thread.
#ifndef KOV_TESTS_CONFORMANCE_STORE_BACKEND_H
#define KOV_TESTS_CONFORMANCE_STORE_BACKEND_H

#include <ostream>
#include <string>
#include <vector>

namespace conformance {

struct StoreBackend {
    // The name in the test names.
    const char* name;
    // The driver name Model::open takes.
    const char* driver;
    const char* user;
    const char* password;
    // The beginning of the driver's own error texts.
    const char* messagePrefix;
    // A change made from a copy that another model has changed since is
    // refused.
    bool refusesStaleChanges;
    // A lock of a copy that another model has changed since fails.
    bool refusesStaleLocks;
    // Conditions on Timestamp attributes can run (a store whose condition
    // text its database cannot read skips them; its own tests check the
    // text).
    bool comparesTimestamps;
    // A store kept in files outlives the process that wrote it.
    bool outlivesTheProcess;
    // The error text of a refused stale change (refusesStaleChanges only).
    const char* staleChangeMessage;
    // Called before the first store of a process is made: settings the
    // backend needs in the environment.
    void (*prepareProcess)();
    // The database argument of Model::open for a new, empty store in
    // aDirectory, a directory of the test's own.
    std::string (*newStore)(const std::string& aDirectory);
    // Sets the next object id of the closed store aDatabase back to anID,
    // below ids it holds, as a store put back from an older copy has it;
    // null where the suite cannot.
    void (*lowerNextObjectID)(const std::string& aDatabase, unsigned long anID);
};

// Every backend of the suite.
const std::vector<const StoreBackend*>& allBackends();

// For gtest's parameter names and messages.
inline std::ostream& operator<<(std::ostream& aStream, const StoreBackend* aBackend) {
    return aStream << aBackend->name;
}

}  // namespace conformance

#endif
