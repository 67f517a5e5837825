// SlotBlocks.h: a list of slots kept in blocks that never move, for the
// transaction's queue of actions.
//
// A bulk insert queues an action for every object.  A list in one array
// would be copied at every doubling, and one in many small blocks
// (std::deque's 512 bytes) takes a heap block every few hundred entries.
// Here the first block holds 4 KiB of slots and the second 128 KiB
// (16,896 entries of 8 bytes together), which small and middling
// transactions never outgrow, so that a program running them one after
// another reuses its heap's pages; every later block holds LargeBlockBytes,
// by default a whole 2 MiB huge page (LargeTableAllocator.h), which a new
// process faults in at once.
//
// Slots are appended at the end and taken off the end; an entry keeps its
// index and its address until it is taken off.
//
// Internal to the engine.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_SLOT_BLOCKS_H
#define KOV_CORE_ENGINE_SLOT_BLOCKS_H

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "core/foundation/LargeTableAllocator.h"

namespace Kov {

template <class T, std::size_t LargeBlockBytes = LargeTables::kHugePage>
class SlotBlocks {
public:
    SlotBlocks() = default;
    ~SlotBlocks() { clear(); }
    SlotBlocks(const SlotBlocks&) = delete;
    SlotBlocks& operator=(const SlotBlocks&) = delete;
    // Takes anOther's entries and blocks; anOther is left empty.
    SlotBlocks(SlotBlocks&& anOther) noexcept
        : myBlocks(std::move(anOther.myBlocks)), mySize(std::exchange(anOther.mySize, 0)),
          myCapacity(std::exchange(anOther.myCapacity, 0)) {
        anOther.myBlocks.clear();
    }
    SlotBlocks& operator=(SlotBlocks&&) = delete;

    std::size_t size() const { return mySize; }
    bool empty() const { return mySize == 0; }
    // Slots in the blocks, taken and free.
    std::size_t capacity() const { return myCapacity; }

    T& operator[](std::size_t anIndex) { return *slotAt(anIndex); }
    const T& operator[](std::size_t anIndex) const { return *slotAt(anIndex); }

    void push_back(T&& aValue) {
        if (mySize == myCapacity) addBlock();
        new (slotAt(mySize)) T(std::move(aValue));
        ++mySize;
    }

    // Destroys the entries from aSize on; keeps the blocks.
    void truncate(std::size_t aSize) {
        while (mySize > aSize) {
            --mySize;
            slotAt(mySize)->~T();
        }
    }

    // Destroys every entry and gives the blocks back.
    void clear() {
        truncate(0);
        for (std::size_t i = 0; i < myBlocks.size(); ++i) {
            LargeTables::release(myBlocks[i], blockSlots(i) * sizeof(T), alignof(T));
        }
        myBlocks.clear();
        myCapacity = 0;
    }

    // Calls aVisit with every entry, first to last; aVisit must not add or
    // take off entries.
    template <class Visit>
    void forEach(Visit&& aVisit) {
        visitAll<T>(aVisit);
    }
    template <class Visit>
    void forEach(Visit&& aVisit) const {
        visitAll<const T>(aVisit);
    }

private:
    static constexpr std::size_t kFirstSlots = std::max<std::size_t>(1, (std::size_t{4} << 10) / sizeof(T));
    static constexpr std::size_t kSecondSlots = std::max<std::size_t>(1, (std::size_t{128} << 10) / sizeof(T));
    static constexpr std::size_t kLargeSlots = std::max<std::size_t>(1, LargeBlockBytes / sizeof(T));

    static constexpr std::size_t blockSlots(std::size_t aBlock) {
        return aBlock == 0 ? kFirstSlots : aBlock == 1 ? kSecondSlots : kLargeSlots;
    }

    template <class Element, class Visit>
    void visitAll(Visit& aVisit) const {
        std::size_t left = mySize;
        for (std::size_t block = 0; left > 0; ++block) {
            const std::size_t count = std::min(left, blockSlots(block));
            Element* slots = myBlocks[block];
            for (std::size_t i = 0; i < count; ++i) aVisit(slots[i]);
            left -= count;
        }
    }

    T* slotAt(std::size_t anIndex) const {
        if (anIndex < kFirstSlots) return myBlocks[0] + anIndex;
        anIndex -= kFirstSlots;
        if (anIndex < kSecondSlots) return myBlocks[1] + anIndex;
        anIndex -= kSecondSlots;
        return myBlocks[2 + anIndex / kLargeSlots] + anIndex % kLargeSlots;
    }

    void addBlock() {
        const std::size_t slots = blockSlots(myBlocks.size());
        myBlocks.reserve(myBlocks.size() + 1);
        myBlocks.push_back(
            static_cast<T*>(LargeTables::allocate(slots * sizeof(T), alignof(T))));
        myCapacity += slots;
    }

    std::vector<T*> myBlocks;
    std::size_t mySize = 0;
    std::size_t myCapacity = 0;
};

}  // namespace Kov

#endif
