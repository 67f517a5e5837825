// StoreAccount.h: a store-independent account of everything a Workplace
// store holds, read in a fresh program: every object with its values, and
// every link end with the ids it names, exactly as read (a one-end that
// names an object the store lacks, a many-end that names one twice, are
// kept as they are, so that the checks can see them).
//
// Two readings make an account:
//   readThroughModel  a fresh model on the store, through the engine:
//                     selections over every class, then every member asked
//                     for (a one-end as the store gave its partner's id,
//                     before the partner is looked up; a many-end as the
//                     engine fetches it);
//   readStored        the store's own records, past the engine, where the
//                     tests can read them: the flat-file store's tables
//                     through its driver's own reading, the in-memory
//                     store's content, the Access store's tables in its
//                     database file.  False for a store they cannot read.
// A link whose holder the store does not hold (a row of a link table, a
// link of the in-memory store, a one-end column naming a missing shelf)
// shows as an entry without a class.
//
// An account has a text form, so that a process that read it can hand it
// over a pipe.
//
// Thread-safety: none.
#ifndef KOV_TESTS_CONFORMANCE_WHOLESTORE_STORE_ACCOUNT_H
#define KOV_TESTS_CONFORMANCE_WHOLESTORE_STORE_ACCOUNT_H

#include "tests/conformance/StoreBackend.h"

#include <map>
#include <string>
#include <vector>

namespace wholestore {

struct StoredObject {
    // Empty for an id that only links of other objects name.
    std::string className;
    std::string note;
    long score = 0;
    // The ids each end names, by End::key(), in the order read.
    std::map<std::string, std::vector<unsigned long>> ends;
};

struct StoreAccount {
    std::map<unsigned long, StoredObject> objects;
    // Readings that failed (an exception's text): the store could not be
    // read whole.
    std::vector<std::string> problems;

    bool holds(unsigned long anID) const;
    // "Book 12" (or "object 12" for an id the store does not hold).
    std::string nameOf(unsigned long anID) const;

    std::string text() const;
    // False when aText is not an account's text form.
    static bool parse(const std::string& aText, StoreAccount& anAccount);
};

StoreAccount readThroughModel(const conformance::StoreBackend& aBackend,
                              const std::string& aDatabase);
bool readStored(const conformance::StoreBackend& aBackend, const std::string& aDatabase,
                StoreAccount& anAccount);

}  // namespace wholestore

#endif
