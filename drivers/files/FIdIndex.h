// FIdIndex.h: object ids to small numbers (a cell, a position), kept in
// one array.
//
// A table of the flat-file store has an entry per stored object, and a
// transaction's changes one per changed object: a node per entry would cost
// an allocation each, and a new process pays for every page it touches.
//
// A store hands ids out in ascending runs, so the ids of a class are often
// dense: a class filled by a bulk insert, or one class alone in its store.
// While they are (the ids span at most twice the entries, and a little
// more), the index is a plain array of numbers by id less the lowest:
// 4 bytes an id, a lookup is one read, and entering ids in ascending order
// writes the array front to back.  An id that would make the span too wide
// turns the index, for good, into a hash table.
//
// The hash table is open addressing with linear probing in a power-of-two
// array, at most seven eighths full.  Eight consecutive ids keep eight
// neighbouring slots (a cache line): reading a class fills the array line
// by line instead of missing the cache at every id.  The groups of eight
// are spread over the array by Fibonacci hashing, so runs stay short even
// that full.  A removal moves the entries after it back (no tombstones).
//
// Thread-safety: none; owned by one table.
#ifndef KOV_DRIVERS_FILES_F_ID_INDEX_H
#define KOV_DRIVERS_FILES_F_ID_INDEX_H

#include <db/HeapPages.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kov {

class FIdIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    size_t size() const { return mySize; }
    // Whether the ids are kept in the plain array (see above).
    bool dense() const { return myDense; }
    // The number entered under anID, or kNone.
    uint32_t find(uint32_t anID) const {
        if (mySize == 0) return kNone;
        if (myDense) return covers(anID) ? myNumbers[anID - myBase] : kNone;
        return mySlots[search(anID)].value;
    }
    // The place of anID's number, entered as kNone (for the caller to set)
    // when anID was absent; valid until the next change of the index.
    uint32_t& enter(uint32_t anID) {
        if (myDense) {
            if (!covers(anID)) widen(anID);
            if (myDense) {
                uint32_t& number = myNumbers[anID - myBase];
                if (number == kNone) ++mySize;
                return number;
            }
        }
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
        if (myDense) {
            if (!covers(anID) || myNumbers[anID - myBase] == kNone) return false;
            myNumbers[anID - myBase] = kNone;
            --mySize;
            return true;
        }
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
    // Room for aCount ids in all, so that entering them does not grow the
    // array again and again.  While the index is dense the array is sized
    // once the first ids show where it starts.
    void reserve(size_t aCount) {
        if (myDense) {
            myReserved = std::max(myReserved, aCount);
            return;
        }
        size_t capacity = 16;
        while (capacity * 7 < aCount * 8) capacity *= 2;
        if (capacity > mySlots.size()) rehash(capacity);
    }
    // Forgets every id and gives the arrays back.
    void clear() {
        Slots().swap(mySlots);
        Numbers().swap(myNumbers);
        mySize = 0;
        myDense = true;
        myBase = 0;
        myReserved = 0;
    }

private:
    // The entries of the plain array's first array.
    static constexpr size_t kFirstNumbers = 1024;

    bool covers(uint32_t anID) const {
        return anID >= myBase && anID - myBase < myNumbers.size();
    }
    // Makes the plain array reach anID, or turns the index into a hash
    // table when the ids entered would then span too much for their
    // number.
    void widen(uint32_t anID) {
        // The span of the ids entered, anID among them: [start, end).
        uint64_t start = anID;
        uint64_t end = uint64_t{anID} + 1;
        if (mySize > 0) {
            start = std::min<uint64_t>(start, lowestEntered());
            end = std::max<uint64_t>(end, uint64_t{highestEntered()} + 1);
            if (end - start > 2 * (uint64_t{mySize} + 1) + 64) {
                toHashTable();
                return;
            }
        }
        // The first array is small, so that a class whose ids turn out
        // sparse wrote little; after it the array doubles, or jumps to what
        // was reserved (an eighth more for the ids a store skips).
        uint64_t capacity = kFirstNumbers;
        if (!myNumbers.empty()) {
            capacity = std::max<uint64_t>(myNumbers.size() * 2, myReserved + myReserved / 8);
        }
        capacity = std::max(capacity, end - start);
        // Ids arriving in descending order get the room below them.
        if (anID < myBase) start = end > capacity ? end - capacity : 0;
        capacity = std::min(capacity, (uint64_t{1} << 32) - start);
        Numbers numbers(static_cast<size_t>(capacity), kNone);
        for (size_t i = 0; i < myNumbers.size(); ++i) {
            if (myNumbers[i] != kNone) numbers[myBase + i - start] = myNumbers[i];
        }
        numbers.swap(myNumbers);
        myBase = static_cast<uint32_t>(start);
    }
    uint32_t lowestEntered() const {
        size_t i = 0;
        while (myNumbers[i] == kNone) ++i;
        return myBase + static_cast<uint32_t>(i);
    }
    uint32_t highestEntered() const {
        size_t i = myNumbers.size() - 1;
        while (myNumbers[i] == kNone) --i;
        return myBase + static_cast<uint32_t>(i);
    }
    void toHashTable() {
        Numbers numbers;
        numbers.swap(myNumbers);
        myDense = false;
        const size_t count = mySize;
        mySize = 0;
        reserve(std::max(count + 1, myReserved));
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (numbers[i] != kNone) enter(myBase + static_cast<uint32_t>(i)) = numbers[i];
        }
    }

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

    using Slots = std::vector<Slot, HeapPages::ArrayAllocator<Slot>>;
    Slots mySlots;
    // The plain array: the number of id myBase + i at i, kNone for none.
    using Numbers = std::vector<uint32_t, HeapPages::ArrayAllocator<uint32_t>>;
    Numbers myNumbers;
    uint32_t myBase = 0;
    bool myDense = true;
    // The most ids reserve() asked room for.
    size_t myReserved = 0;
    size_t mySize = 0;
    // 64 less the bits of the array's size.
    unsigned myShift = 64;
};

}  // namespace Kov

#endif
