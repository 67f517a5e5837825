// StoredLinks.cpp: an object read again from the store takes the store's
// links, and the partners at the other ends of the links that moved follow.
#include "core/engine/objects/StoredLinks.h"

#include <db/Association.h>
#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/Pointer.h>
#include <db/TypedHandler.h>

#include "core/engine/objects/Cache.h"
#include "core/engine/objects/Links.h"
#include "core/engine/objects/ObjectHome.h"

#include <deque>
#include <unordered_set>
#include <vector>

namespace Kov {

namespace {

// A one-member whose stored partner is another than the one it held.
struct MovedLink {
    String association;
    String role;
    // The partner it held (null: none), kept through the reads that follow.
    Pointer<Instance> held;
    // The partner's id the store names (0: none).
    unsigned long stored;
};

// Steps 1 and 2 over one object's members; the one-links that moved are
// noted for step 3.
class MemberCatchUp : public MemberOnlyHandler<MemberCatchUp> {
public:
    explicit MemberCatchUp(std::vector<MovedLink>& aMoved) : myMoved(aMoved) {}

    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule) {
        if (!aMember->isFetched()) return;
        Instance* held = aMember->getInstance();
        const unsigned long stored = aMember->getObjectID();
        if ((held == nullptr ? 0 : held->getObjectID()) == stored) return;
        myMoved.push_back(MovedLink{anAssociation, aRole, held, stored});
        // Unfetching drops the partner and the id: the stored id is given
        // back, for the partner to be loaded when it is asked for.
        aMember->setFetched(false);
        aMember->setObjectID(stored);
    }

    void onManyAssociated(const String&, const String&, ManyAssociatedInstances* aMember) {
        if (aMember->isFetched()) aMember->setStale();
    }

private:
    std::vector<MovedLink>& myMoved;
};

// Steps 1 and 2 for an object just read.
void catchUpMembers(Instance* anObject, std::vector<MovedLink>& aMoved) {
    if (anObject->inTransaction()) return;
    MemberCatchUp handler(aMoved);
    anObject->handle(&handler);
}

// Step 3: the objects read again so far, and those still to read.
class CatchUp {
public:
    explicit CatchUp(ObjectHome& aHome) : myHome(aHome) {}

    // Step 3 for the links of anObject that moved.
    void partners(Instance* anObject, const std::vector<MovedLink>& aMoved) {
        mySeen.insert(anObject);
        for (const MovedLink& link : aMoved) {
            Association* association = myHome.getAssociation(link.association);
            if (association == nullptr) continue;
            const String& partnerRole = association->getAssociatedRole(link.role);
            if (link.held != nullptr) {
                partnerEnd(anObject, link.held, *association, partnerRole, false);
            }
            if (link.stored == 0) continue;
            if (Instance* now = myHome.getCache().get(link.stored)) {
                partnerEnd(anObject, now, *association, partnerRole, true);
            }
        }
    }

    // aPartner's end of the link with anObject, which the store holds
    // (aLinked) or no longer holds.
    void partnerEnd(Instance* anObject, Instance* aPartner, const Association& anAssociation,
                    const String& aPartnerRole, bool aLinked) {
        if (aPartner == anObject || aPartner->inTransaction() || aPartner->isRemoved()) return;
        MemberRef end = findMember(aPartner, anAssociation.getName(), aPartnerRole);
        if (end.one != nullptr) {
            // Whom it names instead is only known to the store.
            if (holdsPartner(*end.one, anObject) != aLinked && mySeen.insert(aPartner).second) {
                myToRead.emplace_back(aPartner);
            }
        } else if (end.many != nullptr && end.many->isFetched() &&
                   end.many->contains(anObject) != aLinked) {
            end.many->setStale();
        }
    }

    // Reads the noted partners again, each with the steps above.
    void readNoted() {
        while (!myToRead.empty()) {
            Pointer<Instance> next = myToRead.front();
            myToRead.pop_front();
            if (next->inTransaction() || next->isRemoved()) continue;
            if (!myHome.readAgain(next)) continue;
            std::vector<MovedLink> moved;
            catchUpMembers(next, moved);
            partners(next, moved);
        }
    }

private:
    ObjectHome& myHome;
    std::unordered_set<Instance*> mySeen;
    std::deque<Pointer<Instance>> myToRead;
};

}  // namespace

void takeStoredLinks(Instance* anObject) {
    // Most objects read again hold the links the store holds: nothing more
    // than a walk over their members is paid for them.
    std::vector<MovedLink> moved;
    catchUpMembers(anObject, moved);
    if (moved.empty()) return;
    Pointer<Instance> held(anObject);
    CatchUp catchUp(*anObject->getClass()->getHome());
    catchUp.partners(anObject, moved);
    catchUp.readNoted();
}

void takeStoredLink(Instance* anObject, Instance* aPartner, const Association& anAssociation,
                    const String& aPartnerRole, bool aLinked) {
    Pointer<Instance> held(anObject);
    CatchUp catchUp(*anObject->getClass()->getHome());
    catchUp.partnerEnd(anObject, aPartner, anAssociation, aPartnerRole, aLinked);
    catchUp.readNoted();
}

}  // namespace Kov
