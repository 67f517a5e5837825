// SlotBlocks.h: a list of slots kept in blocks that never move, for the
// transaction's queue of actions and an undo group's steps.
//
// A bulk insert queues an action and records an undo step for every
// object.  A list in one array would be copied at every doubling, and one
// in many small blocks (std::deque's 512 bytes) takes a heap block, and in
// a new process a page fault, every few hundred entries.  Here the first
// block holds 4 KiB of slots and the second 64 KiB, which small
// transactions never outgrow; every later block is one 2 MiB huge page
// (EarlyHugePages.h), which a new process faults in at once.  Where the
// kernel gives no huge pages, only the pages written take memory.
//
// Slots are appended at the end and taken off the end; an entry keeps its
// index and its address until it is taken off or the list is compacted.
// A list kept long after it stopped growing (an undo group in the history)
// is compacted: a huge last block used to less than a quarter gives its
// entries a block of their own size and goes, so that a transaction of a
// few ten thousand objects does not keep a whole huge page per group.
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

#include "core/engine/objects/EarlyHugePages.h"

namespace Kov {

template <class T>
class SlotBlocks {
public:
    SlotBlocks() = default;
    ~SlotBlocks() { clear(); }
    SlotBlocks(const SlotBlocks&) = delete;
    SlotBlocks& operator=(const SlotBlocks&) = delete;
    // Takes anOther's entries and blocks; anOther is left empty.
    SlotBlocks(SlotBlocks&& anOther) noexcept
        : myBlocks(std::move(anOther.myBlocks)), mySize(std::exchange(anOther.mySize, 0)),
          myCapacity(std::exchange(anOther.myCapacity, 0)),
          myLastSlots(std::exchange(anOther.myLastSlots, 0)) {
        anOther.myBlocks.clear();
    }
    SlotBlocks& operator=(SlotBlocks&&) = delete;

    std::size_t size() const { return mySize; }
    bool empty() const { return mySize == 0; }

    T& operator[](std::size_t anIndex) { return *slotAt(anIndex); }
    const T& operator[](std::size_t anIndex) const { return *slotAt(anIndex); }

    void push_back(T&& aValue) {
        if (mySize == myCapacity) {
            if (!myBlocks.empty() && myLastSlots < blockSlots(myBlocks.size() - 1)) {
                resizeLast(blockSlots(myBlocks.size() - 1));
            } else {
                addBlock();
            }
        }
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
            const std::size_t slots = i + 1 == myBlocks.size() ? myLastSlots : blockSlots(i);
            EarlyHugePages::release(myBlocks[i], slots * sizeof(T), alignof(T), kHugeBytes);
        }
        myBlocks.clear();
        myCapacity = 0;
        myLastSlots = 0;
    }

    // Moves the entries of a huge last block used to less than a quarter
    // into a block of their number (none when it holds none).
    void compact() {
        if (myBlocks.size() < 3 || myLastSlots != kHugeSlots) return;
        const std::size_t used = mySize - (myCapacity - myLastSlots);
        if (used * 4 >= kHugeSlots) return;
        if (used == 0) {
            EarlyHugePages::release(myBlocks.back(), myLastSlots * sizeof(T), alignof(T), kHugeBytes);
            myBlocks.pop_back();
            myCapacity -= myLastSlots;
            myLastSlots = blockSlots(myBlocks.size() - 1);
            return;
        }
        resizeLast(used);
    }

    // Slots in the blocks, taken and free.
    std::size_t capacity() const { return myCapacity; }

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
    static constexpr std::size_t kHugeBytes = LargeTables::kHugePage;
    static constexpr std::size_t kFirstSlots = std::max<std::size_t>(1, (std::size_t{4} << 10) / sizeof(T));
    static constexpr std::size_t kSecondSlots = std::max<std::size_t>(1, (std::size_t{64} << 10) / sizeof(T));
    static constexpr std::size_t kHugeSlots = kHugeBytes / sizeof(T);
    static_assert(kHugeSlots > 0);

    static constexpr std::size_t blockSlots(std::size_t aBlock) {
        return aBlock == 0 ? kFirstSlots : aBlock == 1 ? kSecondSlots : kHugeSlots;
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
        return myBlocks[2 + anIndex / kHugeSlots] + anIndex % kHugeSlots;
    }

    void addBlock() {
        const std::size_t slots = blockSlots(myBlocks.size());
        myBlocks.reserve(myBlocks.size() + 1);
        myBlocks.push_back(
            static_cast<T*>(EarlyHugePages::allocate(slots * sizeof(T), alignof(T), kHugeBytes)));
        myCapacity += slots;
        myLastSlots = slots;
    }

    // Moves the last block's entries into a new block of aSlots slots.
    void resizeLast(std::size_t aSlots) {
        const std::size_t start = myCapacity - myLastSlots;
        const std::size_t used = mySize - start;
        T* from = myBlocks.back();
        T* to = static_cast<T*>(EarlyHugePages::allocate(aSlots * sizeof(T), alignof(T), kHugeBytes));
        for (std::size_t i = 0; i < used; ++i) {
            new (to + i) T(std::move(from[i]));
            from[i].~T();
        }
        EarlyHugePages::release(from, myLastSlots * sizeof(T), alignof(T), kHugeBytes);
        myBlocks.back() = to;
        myCapacity = start + aSlots;
        myLastSlots = aSlots;
    }

    std::vector<T*> myBlocks;
    std::size_t mySize = 0;
    std::size_t myCapacity = 0;
    // The slots of the last block: fewer than its place's after compact().
    std::size_t myLastSlots = 0;
};

}  // namespace Kov

#endif
