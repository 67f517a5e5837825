// PointerSet.h: the set of a cache's registered pointers.
//
// Pointers register and unregister all the time: every engine operation, a
// queued action and every application Pointer holds its object through
// one, so a bulk insert or a load registers at least one per object.  A
// node-based set allocates and frees a node for each; this one keeps the
// pointers in one open-addressed array (an OpenTable: a removal moves the
// pointers after it back, so no removed pointer lingers), so registering
// costs no allocation except when the array grows.  An application that
// holds each object it loads in a pointer registers as many pointers as
// the cache holds objects, so the array may be as full as the cache's
// table: seven eighths; and it halves when below three eighths full.
// Order is not kept.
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

    OpenTable<PointerBase*, Slot, 7> myTable;
};

}  // namespace Kov

#endif
