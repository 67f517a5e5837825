// Events.cpp: how a class or an association tells of a committed change.
// The instances concerned hear it first, then the listeners registered on
// the class or association when the event started (ListenerList.h says why
// the registrations are taken first).
#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/Listener.h>

#include <vector>

#include "core/engine/common/ListenerList.h"

namespace Kov {

void Class::fireInstanceAdded(Instance* anInstance) {
    ListenerList::fire(myListeners, [&](Listener* aListener) {
        aListener->instanceAdded(InstanceEvent(this, anInstance));
    });
}

void Class::fireInstanceChanged(Instance* anInstance) {
    std::vector<Listener*> listeners = ListenerList::snapshot(myListeners);
    anInstance->fireInstanceChanged();
    ListenerList::deliver(listeners, [&](Listener* aListener) {
        aListener->instanceChanged(InstanceEvent(this, anInstance));
    });
}

void Class::fireInstanceRemoved(Instance* anInstance) {
    std::vector<Listener*> listeners = ListenerList::snapshot(myListeners);
    anInstance->fireInstanceRemoved();
    ListenerList::deliver(listeners, [&](Listener* aListener) {
        aListener->instanceRemoved(InstanceEvent(this, anInstance));
    });
}

namespace {

// One link event: both instances hear it first, then the association's
// listeners registered when it started.
void fireLinkEvent(Association* anAssociation,
                   const ListenerList::Registrations& someListeners, Instance* aOne,
                   Instance* anOther,
                   void (Instance::*anInstanceFire)(Association*, Instance*),
                   void (Listener::*aHook)(const AssociationEvent&)) {
    std::vector<Listener*> listeners = ListenerList::snapshot(someListeners);
    (aOne->*anInstanceFire)(anAssociation, anOther);
    (anOther->*anInstanceFire)(anAssociation, aOne);
    ListenerList::deliver(listeners, [&](Listener* aListener) {
        (aListener->*aHook)(AssociationEvent(aOne, anOther, anAssociation));
    });
}

}  // namespace

void Association::fireAssociationAdded(Instance* aOne, Instance* anOther) {
    fireLinkEvent(this, myListeners, aOne, anOther, &Instance::fireAssociationAdded,
                  &Listener::associationAdded);
}

void Association::fireAssociationRemoved(Instance* aOne, Instance* anOther) {
    fireLinkEvent(this, myListeners, aOne, anOther, &Instance::fireAssociationRemoved,
                  &Listener::associationRemoved);
}

}  // namespace Kov
