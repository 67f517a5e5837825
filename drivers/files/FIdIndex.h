// FIdIndex.h: object ids to small numbers (a cell, a position), kept in
// one array.
//
// A table of the flat-file store has an entry per stored object, and a
// transaction's changes one per changed object: a node per entry would cost
// an allocation each, and a new process pays for every page it touches.
// This index is open addressing with linear probing in a power-of-two
// array, at most seven eighths full.  A store hands ids out in ascending
// runs and a class file lists them in that order, so eight consecutive ids
// keep eight neighbouring slots (a cache line): reading a class fills the
// array line by line instead of missing the cache at every id.  The groups
// of eight are spread over the array by Fibonacci hashing, so runs stay
// short even that full.  A removal moves the entries after it back (no
// tombstones).
//
// Thread-safety: none; owned by one table.
#ifndef KOV_DRIVERS_FILES_F_ID_INDEX_H
#define KOV_DRIVERS_FILES_F_ID_INDEX_H

#include <core/foundation/LargeTableAllocator.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kov {

class FIdIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    size_t size() const { return mySize; }
    // The number entered under anID, or kNone.
    uint32_t find(uint32_t anID) const {
        if (mySize == 0) return kNone;
        return mySlots[search(anID)].value;
    }
    // The place of anID's number, entered as kNone (for the caller to set)
    // when anID was absent; valid until the next change of the index.
    uint32_t& enter(uint32_t anID) {
        if ((mySize + 1) * 8 > mySlots.size() * 7) rehash(mySlots.empty() ? 16 : mySlots.size() * 2);
        Slot& slot = mySlots[search(anID)];
        if (slot.value == kNone) {
            slot.id = anID;
            ++mySize;
        }
        return slot.value;
    }
    // Takes anID out; false when it was absent.
    bool erase(uint32_t anID) {
        if (mySize == 0) return false;
        size_t hole = search(anID);
        if (mySlots[hole].value == kNone) return false;
        // The entries after the hole that could not have their home slot
        // move back into it, until a free slot ends their run.
        const size_t mask = mySlots.size() - 1;
        for (size_t next = (hole + 1) & mask; mySlots[next].value != kNone; next = (next + 1) & mask) {
            const size_t home = homeOf(mySlots[next].id);
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                mySlots[hole] = mySlots[next];
                hole = next;
            }
        }
        mySlots[hole] = Slot{};
        --mySize;
        return true;
    }
    // Room for aCount ids in all, so that entering them does not rehash
    // again and again.
    void reserve(size_t aCount) {
        size_t capacity = 16;
        while (capacity * 7 < aCount * 8) capacity *= 2;
        if (capacity > mySlots.size()) rehash(capacity);
    }
    // Forgets every id and gives the array back.
    void clear() {
        Slots().swap(mySlots);
        mySize = 0;
    }

private:
    struct Slot {
        uint32_t id = 0;
        uint32_t value = kNone;  // kNone: the slot is free
    };

    // The high bits of the product pick the group of eight slots, the
    // id's low three bits the slot in it.  The array has at least 16.
    size_t homeOf(uint32_t anID) const {
        const uint64_t group = (uint64_t{anID >> 3} * 0x9E3779B97F4A7C15ull) >> (myShift + 3);
        return static_cast<size_t>(group << 3 | (anID & 7u));
    }
    // The slot of anID, or the free slot where its search ends.
    size_t search(uint32_t anID) const {
        const size_t mask = mySlots.size() - 1;
        size_t slot = homeOf(anID);
        while (mySlots[slot].value != kNone && mySlots[slot].id != anID) slot = (slot + 1) & mask;
        return slot;
    }
    void rehash(size_t aCapacity) {
        Slots old(aCapacity);
        old.swap(mySlots);
        myShift = 64;
        for (size_t bits = aCapacity; bits > 1; bits >>= 1) --myShift;
        for (const Slot& slot : old) {
            if (slot.value != kNone) mySlots[search(slot.id)] = slot;
        }
    }

    // A class of a million records has a 16 MB array: in huge pages it
    // costs a handful of page faults instead of four thousand, and its
    // scattered lookups miss the address translation caches less.
    using Slots = std::vector<Slot, LargeTableAllocator<Slot>>;
    Slots mySlots;
    size_t mySize = 0;
    // 64 less the bits of the array's size.
    unsigned myShift = 64;
};

}  // namespace Kov

#endif
