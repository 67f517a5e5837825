// Instance.cpp: what every persistent object carries (class, object id,
// version, flags, listeners) and the operations that hand the object to its
// model: add, change, remove's final step, refresh and lock.  The link
// operations are in InstanceLinks.cpp and InstanceFetch.cpp.
#include <db/Instance.h>

#include <db/Class.h>
#include <db/Handler.h>
#include <db/Model.h>

#include "core/engine/ListenerList.h"

namespace Kov {

Instance::Instance(Class* aClass)
    : myClass(aClass), myObjectID(0), myVersion(0), myRemoved(false), myVisited(false),
      myInTransaction(false), myListeners(nullptr) {}

Instance::~Instance() {
    delete myListeners;
}

namespace {

// The names of the two attributes every object reports.  handle() runs for
// every object made, stored, read and collected, and a String made per call
// is a good part of a walk's cost; these are made once per thread instead.
// Per thread, because a String's sharer count is not atomic: a handler that
// copies a name shares the buffer, and only one thread may ever do that.
struct OwnNames {
    OwnNames() : objectID("KovObjectID"), version("KovVersion") {}
    ~OwnNames();

    const String objectID;
    const String version;
};

// Set when the thread's names are gone (the thread is ending); an object
// handled after that, from some other thread-exit code, makes its names
// per call again.
thread_local bool ownNamesGone = false;

OwnNames::~OwnNames() { ownNamesGone = true; }

}  // namespace

void Instance::handle(Handler* aHandler) {
    if (ownNamesGone) {
        aHandler->handleULong("KovObjectID", myObjectID);
        aHandler->handleULong("KovVersion", myVersion);
        return;
    }
    static thread_local const OwnNames names;
    aHandler->handleULong(names.objectID, myObjectID);
    aHandler->handleULong(names.version, myVersion);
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

void Instance::addListener(Listener* aListener) {
    ListenerList::add(myListeners, aListener);
}

void Instance::removeListener(Listener* aListener) {
    ListenerList::remove(myListeners, aListener);
}

void Instance::fireInstanceChanged() {
    ListenerList::fire(myListeners, [&](Listener* aListener) {
        aListener->instanceChanged(InstanceEvent(myClass, this));
    });
}

void Instance::fireInstanceRemoved() {
    ListenerList::fire(myListeners, [&](Listener* aListener) {
        aListener->instanceRemoved(InstanceEvent(myClass, this));
    });
    // Every registration on a removed object ends here.
    delete myListeners;
    myListeners = nullptr;
}

void Instance::fireAssociationAdded(Association* anAssociation, Instance* aPartner) {
    ListenerList::fire(myListeners, [&](Listener* aListener) {
        aListener->associationAdded(AssociationEvent(this, aPartner, anAssociation));
    });
}

void Instance::fireAssociationRemoved(Association* anAssociation, Instance* aPartner) {
    ListenerList::fire(myListeners, [&](Listener* aListener) {
        aListener->associationRemoved(AssociationEvent(this, aPartner, anAssociation));
    });
}

}  // namespace Kov
