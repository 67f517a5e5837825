// StoreCheck.h: what must hold of every Workplace store, whatever its
// programs did, checked on an account of it (StoreAccount.h).
//
//   1. Every link is held at both its ends: an end that names a partner is
//      named back by that partner's end of the association.
//   2. A one-end partner (a desk, a book's shelf) is named by at most one
//      holder: no desk has two persons.
//   3. No end names an object the store does not hold, or an object of
//      another class than the association's, and nothing keeps links of an
//      id the store does not hold.
//   4. A many-end names each partner once; a one-end at most one partner.
//   5. The store could be read whole.
//
// Each fault is one line naming the objects and the end.
//
// Thread-safety: pure functions.
#ifndef KOV_TESTS_CONFORMANCE_WHOLESTORE_STORE_CHECK_H
#define KOV_TESTS_CONFORMANCE_WHOLESTORE_STORE_CHECK_H

#include "StoreAccount.h"

#include <string>
#include <vector>

namespace wholestore {

std::vector<std::string> inconsistencies(const StoreAccount& anAccount);

// Where what a program reads through the engine (aRead) is not what the
// store holds (aStored): an object, a value or an end read otherwise.  A
// many-end is compared as a set.  Ends that name objects the store lacks
// are left to inconsistencies(), which reports them.
std::vector<std::string> differences(const StoreAccount& aRead, const StoreAccount& aStored);

// What differs between two accounts of one store: each object added,
// removed, or read with other values or ends, one line each.
std::vector<std::string> changesBetween(const StoreAccount& aBefore, const StoreAccount& anAfter);

}  // namespace wholestore

#endif
