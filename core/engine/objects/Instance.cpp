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
#include "core/foundation/SmallBlocks.h"

namespace Kov {

Instance::Instance(Class* aClass)
    : myClass(aClass), myObjectID(0), myVersion(0), myRemoved(false), myVisited(false),
      myInTransaction(false), myHasListeners(false) {}

Instance::~Instance() {
    if (myHasListeners) InstanceListeners::forget(this);
}

// Every loaded or inserted object is one block: from malloc, each costs a
// call and, in a new process, the first touch of every 4 KiB page of a
// growing heap costs a page fault.  The pools put them in chunks that reach
// huge pages (SmallBlocks.h).  A derived class with an operator new of its
// own may still reach the operator delete here, so the release checks
// where the block came from.
void* Instance::operator new(std::size_t aBytes) {
    return SmallBlocks::allocate(SmallBlocks::Family::Objects, aBytes);
}

void Instance::operator delete(void* aBlock, std::size_t aBytes) noexcept {
    SmallBlocks::releaseAny(SmallBlocks::Family::Objects, aBlock, aBytes);
}

void* Instance::operator new(std::size_t aBytes, const std::nothrow_t& aNoThrow) noexcept {
    return ::operator new(aBytes, aNoThrow);
}

void Instance::operator delete(void* aBlock, const std::nothrow_t&) noexcept {
    ::operator delete(aBlock);
}

void* Instance::operator new(std::size_t aBytes, std::align_val_t anAlignment) {
    return ::operator new(aBytes, anAlignment);
}

void Instance::operator delete(void* aBlock, std::align_val_t anAlignment) noexcept {
    ::operator delete(aBlock, anAlignment);
}

void* Instance::operator new(std::size_t aBytes, std::align_val_t anAlignment,
                             const std::nothrow_t& aNoThrow) noexcept {
    return ::operator new(aBytes, anAlignment, aNoThrow);
}

void Instance::operator delete(void* aBlock, std::align_val_t anAlignment, const std::nothrow_t&) noexcept {
    ::operator delete(aBlock, anAlignment);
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
