// Actions.cpp: what each queued change does at commit, at rollback and
// after a successful commit.
#include "core/engine/transactions/Actions.h"

#include <db/Association.h>
#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/DBDriver.h>
#include <db/Instance.h>

#include "core/engine/objects/Links.h"

namespace Kov {

void RevertContext::reload(Instance* anInstance, const LinksBeforeRead& aBefore) const {
    if (myDriver == nullptr || myInserted.count(anInstance) != 0) return;
    if (!myDriver->refresh(anInstance)) {
        if (myDriver->getStatus() == DBDriver::StatusGone) {
            anInstance->setRemoved(true);
            markPartnersOfGone(anInstance);
            return;
        }
        // Anything but a changed object read is a read that failed.
        if (myDriver->getStatus() != DBDriver::StatusChanged) return;
    }
    StoredRead read;
    read.before = &aBefore;
    takeStoredLinks(anInstance, read);
}

Action::~Action() {}

ObjectAction::ObjectAction(int aKind, Instance* anInstance)
    : Action(aKind, ObjectType), myInstance(anInstance) {
    claim();
}

bool ObjectAction::execute(DBDriver* aDriver) {
    switch (getKind()) {
        case Add:
            return aDriver->add(myInstance);
        case Change:
            myInstance->nextVersion();
            return aDriver->update(myInstance);
        default:
            myInstance->nextVersion();
            return aDriver->remove(myInstance);
    }
}

void ObjectAction::unstep() {
    if (getKind() != Add) myInstance->previousVersion();
}

void ObjectAction::revert(const RevertContext& aContext) {
    switch (getKind()) {
        case Add:
            myInstance->setRemoved(true);
            break;
        case Change:
            aContext.reload(myInstance, LinksBeforeRead(myInstance));
            break;
        default:
            myInstance->setRemoved(false);
            aContext.reload(myInstance, LinksBeforeRead(myInstance));
            break;
    }
}

void ObjectAction::notify() {
    Class* instanceClass = myInstance->getClass();
    switch (getKind()) {
        case Add:
            instanceClass->fireInstanceAdded(myInstance);
            break;
        case Change:
            instanceClass->fireInstanceChanged(myInstance);
            break;
        default:
            instanceClass->fireInstanceRemoved(myInstance);
            break;
    }
}

void ObjectAction::release() { myInstance->setInTransaction(false); }

void ObjectAction::claim() { myInstance->setInTransaction(true); }

AssociationAction::AssociationAction(int aKind, Instance* aOne, const String& aOneRole,
                                     Instance* anOther, const String& anOtherRole,
                                     Association* anAssociation)
    : Action(aKind, LinkType), myOne(aOne), myOneRole(aOneRole), myOther(anOther),
      myOtherRole(anOtherRole), myAssociation(anAssociation), myWritten(false),
      mySteppedOne(false), mySteppedOther(false) {
    claim();
}

bool AssociationAction::isSameLink(const AssociationAction& anOther) const {
    if (anOther.myAssociation != myAssociation) return false;
    Instance* one = anOther.myOne;
    Instance* other = anOther.myOther;
    return (one == myOne && other == myOther) || (one == myOther && other == myOne);
}

bool AssociationAction::execute(DBDriver* aDriver) {
    // Every version step of the link is taken here, none by the driver, so
    // that a rollback takes every one back (unstep).  A link kept in the one
    // instance's record changes that record, whose version the optimistic
    // stores compare; a record written by its own action in this commit has
    // been stepped already.  A link of a one-to-one association is kept in
    // the other instance's record too (the stores write its partner column,
    // DBDriver.h), whatever else the commit writes of it, unless the commit
    // removes that record.
    const bool inOne = myAssociation->getPluralityFor(myOneRole) == Association::One;
    mySteppedOne = inOne && !myWritten;
    mySteppedOther = inOne && myAssociation->getPluralityFor(myOtherRole) == Association::One &&
                     !myOther->isRemoved();
    if (mySteppedOne) myOne->nextVersion();
    if (mySteppedOther) myOther->nextVersion();
    if (getKind() == Add) {
        return aDriver->add(myOne, myOneRole, myOther, myOtherRole, myAssociation, myWritten);
    }
    return aDriver->remove(myOne, myOneRole, myOther, myOtherRole, myAssociation, myWritten);
}

void AssociationAction::unstep() {
    if (mySteppedOne) myOne->previousVersion();
    if (mySteppedOther) myOther->previousVersion();
    mySteppedOne = false;
    mySteppedOther = false;
}

namespace {

// Takes back, in memory, what a failed link action did to anObject's member
// of aRole: a one-member forgets its partner (the object is read again from
// the store right after, which names the stored partner), a fetched
// many-member, stale or not, gets the partner back or loses it.
void undoLinkEnd(Instance* anObject, const String& anAssociation, const String& aRole,
                 Instance* aPartner, bool aWasAdd) {
    MemberRef end = findMember(anObject, anAssociation, aRole);
    if (end.one != nullptr) {
        if (end.one->isFetched()) end.one->setFetched(false);
    } else if (end.many != nullptr && end.many->isFetched()) {
        if (aWasAdd) {
            end.many->remove(aPartner);
        } else if (!end.many->contains(aPartner)) {
            end.many->add(aPartner);
        }
    }
}

}  // namespace

void AssociationAction::revert(const RevertContext& aContext) {
    // The members first: a store fills the partner id of a one-member only
    // while it is not fetched.
    const String& name = myAssociation->getName();
    bool wasAdd = getKind() == Add;
    LinksBeforeRead oneBefore(myOne);
    LinksBeforeRead otherBefore(myOther);
    undoLinkEnd(myOne, name, myOneRole, myOther, wasAdd);
    undoLinkEnd(myOther, name, myOtherRole, myOne, wasAdd);
    aContext.reload(myOne, oneBefore);
    aContext.reload(myOther, otherBefore);
}

void AssociationAction::notify() {
    if (getKind() == Add) {
        myAssociation->fireAssociationAdded(myOne, myOther);
    } else {
        myAssociation->fireAssociationRemoved(myOne, myOther);
    }
}

void AssociationAction::release() {
    myOne->setInTransaction(false);
    myOther->setInTransaction(false);
}

// Both objects: each one's member holds the link the transaction made or
// took back, which the store gets only at the commit, and an object in the
// transaction is not read again over it (StoredLinks.h, and the drivers'
// selections).
void AssociationAction::claim() {
    myOne->setInTransaction(true);
    myOther->setInTransaction(true);
}

}  // namespace Kov
