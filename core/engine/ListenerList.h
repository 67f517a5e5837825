// ListenerList.h: the listener registrations that Class, Association and
// Instance each keep, and the delivery of one event to them.
//
// A registration list exists only while it holds a listener: the owner keeps
// a null pointer otherwise.  Delivery works on a copy taken first, so a
// listener may add or remove listeners (itself included) while it is
// called: one removed meanwhile still gets the event in progress, one added
// meanwhile gets the next.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_LISTENER_LIST_H
#define KOV_CORE_ENGINE_LISTENER_LIST_H

#include <db/Listener.h>
#include <db/Lists.h>

namespace Kov {
namespace ListenerList {

// Creates the list on first use; a listener already registered is not
// added again.
void add(PtrList<Listener>*& aList, Listener* aListener);
// Drops the listener, and the list when it becomes empty.
void remove(PtrList<Listener>*& aList, Listener* aListener);

// Calls aDeliver(listener) for every listener registered when it starts, in
// registration order.
template <class Deliver>
void fire(const PtrList<Listener>* aList, Deliver aDeliver) {
    if (aList == nullptr) return;
    PtrList<Listener> copy(*aList);
    PtrListIterator<Listener> listeners(copy);
    while (listeners.next()) aDeliver(listeners.value());
}

}  // namespace ListenerList
}  // namespace Kov

#endif
