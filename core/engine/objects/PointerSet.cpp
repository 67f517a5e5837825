// PointerSet.cpp: open addressing over pointer values.
#include "core/engine/objects/PointerSet.h"

#include <cstdint>

namespace Kov {

namespace {

// Never a pointer's address: it stands in the slot of a removed pointer.
PointerBase* tombstone() {
    static char mark;
    return reinterpret_cast<PointerBase*>(&mark);
}

constexpr std::size_t kSmallestCapacity = 16;

// Objects are aligned, so the low bits carry nothing; the multiplication
// spreads the rest over the whole word, and the high bits pick the slot.
std::size_t slotOf(PointerBase* aPointer, std::size_t aCapacity) {
    const std::uint64_t mixed =
        (reinterpret_cast<std::uintptr_t>(aPointer) >> 3) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> 32) & (aCapacity - 1);
}

}  // namespace

std::size_t PointerSet::find(PointerBase* aPointer) const {
    const std::size_t mask = mySlots.size() - 1;
    std::size_t slot = slotOf(aPointer, mySlots.size());
    while (mySlots[slot] != nullptr && mySlots[slot] != aPointer) slot = (slot + 1) & mask;
    return slot;
}

bool PointerSet::contains(PointerBase* aPointer) const {
    return !mySlots.empty() && mySlots[find(aPointer)] == aPointer;
}

bool PointerSet::insert(PointerBase* aPointer) {
    // Room for one more with at most three quarters of the slots taken
    // (tombstones count: they lengthen searches like pointers do).
    if ((mySize + myTombstones + 1) * 4 > mySlots.size() * 3) {
        std::size_t capacity = mySlots.empty() ? kSmallestCapacity : mySlots.size();
        while ((mySize + 1) * 2 > capacity) capacity *= 2;
        rebuild(capacity);
    }
    const std::size_t mask = mySlots.size() - 1;
    std::size_t slot = slotOf(aPointer, mySlots.size());
    std::size_t firstTombstone = mySlots.size();
    for (; mySlots[slot] != nullptr; slot = (slot + 1) & mask) {
        if (mySlots[slot] == aPointer) return false;
        if (mySlots[slot] == tombstone() && firstTombstone == mySlots.size()) {
            firstTombstone = slot;
        }
    }
    if (firstTombstone != mySlots.size()) {
        slot = firstTombstone;
        --myTombstones;
    }
    mySlots[slot] = aPointer;
    ++mySize;
    return true;
}

bool PointerSet::erase(PointerBase* aPointer) {
    if (mySlots.empty()) return false;
    const std::size_t slot = find(aPointer);
    if (mySlots[slot] != aPointer) return false;
    mySlots[slot] = tombstone();
    --mySize;
    ++myTombstones;
    return true;
}

std::vector<PointerBase*> PointerSet::elements() const {
    std::vector<PointerBase*> result;
    result.reserve(mySize);
    for (PointerBase* slot : mySlots) {
        if (slot != nullptr && slot != tombstone()) result.push_back(slot);
    }
    return result;
}

void PointerSet::rebuild(std::size_t aCapacity) {
    std::vector<PointerBase*> old(aCapacity, nullptr);
    old.swap(mySlots);
    myTombstones = 0;
    const std::size_t mask = aCapacity - 1;
    for (PointerBase* pointer : old) {
        if (pointer == nullptr || pointer == tombstone()) continue;
        std::size_t slot = slotOf(pointer, aCapacity);
        while (mySlots[slot] != nullptr) slot = (slot + 1) & mask;
        mySlots[slot] = pointer;
    }
}

}  // namespace Kov
