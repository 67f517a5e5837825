// Instance.cpp: what every persistent object carries (class, object id,
// version, flags; its listeners are kept aside) and the operations that
// hand the object to its model: add, change, remove's final step, refresh
// and lock.  The link
// operations are in InstanceLinks.cpp and InstanceFetch.cpp.
//
// The objects folder (core/engine/objects/) owns persistent objects in
// memory: Instance, links and their fetching, registered pointers, the
// association members, the object cache and its collection, new objects,
// the events of classes and associations, and the engine's handlers over an
// object's values.  It includes schema/ (an object's class, associations,
// the model's register) and common/ (errors, listener lists); query/,
// transactions/ and model/ include it.
#include <db/Instance.h>

#include <db/Class.h>
#include <db/Handler.h>
#include <db/Model.h>

#include "core/engine/common/ListenerList.h"
#include "core/engine/objects/InstanceListeners.h"

namespace Kov {

Instance::Instance(Class* aClass)
    : myClass(aClass), myObjectID(0), myVersion(0), myRemoved(false), myVisited(false),
      myInTransaction(false), myHasListeners(false) {}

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
    myClass->getModel()->add(this);
}

void Instance::change() {
    myClass->getModel()->update(this);
}

void Instance::refresh() {
    myClass->getModel()->refresh(this);
}

void Instance::lock() {
    myClass->getModel()->lock(this);
}

bool Instance::inSameModel(Instance* anOther) const {
    return myClass->getModel() == anOther->myClass->getModel();
}

void Instance::addPointer(PointerBase* aPointer) const {
    myClass->getModel()->addPointer(aPointer);
}

void Instance::removePointer(PointerBase* aPointer) const {
    myClass->getModel()->removePointer(aPointer);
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
