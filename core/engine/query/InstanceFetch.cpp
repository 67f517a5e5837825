// InstanceFetch.cpp: reading objects the cache may not hold: one object by
// id (cache first, then a selection over its class), and the lazy fetch of
// an object's association members: a one-member loads the partner its
// object id names, or, stale, asks the store which object's end names its
// owner; a many-member asks the store for every partner linked to the
// object, and, stale, drops those it no longer links.
#include "core/engine/query/InstanceFetch.h"

#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/Condition.h>
#include <db/Instance.h>
#include <db/Pointer.h>
#include <db/Role.h>
#include <db/Selection.h>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/objects/Cache.h"
#include "core/engine/objects/Links.h"
#include "core/engine/objects/MemberState.h"
#include "core/engine/objects/StoredLinks.h"
#include "core/foundation/RaisedErrors.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

namespace Kov {

namespace {

// Whether an object is met for the first time: a look along the few met so
// far, kept in place, then a hash set once there are more.
class TakenOnce {
public:
    bool isFirst(Instance* anObject) {
        if (myCount <= kFew) {
            Instance** end = myFew.data() + myCount;
            if (std::find(myFew.data(), end, anObject) != end) return false;
            if (myCount < kFew) {
                myFew[myCount++] = anObject;
                return true;
            }
            myMany.insert(myFew.begin(), myFew.end());
            ++myCount;  // past kFew: the set decides from now on
        }
        return myMany.insert(anObject).second;
    }

private:
    static constexpr size_t kFew = 32;
    std::array<Instance*, kFew> myFew;
    size_t myCount = 0;
    std::unordered_set<Instance*> myMany;
};

// A selection of every object at aLink's far end whose partner (under the
// far role) is anOwner, made to fill anOwner's member.  The link is
// resolved already, so the role is made from it directly (no look-up of
// the association by name) and the condition is handed over as it is
// built (no copy).  The cached objects of aLeftAlone are delivered as they
// are.
class PartnerSelection : public Selection {
public:
    PartnerSelection(Instance* anOwner, const Link& aLink,
                     const std::vector<const Instance*>* aLeftAlone = nullptr)
        : Selection(aLink.partnerClass) {
        setCondition(new OneAssociatedCondition(
            new Role(aLink.partnerClass, aLink.partnerRole, aLink.association), Condition::Equal,
            anOwner));
        setFilling(anOwner);
        setLeftAlone(aLeftAlone);
    }
};

}  // namespace

Instance* findInstance(Cache& aCache, unsigned long anObjectID, Class* aClass) {
    Instance* cached = aCache.get(anObjectID);
    if (aClass == nullptr) return cached;
    // Ids are unique in a store: an object of another class cached under
    // this id means the store holds none of aClass under it, and callers
    // cast the answer to aClass.
    if (cached != nullptr) return cached->getClass()->isA(aClass) ? cached : nullptr;
    // Read it from the store: the selection covers aClass and its concrete
    // subclasses.  Only an object with that very id is an answer, whatever
    // a store delivers first.
    Selection byId(aClass);
    byId.where(byId["KovObjectID"] == anObjectID);
    while (byId.next()) {
        Instance* found = byId.value();
        if (found != nullptr && found->getObjectID() == anObjectID) return found;
    }
    return nullptr;
}

namespace {

// A stale one-member asks the store which object's end names its owner
// (the first such object, in a store that holds one), and holds that.  The
// partner it held before, when another, has its end looked at: the store
// no longer links it with the owner.  A read that failed (an installed
// handler returned from its error) leaves the member stale.
void resolveStalePartner(Instance* anOwner, OneAssociatedInstance& aMember, const Link& aLink) {
    Pointer<Instance> held(aMember.isFetched() ? aMember.getInstance() : nullptr);
    const std::uint64_t errorsBefore = errorsRaisedOnThisThread();
    Pointer<Instance> found;
    {
        PartnerSelection partners(anOwner, aLink);
        while (found == nullptr && partners.next()) {
            if (partners.value() != nullptr && !partners.value()->isRemoved()) {
                found = partners.value();
            }
        }
    }
    if (errorsRaisedOnThisThread() != errorsBefore) return;
    aMember.setInstance(found);
    markFetched(anOwner, aMember);
    if (held != nullptr && held != found) {
        markPartnerEnd(anOwner, held, aLink.member.association, aLink.partnerRole, false);
    }
}

}  // namespace

void fetchPartner(Cache& aCache, Instance* anOwner, OneAssociatedInstance& aMember,
                  const Link& aLink) {
    // A stale member of an object in the running transaction, or of one
    // without an id, is read as an unfetched one: by the id it names.
    if (anOwner->getObjectID() != 0 && !anOwner->inTransaction() &&
        stateOf(anOwner, aMember) == MemberState::Stale) {
        resolveStalePartner(anOwner, aMember, aLink);
        return;
    }
    // A partner that left its id (a rolled-back insert) is dropped: the id
    // the member names is looked up again.
    if (holdsDetachedPartner(aMember)) markUnfetched(anOwner, aMember, aMember.getObjectID());
    unsigned long partnerID = aMember.getObjectID();
    if (partnerID != 0) {
        Instance* partner = aCache.get(partnerID);
        // Ids are unique in a store: an object of an unrelated class cached
        // under the partner's id means the store handed that id out twice.
        // The member is typed by the partner class, and would be read as one.
        if (partner != nullptr && !partner->getClass()->isA(aLink.partnerClass)) {
            raiseError("LINKERR", "Instance::get",
                       "Object id " + String(partnerID) + ", which the member " +
                           aLink.member.role + " of " + anOwner->getClass()->getName() + " " +
                           String(anOwner->getObjectID()) +
                           " names, belongs to an object of class " +
                           partner->getClass()->getName() + ", not of class " +
                           aLink.partnerClass->getName() + ": the store is damaged");
            return;
        }
        if (partner == nullptr) partner = findInstance(aCache, partnerID, aLink.partnerClass);
        aMember.setInstance(partner);
    }
    markFetched(anOwner, aMember);
}

namespace {

// A stale member reads its partners again: it drops those the store no
// longer links and gains those it lacks, and the ends of the partners it
// dropped are looked at.  The partners it holds are delivered as they are:
// the application asked for the member, not for them, and read over, one
// it is editing (its values shown in a dialog, say) would take another
// program's stored values and version, so that its next change would pass
// the store's check and write over that program's change.  A read that
// failed (an installed handler returned from its error) leaves the member
// stale and as it was.
void refetchPartners(Instance* anOwner, ManyAssociatedInstances& aMember, const Link& aLink) {
    std::vector<Pointer<Instance>> held;
    aMember.reset();
    while (aMember.next()) held.emplace_back(aMember.value());
    std::vector<const Instance*> leftAlone(held.begin(), held.end());
    std::sort(leftAlone.begin(), leftAlone.end());
    const std::uint64_t errorsBefore = errorsRaisedOnThisThread();
    std::vector<Pointer<Instance>> stored;
    {
        TakenOnce taken;
        PartnerSelection partners(anOwner, aLink, &leftAlone);
        while (partners.next()) {
            if (taken.isFirst(partners.value())) stored.emplace_back(partners.value());
        }
    }
    if (errorsRaisedOnThisThread() != errorsBefore) return;
    std::unordered_set<Instance*> storedOnes(stored.begin(), stored.end());
    std::unordered_set<Instance*> heldOnes(held.begin(), held.end());
    std::vector<Pointer<Instance>> dropped;
    for (const Pointer<Instance>& partner : held) {
        if (storedOnes.count(partner) != 0) continue;
        aMember.remove(partner);
        dropped.push_back(partner);
    }
    for (Pointer<Instance>& partner : stored) {
        if (heldOnes.count(partner) == 0) aMember.add(partner);
    }
    markFetched(anOwner, aMember);
    for (Pointer<Instance>& partner : dropped) {
        markPartnerEnd(anOwner, partner, aLink.member.association, aLink.partnerRole, false);
    }
}

}  // namespace

void fetchPartners(Instance* anOwner, ManyAssociatedInstances& aMember, const Link& aLink) {
    // Every object at the far end whose partner (under the far role) is
    // anOwner.  Partners the member already holds stay, even when the store
    // no longer links them; each partner is added once.  Asking the member
    // whether it holds a partner walks it, which made a fetch of n partners
    // cost n*n/2 steps: it is asked only when it held partners before the
    // fetch (a forced one); otherwise the partners taken are noted here.
    // A member that is not fetched holds nothing (it is emptied when it
    // stops being fetched, and links made meanwhile are left to the store),
    // unless it is stale: it then reads its partners anew, or, while its
    // object is in the running transaction, keeps them.
    // An object without an id (never added, or its insert rolled back) is
    // linked to nothing stored; a selection on it would find the objects
    // linked to nobody.
    if (anOwner->getObjectID() == 0) {
        markFetched(anOwner, aMember);
        return;
    }
    if (stateOf(anOwner, aMember) == MemberState::Stale) {
        if (!anOwner->inTransaction()) refetchPartners(anOwner, aMember, aLink);
        return;
    }
    const bool wasFetched = keepsPartners(aMember);
    bool heldAny = false;
    if (wasFetched) {
        aMember.reset();
        heldAny = aMember.next();
    }
    const std::uint64_t errorsBefore = errorsRaisedOnThisThread();
    {
        TakenOnce taken;
        PartnerSelection partners(anOwner, aLink);
        while (partners.next()) {
            Instance* partner = partners.value();
            if (heldAny ? !aMember.contains(partner) : taken.isFirst(partner)) aMember.add(partner);
        }
    }
    // A read that failed (an installed handler returned from its error)
    // is no answer: an unfetched member stays unfetched, and empty.
    if (errorsRaisedOnThisThread() != errorsBefore) {
        if (!wasFetched) aMember.setFetched(false);
        return;
    }
    markFetched(anOwner, aMember);
}

}  // namespace Kov
