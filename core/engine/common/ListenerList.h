// ListenerList.h: the listener registrations that Class, Association and
// Instance each keep, and the delivery of one event to them.
//
// A registration list exists only while it holds a listener: the owner keeps
// a null pointer otherwise.  Delivery works on a copy taken when the fire
// operation starts, so a listener may add or remove listeners (itself
// included) while it is called: one removed meanwhile still gets the event
// in progress, one added meanwhile gets the next.  A class or an association
// takes its copy before it lets the instances concerned hear the event
// first, so what their listeners do does not change who hears it next.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_LISTENER_LIST_H
#define KOV_CORE_ENGINE_LISTENER_LIST_H

#include <db/Listener.h>
#include <db/Lists.h>

#include <memory>
#include <vector>

namespace Kov {
namespace ListenerList {

// An owner's registrations: no list while none is registered.
typedef std::unique_ptr<PtrList<Listener>> Registrations;

// Creates the list on first use; a listener already registered is not
// added again.
void add(Registrations& aList, Listener* aListener);
// Drops the listener, and the list when it becomes empty.
void remove(Registrations& aList, Listener* aListener);

// The listeners registered now, in registration order; none without a list.
std::vector<Listener*> snapshot(const Registrations& aList);

// Calls aDeliver(listener) for every listener of a snapshot, in order.
template <class Deliver>
void deliver(const std::vector<Listener*>& aListeners, Deliver aDeliver) {
    for (Listener* listener : aListeners) aDeliver(listener);
}

// Calls aDeliver(listener) for every listener registered when it starts, in
// registration order.
template <class Deliver>
void fire(const Registrations& aList, Deliver aDeliver) {
    deliver(snapshot(aList), aDeliver);
}

}  // namespace ListenerList
}  // namespace Kov

#endif
