// StoredLinks.cpp: an object read from the store takes the store's links,
// and the cached partners at the other ends of the links that moved are
// marked stale.
#include "core/engine/objects/StoredLinks.h"

#include <db/Association.h>
#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/TypedHandler.h>

#include "core/engine/objects/Cache.h"
#include "core/engine/objects/Links.h"
#include "core/engine/objects/MemberState.h"
#include "core/engine/objects/ObjectHome.h"

#include <utility>

namespace Kov {

namespace {

// A one-link whose stored partner is another than the one held before.
struct MovedLink {
    String association;
    String role;
    // The partner held before (null: none, or not loaded), kept through
    // the marking that follows.
    Pointer<Instance> held;
    // The partner's id the store names (0: none).
    unsigned long stored;
};

// Takes down the partners of an object's one-members.
class HeldLister : public MemberOnlyHandler<HeldLister> {
public:
    explicit HeldLister(std::vector<LinksBeforeRead::Held>& aHeld) : myHeld(aHeld) {}

    void onOneAssociated(const String&, const String&, OneAssociatedInstance* aMember,
                         Association::ConsistencyRule) {
        LinksBeforeRead::Held held{aMember, nullptr, aMember->getObjectID()};
        if (aMember->isFetched()) {
            held.partner = aMember->getInstance();
            held.id = held.partner != nullptr ? held.partner->getObjectID() : 0;
        }
        myHeld.push_back(std::move(held));
    }

    void onManyAssociated(const String&, const String&, ManyAssociatedInstances*) {}

private:
    std::vector<LinksBeforeRead::Held>& myHeld;
};

// Steps 1 and 2 over one object's members; the one-links that moved are
// noted for step 3.
class MemberCatchUp : public MemberOnlyHandler<MemberCatchUp> {
public:
    MemberCatchUp(Instance* anObject, const StoredRead& aRead, std::vector<MovedLink>& aMoved)
        : myObject(anObject), myRead(aRead), myMoved(aMoved) {}

    bool sawMembers() const { return mySawMembers; }

    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule) {
        mySawMembers = true;
        const unsigned long stored = aMember->getObjectID();
        if (aMember->isFetched()) {
            Instance* held = aMember->getInstance();
            const unsigned long heldID = held != nullptr ? held->getObjectID() : 0;
            // A partner that left its id (a rolled-back insert) stands for
            // nothing stored, whatever id it had.
            if (heldID == stored && (held == nullptr || heldID != 0)) {
                // It holds the stored partner: fetched, stale or not.
                markFetched(myObject, *aMember);
                return;
            }
            myMoved.push_back(MovedLink{anAssociation, aRole, held, stored});
            markUnfetched(myObject, *aMember, stored);
            return;
        }
        // Unfetched: the id is the stored partner's now.
        markUnfetched(myObject, *aMember, stored);
        if (myRead.before != nullptr) {
            const LinksBeforeRead::Held* before = myRead.before->find(aMember);
            if (before != nullptr && before->id != stored) {
                myMoved.push_back(MovedLink{anAssociation, aRole, before->partner, stored});
            }
        } else if (myRead.kind == StoredRead::MadeNew && stored != 0) {
            myMoved.push_back(MovedLink{anAssociation, aRole, nullptr, stored});
        }
    }

    void onManyAssociated(const String&, const String&, ManyAssociatedInstances* aMember) {
        mySawMembers = true;
        if (myRead.kind != StoredRead::ReadInto) return;
        if (stateOf(myObject, *aMember) != MemberState::Fetched) return;
        if (!myRead.manyMayDiffer || myRead.manyMayDiffer(*aMember)) markStale(myObject, *aMember);
    }

private:
    Instance* myObject;
    const StoredRead& myRead;
    std::vector<MovedLink>& myMoved;
    bool mySawMembers = false;
};

// Whether aPartner's end is to be looked at: cached objects outside the
// transaction, other than the object itself and the one being filled.
bool isLookedAt(const Instance* aPartner, const Instance* anObject, const StoredRead& aRead) {
    return aPartner != nullptr && aPartner != anObject && aPartner != aRead.filling &&
           aPartner->getObjectID() != 0;
}

// Marks the end of one partner, in one end of the association or the
// other.
void markEnd(Instance* anObject, Instance* aPartner, const String& anAssociation,
             const String& aPartnerRole, bool aLinked, bool aNewToMemory) {
    if (aPartner->inTransaction() || aPartner->isRemoved()) return;
    MemberRef end = findMember(aPartner, anAssociation, aPartnerRole);
    if (end.one != nullptr) {
        if (stateOf(aPartner, *end.one) == MemberState::Stale) return;
        if (holdsPartner(*end.one, anObject) != aLinked) markStale(aPartner, *end.one);
    } else if (end.many != nullptr && stateOf(aPartner, *end.many) == MemberState::Fetched) {
        // An object new to memory is in no member: every partner a member
        // holds is cached, and reachable through it.
        const bool holds = !aNewToMemory && end.many->contains(anObject);
        if (holds != aLinked) markStale(aPartner, *end.many);
    }
}

}  // namespace

LinksBeforeRead::LinksBeforeRead(Instance* anObject) {
    HeldLister lister(myHeld);
    anObject->handle(&lister);
}

const LinksBeforeRead::Held* LinksBeforeRead::find(const OneAssociatedInstance* aMember) const {
    for (const Held& held : myHeld) {
        if (held.member == aMember) return &held;
    }
    return nullptr;
}

void takeStoredLinks(Instance* anObject, const StoredRead& aRead) {
    // Most objects read hold the links the store holds: nothing more than
    // a walk over their members is paid for them, and none for the objects
    // of a class that reports no member.
    Cache& cache = anObject->getClass()->getHome()->getCache();
    if (cache.isMemberless(anObject->getClass())) return;
    std::vector<MovedLink> moved;
    MemberCatchUp catchUp(anObject, aRead, moved);
    anObject->handle(&catchUp);
    if (!catchUp.sawMembers()) cache.noteMemberless(anObject->getClass());
    if (moved.empty()) return;
    Pointer<Instance> held(anObject);
    ObjectHome& home = *anObject->getClass()->getHome();
    const bool newToMemory = aRead.kind == StoredRead::MadeNew;
    for (const MovedLink& link : moved) {
        Instance* now = link.stored != 0 ? cache.get(link.stored) : nullptr;
        const bool heldLooked = isLookedAt(link.held, anObject, aRead);
        const bool nowLooked = isLookedAt(now, anObject, aRead);
        if (!heldLooked && !nowLooked) continue;
        Association* association = home.getAssociation(link.association);
        if (association == nullptr) continue;
        const String& partnerRole = association->getAssociatedRole(link.role);
        // Held while the first end is looked at, which runs handle().
        Pointer<Instance> stored(now);
        if (heldLooked) {
            markEnd(anObject, link.held, link.association, partnerRole, false, newToMemory);
        }
        if (nowLooked) markEnd(anObject, stored, link.association, partnerRole, true, newToMemory);
    }
}

void markPartnerEnd(Instance* anObject, Instance* aPartner, const String& anAssociation,
                    const String& aPartnerRole, bool aLinked) {
    if (aPartner == nullptr || aPartner == anObject) return;
    markEnd(anObject, aPartner, anAssociation, aPartnerRole, aLinked, false);
}

namespace {

// The partners an object's fetched members hold, by association and the
// partners' role.
class PartnerLister : public MemberOnlyHandler<PartnerLister> {
public:
    struct Partner {
        Pointer<Instance> object;
        String association;
        String role;
    };

    PartnerLister(Instance* anObject, std::vector<Partner>& aPartners)
        : myObject(anObject), myPartners(aPartners) {}

    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule) {
        if (aMember->isFetched()) note(anAssociation, aRole, aMember->getInstance());
    }

    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances* aMember) {
        if (!aMember->isFetched()) return;
        aMember->reset();
        while (aMember->next()) note(anAssociation, aRole, aMember->value());
    }

private:
    void note(const String& anAssociation, const String& aRole, Instance* aPartner) {
        if (aPartner == nullptr || aPartner == myObject) return;
        Association* association =
            myObject->getClass()->getHome()->getAssociation(anAssociation);
        if (association == nullptr) return;
        myPartners.push_back(
            Partner{aPartner, anAssociation, association->getAssociatedRole(aRole)});
    }

    Instance* myObject;
    std::vector<Partner>& myPartners;
};

}  // namespace

void markPartnersOfGone(Instance* anObject) {
    Pointer<Instance> held(anObject);
    std::vector<PartnerLister::Partner> partners;
    PartnerLister lister(anObject, partners);
    anObject->handle(&lister);
    for (const PartnerLister::Partner& partner : partners) {
        markEnd(anObject, partner.object, partner.association, partner.role, false, false);
    }
}

}  // namespace Kov
