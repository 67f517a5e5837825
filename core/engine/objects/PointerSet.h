// PointerSet.h: the set of a cache's registered pointers.
//
// Pointers register and unregister all the time: every engine operation, a
// queued action and every application Pointer holds its object through
// one, so a bulk insert or a load registers at least one per object.  A
// node-based set allocates and frees a node for each; this one keeps the
// pointers in one open-addressed array (linear probing, power-of-two size,
// at most three quarters used), so registering costs no allocation except
// when the array grows.  Order is not kept.
//
// Internal to the engine; only Cache uses it.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_POINTER_SET_H
#define KOV_CORE_ENGINE_POINTER_SET_H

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
    std::size_t size() const { return mySize; }
    bool empty() const { return mySize == 0; }
    // The pointers, in no particular order.
    std::vector<PointerBase*> elements() const;

private:
    // The slot of aPointer, or of the empty slot where a search for it ends.
    std::size_t find(PointerBase* aPointer) const;
    void rebuild(std::size_t aCapacity);

    // Null marks a free slot, a removed pointer leaves a tombstone behind
    // (so that searches for the pointers after it go on).
    std::vector<PointerBase*> mySlots;
    std::size_t mySize = 0;
    std::size_t myTombstones = 0;
};

}  // namespace Kov

#endif
