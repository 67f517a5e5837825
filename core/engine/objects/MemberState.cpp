// MemberState.cpp: a member's state from its fetched flag and the model's
// table of stale members.
#include "core/engine/objects/MemberState.h"

#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/Instance.h>

#include "core/engine/objects/Cache.h"
#include "core/engine/objects/ObjectHome.h"
#include "core/engine/objects/StaleMembers.h"

namespace Kov {

namespace {

// The stale table lives in the model's cache, reached through the owner's class and home, so the
// owner's class must belong to a model.
StaleMembers& staleOf(const Instance* anOwner) {
    return anOwner->getClass()->getHome()->getCache().staleMembers();
}

template <class Member>
MemberState stateFrom(const Instance* anOwner, const Member& aMember) {
    // Stale is tested first because a stale member keeps its fetched flag; testing the flag first
    // would report it as Fetched.
    if (staleOf(anOwner).contains(anOwner, &aMember)) return MemberState::Stale;
    return aMember.isFetched() ? MemberState::Fetched : MemberState::Unfetched;
}

}  // namespace

MemberState stateOf(const Instance* anOwner, const OneAssociatedInstance& aMember) {
    return stateFrom(anOwner, aMember);
}

MemberState stateOf(const Instance* anOwner, const ManyAssociatedInstances& aMember) {
    return stateFrom(anOwner, aMember);
}

void markStale(const Instance* anOwner, OneAssociatedInstance& aMember) {
    staleOf(anOwner).mark(anOwner, &aMember);
}

void markStale(const Instance* anOwner, ManyAssociatedInstances& aMember) {
    // Only a fetched many-member enters the table; an unfetched one holds nothing and asks the
    // store anyway.
    if (aMember.isFetched()) staleOf(anOwner).mark(anOwner, &aMember);
}

void markFetched(const Instance* anOwner, OneAssociatedInstance& aMember) {
    aMember.setFetched(true);
    // Unmarking after the flag is set makes stateOf report Fetched, whether or not the member had
    // been stale.
    staleOf(anOwner).unmark(anOwner, &aMember);
}

void markFetched(const Instance* anOwner, ManyAssociatedInstances& aMember) {
    aMember.setFetched(true);
    staleOf(anOwner).unmark(anOwner, &aMember);
}

void markUnfetched(const Instance* anOwner, OneAssociatedInstance& aMember,
                   unsigned long aStoredID) {
    // Unfetching drops the partner and the id: the stored id is given back.
    if (aMember.isFetched()) aMember.setFetched(false);
    // A stored id of 0 leaves the member naming no partner, which holdsPartner never matches.
    aMember.setObjectID(aStoredID);
    staleOf(anOwner).unmark(anOwner, &aMember);
}

bool holdsDetachedPartner(OneAssociatedInstance& aMember) {
    if (!aMember.isFetched()) return false;
    Instance* partner = aMember.getInstance();
    // With member id 42 and a held partner whose id fell to 0 in a rollback, the result is true; a
    // null partner, or member id 0, gives false.
    return partner != nullptr && partner->getObjectID() == 0 && aMember.getObjectID() != 0;
}

}  // namespace Kov
