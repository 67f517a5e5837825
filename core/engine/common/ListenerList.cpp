// ListenerList.cpp: registering listeners, and the do-nothing defaults of
// the Listener interface.
#include "core/engine/common/ListenerList.h"

namespace Kov {

// These defaults let a listener override only the events it cares about.
void Listener::instanceAdded(const InstanceEvent&) {}
void Listener::instanceChanged(const InstanceEvent&) {}
void Listener::instanceRemoved(const InstanceEvent&) {}
void Listener::associationAdded(const AssociationEvent&) {}
void Listener::associationRemoved(const AssociationEvent&) {}

namespace ListenerList {

// Copying the pointers means later changes to the list do not alter this delivery; a null list
// gives an empty vector.
std::vector<Listener*> snapshot(const Registrations& aList) {
    std::vector<Listener*> listeners;
    if (aList == nullptr) return listeners;
    listeners.reserve(aList->size());
    PtrListIterator<Listener> each(*aList);
    while (each.next()) listeners.push_back(each.value());
    return listeners;
}

void add(Registrations& aList, Listener* aListener) {
    // The contains check means a listener registered twice still hears each event only once.
    if (aList == nullptr) aList = std::make_unique<PtrList<Listener>>();
    if (!aList->contains(aListener)) aList->add(aListener);
}

// Removing a listener that is not registered leaves the list as it is.
void remove(Registrations& aList, Listener* aListener) {
    if (aList == nullptr) return;
    aList->remove(aListener);
    // Resetting the emptied list restores the rule that no list exists while nothing is
    // registered.
    if (aList->size() == 0) aList.reset();
}

}  // namespace ListenerList
}  // namespace Kov
