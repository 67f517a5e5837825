// Links.cpp: listing an object's association members and resolving the
// association behind one of them.
#include "core/engine/objects/Links.h"

#include <db/Association.h>
#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/TypedHandler.h>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/objects/MemberState.h"
#include "core/engine/objects/ObjectHome.h"

#include <utility>

namespace Kov {

namespace {

// Collects each member that the object's handle() reports, as a MemberRef with only the pointer
// for its kind set; the consistency rule a one-member reports is dropped.
class MemberLister : public MemberOnlyHandler<MemberLister> {
public:
    explicit MemberLister(std::vector<MemberRef>& aMembers) : myMembers(aMembers) {}

    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule) {
        myMembers.push_back(MemberRef{anAssociation, aRole, aMember, nullptr});
    }

    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances* aMember) {
        myMembers.push_back(MemberRef{anAssociation, aRole, nullptr, aMember});
    }

private:
    // Refers to the caller's vector, which must outlive the handler; listMembers keeps both on its
    // own frame for the single handle() call.
    std::vector<MemberRef>& myMembers;
};

// Keeps the first member the object reports that aMatches accepts: a
// lookup lists no members (it runs at every link and every lazy fetch).
template <class Matches>
class MemberFinder : public MemberOnlyHandler<MemberFinder<Matches>> {
public:
    explicit MemberFinder(Matches aMatches) : myMatches(aMatches) {}

    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule) {
        // Once a member is found, later reports skip aMatches, so when two members match, the
        // first one reported wins.
        if (!myFound.isFound() && myMatches(anAssociation, aRole, aMember)) {
            myFound = MemberRef{anAssociation, aRole, aMember, nullptr};
        }
    }

    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances* aMember) {
        if (!myFound.isFound() && myMatches(anAssociation, aRole, aMember)) {
            myFound = MemberRef{anAssociation, aRole, nullptr, aMember};
        }
    }

    // Returned by reference so that findFirst can move the strings out rather than copy them.
    MemberRef& found() { return myFound; }

private:
    Matches myMatches;
    // Default-constructed, both pointers are null and isFound() is false, which is what findFirst
    // returns when nothing matches.
    MemberRef myFound;
};

// Runs a MemberFinder over anObject's handle(); aMatches gets the association, the role and the
// member's address as const void*, so one predicate serves both kinds of member.
template <class Matches>
MemberRef findFirst(Instance* anObject, Matches aMatches) {
    MemberFinder<Matches> finder(aMatches);
    anObject->handle(&finder);
    return std::move(finder.found());
}

}  // namespace

std::vector<MemberRef> listMembers(Instance* anObject) {
    std::vector<MemberRef> members;
    MemberLister lister(members);
    anObject->handle(&lister);
    return members;
}

MemberRef findMember(Instance* anObject, const void* aMember) {
    // Compares addresses only: a pointer that is not one of this object's members (another
    // object's member, say) yields a MemberRef that is not found.
    return findFirst(anObject, [aMember](const String&, const String&, const void* aReported) {
        return aReported == aMember;
    });
}

MemberRef findMember(Instance* anObject, const String& anAssociation, const String& aRole) {
    // Capturing by reference is fine: the lambda is used only during the handle() call inside
    // findFirst, while the arguments are alive.
    return findFirst(anObject, [&](const String& aReportedAssociation, const String& aReportedRole,
                                   const void*) {
        return aReportedAssociation == anAssociation && aReportedRole == aRole;
    });
}

bool resolveLink(Instance* anOwner, const void* aMember, const char* aContext, Link& aLink) {
    MemberRef member = findMember(anOwner, aMember);
    if (!member.isFound()) {
        raiseError("LINKERR", aContext,
                   "The member given is not one that an object of class " +
                       anOwner->getClass()->getName() + " reports in its handle");
        return false;
    }
    // The address matched a reported member; the remaining checks are shared with callers that
    // already hold a MemberRef, such as one taken from listMembers.
    return resolveLink(anOwner, member, aContext, aLink);
}

bool resolveLink(Instance* anOwner, const MemberRef& aMember, const char* aContext,
                 Link& aLink) {
    Class* ownerClass = anOwner->getClass();
    // The association is looked up by name in the register of the owner's model, reached through
    // the class's home.
    Association* association = ownerClass->getHome()->getAssociation(aMember.association);
    if (association == nullptr) {
        raiseError("LINKERR", aContext,
                   "Class " + ownerClass->getName() + " reports a member of association " +
                       aMember.association + ", which the model does not know");
        return false;
    }
    // The reported role must be one of the association's two ends: with ends "owner" and "items",
    // a member reported as "item" fails here.
    if (aMember.role != association->getOneRole() && aMember.role != association->getOtherRole()) {
        raiseError("LINKERR", aContext,
                   "Class " + ownerClass->getName() + " reports a member of association " +
                       aMember.association + " under role " + aMember.role +
                       ", which the association does not have");
        return false;
    }
    // The checks run in order (unknown association, foreign role, one end only), and each returns
    // early, so aLink is left untouched on any failure.
    if (!association->isComplete()) {
        raiseError("LINKERR", aContext,
                   "Association " + aMember.association +
                       " has only one end: no class declares the partner of role " +
                       aMember.role);
        return false;
    }
    // aLink is written only after every check has passed.
    aLink.member = aMember;
    aLink.association = association;
    // The partner role is the end opposite the member's own; partnerClass is the class declared
    // for that end, which acceptPartner tests partners against.
    aLink.partnerRole = association->getAssociatedRole(aMember.role);
    aLink.partnerClass = association->getClassFor(aLink.partnerRole);
    return true;
}

bool acceptPartner(const Link& aLink, Instance* aPartner, const char* aContext) {
    if (aPartner == nullptr) {
        raiseError("LINKERR", aContext,
                   "No partner given for association " + aLink.member.association);
        return false;
    }
    // The class test comes before the id test, so a partner of the wrong class is reported for its
    // class even when it also has no id.
    if (!aPartner->getClass()->isA(aLink.partnerClass)) {
        raiseError("LINKERR", aContext,
                   "An object of class " + aPartner->getClass()->getName() +
                       " cannot be linked under role " + aLink.partnerRole +
                       " of association " + aLink.member.association + ", which takes class " +
                       aLink.partnerClass->getName());
        return false;
    }
    return requireObjectID(aPartner, aContext);
}

bool requireObjectID(Instance* anObject, const char* aContext) {
    // An id of 0 means the object has none; holdsPartner and holdsDetachedPartner read 0 the same
    // way.
    if (anObject->getObjectID() != 0) return true;
    raiseError("LINKERR", aContext,
               "An object of class " + anObject->getClass()->getName() +
                   " that has no object id (it was never added, or its insert was rolled back) "
                   "can not be linked");
    return false;
}

bool requireNotRemoved(Instance* anObject, const char* aContext) {
    if (!anObject->isRemoved()) return true;
    raiseError("LINKERR", aContext,
               "The object " + String(anObject->getObjectID()) + " of class " +
                   anObject->getClass()->getName() +
                   " has been removed (by this program, or by another one, as a refresh "
                   "found): it can not be linked");
    return false;
}

bool holdsPartner(OneAssociatedInstance& aMember, Instance* aPartner) {
    // Fetched: the object itself is compared. Unfetched: ids are compared, and 0 never matches, so
    // a member naming no partner holds nobody, even a partner whose own id is 0.
    if (aMember.isFetched()) return aMember.getInstance() == aPartner;
    return aMember.getObjectID() != 0 && aMember.getObjectID() == aPartner->getObjectID();
}

bool keepsPartners(const ManyAssociatedInstances& aMember) {
    return aMember.isFetched();
}

void changeLinkEnd(Instance* anObject, const String& anAssociation, const String& aRole,
                   Instance* aPartner, bool anAdd) {
    // The far end is found by association and role, since the caller holds only the near end's
    // member.
    MemberRef end = findMember(anObject, anAssociation, aRole);
    if (end.one != nullptr) {
        // Adding always sets the member. Removing B clears it only when it holds B or is stale: a
        // fetched member holding C keeps C.
        if (anAdd || holdsPartner(*end.one, aPartner) ||
            stateOf(anObject, *end.one) == MemberState::Stale) {
            end.one->setInstance(anAdd ? aPartner : nullptr);
            // markFetched also takes the member out of the stale table, so a stale member that let
            // go does not ask the store again.
            markFetched(anObject, *end.one);
        }
    } else if (end.many != nullptr && keepsPartners(*end.many)) {
        if (anAdd) {
            end.many->add(aPartner);
        } else {
            end.many->remove(aPartner);
        }
    }
}

}  // namespace Kov
