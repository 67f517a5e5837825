// PointerSet.h: the set of a cache's registered pointers.
//
// Pointers register and unregister all the time: every engine operation, a
// queued action and every application Pointer holds its object through
// one, so a bulk insert or a load registers at least one per object.  A
// node-based set allocates and frees a node for each; this one keeps the
// pointers in one open-addressed array (an OpenTable: a removal moves the
// pointers after it back, so no removed pointer lingers), so registering
// costs no allocation except when the array grows.  The array is at most
// half full, and halves when below three sixteenths full.  Unlike object
// ids, addresses do not follow each other evenly: pointers in objects of
// several sizes, in vectors and on the stack form runs of taken slots, and
// an insertion or removal walks to the end of its run.  Fuller (seven
// eighths, as the cache's table) the runs grew long enough that
// registering and unregistering cost a sixth of a bulk insert or a load,
// and a pointer on the stack whose slot fell in a long run paid that run
// on every use.  Order is not kept.
//
// Internal to the engine; only Cache uses it.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_POINTER_SET_H
#define KOV_CORE_ENGINE_POINTER_SET_H

#include "core/engine/objects/OpenTable.h"

#include <cstddef>
#include <vector>

namespace Kov {

class PointerBase;

class PointerSet {
public:
    PointerSet() = default;
    PointerSet(const PointerSet&) = delete;
    PointerSet& operator=(const PointerSet&) = delete;

    // False when aPointer was there already.
    bool insert(PointerBase* aPointer);
    // False when aPointer was not there.
    bool erase(PointerBase* aPointer);
    bool contains(PointerBase* aPointer) const;
    std::size_t size() const { return myTable.size(); }
    bool empty() const { return myTable.empty(); }
    // The pointers, in no particular order.
    std::vector<PointerBase*> elements() const;

private:
    // A registered pointer; free while null.
    struct Slot {
        Slot() = default;
        explicit Slot(PointerBase* aPointer) : pointer(aPointer) {}
        bool isFree() const { return pointer == nullptr; }
        PointerBase* key() const { return pointer; }

        PointerBase* pointer = nullptr;
    };

    OpenTable<PointerBase*, Slot, 4> myTable;
};

}  // namespace Kov

#endif
