// Instance.cpp: what every persistent object carries (class, object id,
// version, flags; its listeners are kept aside) and the operations that
// hand the object to its model through its class's home (ObjectHome.h):
// add, change, refresh, lock and the lazy fetch of a member.  The link
// operations are in InstanceLinks.cpp.
//
// The objects folder (core/engine/objects/) owns persistent objects in
// memory: Instance, links, registered pointers, the association members,
// the object cache and its collection, new objects, the events of classes
// and associations, the engine's handlers over an object's values, and
// the interface through which all of them reach their model (ObjectHome).
// It includes schema/ (an object's class, associations) and common/
// (errors, listener lists); query/, transactions/ and model/ include it.
#include <db/Instance.h>

#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/Handler.h>
#include <db/Pointer.h>

#include "core/engine/common/ListenerList.h"
#include "core/engine/objects/Cache.h"
#include "core/engine/objects/InstanceListeners.h"
#include "core/engine/objects/Links.h"
#include "core/engine/objects/MemberState.h"
#include "core/engine/objects/ObjectHome.h"

namespace Kov {

Instance::Instance(Class* aClass)
    : myClass(aClass), myObjectID(0), myVersion(0), myRemoved(false), myVisited(false),
      myInTransaction(false), myHasListeners(false), myTransactionEntry(0) {}

Instance::~Instance() {
    if (myHasListeners) InstanceListeners::forget(this);
}

// The literals go through Handler's text operations, which make no String
// per call.
void Instance::handle(Handler* aHandler) {
    aHandler->handleULong("KovObjectID", myObjectID);
    aHandler->handleULong("KovVersion", myVersion);
}

void Instance::add() {
    myClass->getHome()->add(this);
}

void Instance::change() {
    myClass->getHome()->change(this);
}

void Instance::refresh() {
    myClass->getHome()->refresh(this);
}

void Instance::lock() {
    myClass->getHome()->lock(this);
}

bool Instance::inSameModel(Instance* anOther) const {
    return myClass->getModel() == anOther->myClass->getModel();
}

void Instance::addPointer(PointerBase* aPointer) const {
    myClass->getHome()->getCache().addPointer(aPointer);
}

void Instance::removePointer(PointerBase* aPointer) const {
    myClass->getHome()->getCache().removePointer(aPointer);
}

// The member's link is resolved here; reading the store is the query
// folder's, reached through the home.  A stale member of an object in the
// running transaction holds the transaction's links, which the store lacks
// until the commit: it counts as fetched until then.  A one-member holding
// a partner that left its object id (a rolled-back insert) loads the
// partner its id names.
void Instance::get(OneAssociatedInstance& aMember, bool aForce) {
    if (!aForce && aMember.isFetched() && !holdsDetachedPartner(aMember) &&
        (myInTransaction || stateOf(this, aMember) != MemberState::Stale)) {
        return;
    }
    Pointer<Instance> self(this);
    Link link;
    if (!resolveLink(this, &aMember, "Instance::get", link)) return;
    myClass->getHome()->fetchPartner(this, aMember, link);
}

void Instance::get(ManyAssociatedInstances& aMember, bool aForce) {
    if (!aForce && aMember.isFetched() &&
        (myInTransaction || stateOf(this, aMember) != MemberState::Stale)) {
        return;
    }
    Pointer<Instance> self(this);
    Link link;
    if (!resolveLink(this, &aMember, "Instance::get", link)) return;
    myClass->getHome()->fetchPartners(this, aMember, link);
}

namespace {

// Calls aDeliver(listener) for the listeners registered on anInstance when
// it starts; the flag spares every object without one a look in the table.
template <class Deliver>
void fireOn(const Instance* anInstance, bool aHasListeners, Deliver aDeliver) {
    if (aHasListeners) ListenerList::deliver(InstanceListeners::snapshot(anInstance), aDeliver);
}

}  // namespace

// The registrations are kept aside (InstanceListeners.h).
void Instance::addListener(Listener* aListener) {
    InstanceListeners::add(this, aListener);
    myHasListeners = true;
}

void Instance::removeListener(Listener* aListener) {
    if (myHasListeners) myHasListeners = InstanceListeners::remove(this, aListener);
}

void Instance::fireInstanceChanged() {
    fireOn(this, myHasListeners, [&](Listener* aListener) {
        aListener->instanceChanged(InstanceEvent(myClass, this));
    });
}

void Instance::fireInstanceRemoved() {
    fireOn(this, myHasListeners, [&](Listener* aListener) {
        aListener->instanceRemoved(InstanceEvent(myClass, this));
    });
    // Every registration on a removed object ends here.
    if (myHasListeners) InstanceListeners::forget(this);
    myHasListeners = false;
}

void Instance::fireAssociationAdded(Association* anAssociation, Instance* aPartner) {
    fireOn(this, myHasListeners, [&](Listener* aListener) {
        aListener->associationAdded(AssociationEvent(this, aPartner, anAssociation));
    });
}

void Instance::fireAssociationRemoved(Association* anAssociation, Instance* aPartner) {
    fireOn(this, myHasListeners, [&](Listener* aListener) {
        aListener->associationRemoved(AssociationEvent(this, aPartner, anAssociation));
    });
}

}  // namespace Kov
