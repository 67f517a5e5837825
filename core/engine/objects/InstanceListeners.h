// InstanceListeners.h: the listeners registered on single objects, kept
// beside the objects instead of in them.
//
// Few objects ever have a listener of their own, but a pointer to a list
// in every object cost each of them 8 bytes: 0.8 MB for a load of 100,000.
// An object now has only a flag saying that it has an entry here; the
// entries of every model share one table.
//
// Thread-safety: every function may be called from any thread (models on
// different threads share the table); an object's own entry is used on
// the thread that owns its model.
#ifndef KOV_CORE_ENGINE_INSTANCE_LISTENERS_H
#define KOV_CORE_ENGINE_INSTANCE_LISTENERS_H

#include <vector>

namespace Kov {

class Instance;
class Listener;

namespace InstanceListeners {

// Registers aListener on anInstance; one already registered is not added
// again.
void add(const Instance* anInstance, Listener* aListener);
// Drops the registration; whether anInstance still has a listener.
bool remove(const Instance* anInstance, Listener* aListener);
// The listeners registered on anInstance now, in registration order.
std::vector<Listener*> snapshot(const Instance* anInstance);
// Drops every registration on anInstance (removed or deleted).
void forget(const Instance* anInstance);

}  // namespace InstanceListeners
}  // namespace Kov

#endif
