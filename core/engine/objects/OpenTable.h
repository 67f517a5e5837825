// OpenTable.h: a hash table kept in one array, for the engine's per-object
// tables (the cache's objects by id once their ids are not dense:
// ObjectsById.h).
//
// A table with a node per entry costs an allocation for every object that
// enters it and a pointer chase for every lookup; a bulk insert or load
// enters every object into several.  This one keeps its slots in one
// array: open addressing with linear probing, a power-of-two size, at most
// three quarters used (or the share a table asks for), doubling when
// fuller; integer keys that follow each other sit side by side.  A removal moves the entries after it back (no tombstones), so
// lookups stay short however many entries come and go.  Order is not kept.
//
// Slot is the entry type: default-constructed it is free; constructed from
// a key (or made by the caller) it is taken and answers key(); isFree()
// tells the two apart (and, optionally, prefetchKey() starts reading a key
// kept outside the slot: see prefetchAhead()).  The
// key is never the one a free slot answers.  Keys are hashed by their bits
// (integers) or address (pointers).
//
// Slots move when the table grows or shrinks or an entry is removed: a pointer to a
// slot is valid only until the next insertion or removal.
//
// The array is a large one (HeapPages::ArrayAllocator): a table of a
// million objects has its huge pages asked for when the library's huge
// pages for the heap are switched on.
//
// Internal to the engine.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_OPEN_TABLE_H
#define KOV_CORE_ENGINE_OPEN_TABLE_H

#include <db/HeapPages.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kov {

// UsedEighths: how full the array may be, in eighths, before it doubles.
template <class Key, class Slot, unsigned UsedEighths = 6>
class OpenTable {
public:
    OpenTable() = default;
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;

    std::size_t size() const { return mySize; }
    bool empty() const { return mySize == 0; }

    // The slot of aKey, or null.
    Slot* find(Key aKey) {
        if (mySize == 0) return nullptr;
        Slot& slot = mySlots[search(aKey)];
        return slot.isFree() ? nullptr : &slot;
    }
    const Slot* find(Key aKey) const {
        if (mySize == 0) return nullptr;
        const Slot& slot = mySlots[search(aKey)];
        return slot.isFree() ? nullptr : &slot;
    }

    // The slot of aKey, made (Slot(aKey)) when there was none.
    Slot& insert(Key aKey) { return insert(aKey, [aKey] { return Slot(aKey); }); }

    // The slot of aKey, made by aMake() when there was none; for slots that
    // answer their key from what they hold rather than keep it.
    template <class Make>
    Slot& insert(Key aKey, Make&& aMake) {
        if ((mySize + 1) * 8 > mySlots.size() * UsedEighths) grow();
        Slot& slot = mySlots[search(aKey)];
        if (slot.isFree()) {
            slot = aMake();
            ++mySize;
        }
        return slot;
    }

    // Frees the slot of aKey; false when there was none.
    bool erase(Key aKey) {
        if (mySize == 0) return false;
        std::size_t hole = search(aKey);
        if (mySlots[hole].isFree()) return false;
        // The entries after the hole that could not have their home slot
        // move back into it, until a free slot ends their run.
        const std::size_t mask = mySlots.size() - 1;
        for (std::size_t next = (hole + 1) & mask; !mySlots[next].isFree();
             next = (next + 1) & mask) {
            const std::size_t home = homeOf(mySlots[next].key());
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                mySlots[hole] = std::move(mySlots[next]);
                hole = next;
            }
        }
        mySlots[hole] = Slot();
        --mySize;
        return true;
    }

    // Calls aVisit with every taken slot; aVisit must not insert or erase.
    template <class Visit>
    void forEach(Visit&& aVisit) {
        for (std::size_t i = 0; i < mySlots.size(); ++i) {
            prefetchAhead(mySlots, i);
            if (!mySlots[i].isFree()) aVisit(mySlots[i]);
        }
    }
    template <class Visit>
    void forEach(Visit&& aVisit) const {
        for (std::size_t i = 0; i < mySlots.size(); ++i) {
            prefetchAhead(mySlots, i);
            if (!mySlots[i].isFree()) aVisit(mySlots[i]);
        }
    }

    // The slots of the array, taken and free.
    std::size_t capacity() const { return mySlots.size(); }

    // Halves the array when its entries fit in half as many slots (as full
    // as the table may be), for a table that had grown for entries that
    // have gone; false when it does not.
    bool shrink() {
        const std::size_t half = mySlots.size() / 2;
        if (half < kSmallest || mySize * 8 > half * UsedEighths) return false;
        rebuild(half);
        return true;
    }

    // Keeps only the entries aKeep answers true for, in an array of the
    // same size: one pass over the table, where removing a large share of
    // the entries one by one would move each run back again for every
    // removal.  aKeep is given each taken slot once and must not touch the
    // table.
    template <class Keep>
    void retainIf(Keep&& aKeep) {
        if (mySize != 0) rebuild(mySlots.size(), aKeep);
    }

    // Frees every slot and gives the array back.
    void clear() {
        Slots().swap(mySlots);
        mySize = 0;
    }

private:
    using Slots = std::vector<Slot, HeapPages::ArrayAllocator<Slot>>;

    static std::uint64_t bitsOf(Key aKey) {
        if constexpr (std::is_pointer_v<Key>) {
            // Objects are aligned: the low bits carry nothing.
            return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(aKey)) >> 3;
        } else {
            return static_cast<std::uint64_t>(aKey);
        }
    }

    // Fibonacci hashing: consecutive addresses spread over the array, and
    // the high bits pick the slot.  Integer keys (object ids) go in runs of
    // kRun: the run of a key is spread so, and the key's low bits pick its
    // slot inside the run's kRun adjacent slots.  Ids are made, loaded and
    // looked up mostly in ascending order, so that consecutive ids share a
    // cache line instead of costing a cache miss each; runs spread as evenly
    // as single keys do.
    std::size_t homeOf(Key aKey) const {
        if constexpr (std::is_pointer_v<Key>) {
            return static_cast<std::size_t>((bitsOf(aKey) * 0x9E3779B97F4A7C15ull) >> myShift);
        } else {
            const std::uint64_t bits = bitsOf(aKey);
            const auto run = static_cast<std::size_t>(((bits / kRun) * 0x9E3779B97F4A7C15ull) >>
                                                      (myShift + kRunBits));
            return run * kRun + static_cast<std::size_t>(bits % kRun);
        }
    }

    // The slot of aKey, or the free slot where a search for it ends.
    std::size_t search(Key aKey) const {
        const std::size_t mask = mySlots.size() - 1;
        std::size_t slot = homeOf(aKey);
        while (!mySlots[slot].isFree() && !(mySlots[slot].key() == aKey)) slot = (slot + 1) & mask;
        return slot;
    }

    void grow() { rebuild(mySlots.empty() ? kSmallest : mySlots.size() * 2); }

    void rebuild(std::size_t aCapacity) {
        rebuild(aCapacity, [](const Slot&) { return true; });
    }

    // A new array of aCapacity slots holding the entries aKeep answers
    // true for.
    template <class Keep>
    void rebuild(std::size_t aCapacity, Keep&& aKeep) {
        Slots old(aCapacity);
        old.swap(mySlots);
        myShift = 64;
        for (std::size_t bits = aCapacity; bits > 1; bits >>= 1) --myShift;
        const std::size_t mask = aCapacity - 1;
        mySize = 0;
        for (std::size_t i = 0; i < old.size(); ++i) {
            prefetchAhead(old, i);
            Slot& slot = old[i];
            if (slot.isFree() || !aKeep(static_cast<const Slot&>(slot))) continue;
            std::size_t target = homeOf(slot.key());
            while (!mySlots[target].isFree()) target = (target + 1) & mask;
            mySlots[target] = std::move(slot);
            ++mySize;
        }
    }

    // A slot whose key lies elsewhere in memory (in the object it holds)
    // may offer prefetchKey(): the passes over every slot (a rebuild, which
    // reads every key, and forEach, whose visits read the objects) ask for
    // the key this many slots ahead of the one they are at, so that their
    // misses overlap.  These loops do little per slot: 16 ahead left the
    // sweep's pass still waiting on most objects, 48 covers a miss.
    static constexpr std::size_t kPrefetchAhead = 48;

    static void prefetchAhead(const Slots& aSlots, std::size_t anIndex) {
        if constexpr (requires(const Slot& aSlot) { aSlot.prefetchKey(); }) {
            const std::size_t ahead = anIndex + kPrefetchAhead;
            if (ahead < aSlots.size() && !aSlots[ahead].isFree()) aSlots[ahead].prefetchKey();
        }
    }

    static constexpr std::size_t kSmallest = 16;
    // Keys in a run: 8 slots of 8 bytes fill a cache line.  kSmallest holds
    // at least two runs.
    static constexpr unsigned kRunBits = 3;
    static constexpr std::size_t kRun = std::size_t{1} << kRunBits;

    Slots mySlots;
    std::size_t mySize = 0;
    // 64 less the bits of the array's size.
    unsigned myShift = 64;
};

}  // namespace Kov

#endif
