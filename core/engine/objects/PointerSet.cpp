// PointerSet.cpp: the registered pointers, kept in an OpenTable.
#include "core/engine/objects/PointerSet.h"

namespace Kov {

bool PointerSet::insert(PointerBase* aPointer) {
    const std::size_t before = myTable.size();
    myTable.insert(aPointer);
    return myTable.size() != before;
}

bool PointerSet::erase(PointerBase* aPointer) {
    if (!myTable.erase(aPointer)) return false;
    // Pointers come and go in waves (a vector of them that grows holds
    // its old and its new pointers for a moment): below three sixteenths
    // full, the array halves (to at most three eighths full), so it ends
    // sized for the pointers held, not for the largest wave.
    if (myTable.size() * 16 < myTable.capacity() * 3) myTable.shrink();
    return true;
}

bool PointerSet::contains(PointerBase* aPointer) const { return myTable.find(aPointer) != nullptr; }

std::vector<PointerBase*> PointerSet::elements() const {
    std::vector<PointerBase*> result;
    result.reserve(myTable.size());
    myTable.forEach([&result](const Slot& aSlot) { result.push_back(aSlot.pointer); });
    return result;
}

}  // namespace Kov
