// FTable.cpp: records by object id, delivered in ascending id order.
#include <drivers/files/FTable.h>

#include <algorithm>
#include <utility>

namespace Kov {

// Fibonacci hashing: consecutive ids spread over the index, and the high
// bits pick the slot.
size_t FTable::homeOf(uint32_t anID) const {
    return static_cast<size_t>((uint64_t{anID} * 0x9E3779B97F4A7C15ull) >> myShift);
}

size_t FTable::search(uint32_t anID) const {
    const size_t mask = myIndex.size() - 1;
    size_t slot = homeOf(anID);
    while (myIndex[slot].cell != kNoCell && myIndex[slot].id != anID) slot = (slot + 1) & mask;
    return slot;
}

void FTable::rehash(size_t aCapacity) {
    std::vector<Slot> old(aCapacity);
    old.swap(myIndex);
    myShift = 64;
    for (size_t bits = aCapacity; bits > 1; bits >>= 1) --myShift;
    for (const Slot& slot : old) {
        if (slot.cell != kNoCell) myIndex[search(slot.id)] = slot;
    }
}

void FTable::reserve(size_t aCount) {
    ++myVersion;
    // At most seven eighths of the index in use: ids hash evenly (see
    // homeOf), so runs stay short even that full, and the index is the
    // table's only cost per record beside the record itself.
    size_t capacity = 16;
    while (capacity * 7 < aCount * 8) capacity *= 2;
    if (capacity > myIndex.size()) rehash(capacity);
}

uint32_t FTable::takeCell() {
    if (!myFreeCells.empty()) {
        const uint32_t cell = myFreeCells.back();
        myFreeCells.pop_back();
        return cell;
    }
    if (myUsedCells == myChunks.size() * kChunkCells) {
        myChunks.push_back(std::make_unique<Cell[]>(kChunkCells));
        myInUse.resize(myChunks.size() * kChunkCells);
    }
    return myUsedCells++;
}

FObject* FTable::find(uint32_t anID) const {
    if (mySize == 0) return nullptr;
    const Slot& slot = myIndex[search(anID)];
    // The table owns its records; a const table still hands out a record
    // to change, as it did when it held them by pointer.
    return slot.cell == kNoCell ? nullptr : &cellAt(slot.cell);
}

void FTable::insert(FObject&& aRecord) {
    const uint32_t id = aRecord.getID();
    ++myVersion;
    if ((mySize + 1) * 8 > myIndex.size() * 7) rehash(myIndex.empty() ? 16 : myIndex.size() * 2);
    Slot& slot = myIndex[search(id)];
    if (slot.cell != kNoCell) {
        // A replaced record keeps its cell, and so its place in the order.
        cellAt(slot.cell) = std::move(aRecord);
        return;
    }
    const uint32_t cell = takeCell();
    cellAt(cell) = std::move(aRecord);
    myInUse[cell] = true;
    slot = Slot{id, cell};
    ++mySize;
    // A new record goes last when its id is the highest.
    if (!myOrdered) return;
    if (myOrder.empty() || myOrder.back()->getID() < id) {
        myOrder.push_back(&cellAt(cell));
    } else {
        myOrdered = false;
    }
}

bool FTable::erase(uint32_t anID) {
    if (mySize == 0) return false;
    size_t hole = search(anID);
    if (myIndex[hole].cell == kNoCell) return false;
    ++myVersion;
    if (myOrdered) {
        auto place = std::lower_bound(
            myOrder.begin(), myOrder.end(), anID,
            [](const FObject* aRecord, uint32_t anID) { return aRecord->getID() < anID; });
        myOrder.erase(place);
    }
    const uint32_t cell = myIndex[hole].cell;
    cellAt(cell) = FObject();
    myInUse[cell] = false;
    myFreeCells.push_back(cell);
    // The entries after the hole that could not have their home slot move
    // back into it, until a free slot ends their run: no tombstones.
    const size_t mask = myIndex.size() - 1;
    for (size_t next = (hole + 1) & mask; myIndex[next].cell != kNoCell; next = (next + 1) & mask) {
        const size_t home = homeOf(myIndex[next].id);
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            myIndex[hole] = myIndex[next];
            hole = next;
        }
    }
    myIndex[hole] = Slot{};
    --mySize;
    return true;
}

void FTable::note(uint32_t anID) {
    if (myChanges.count(anID) != 0) return;
    const FObject* before = find(anID);
    myChanges.emplace(anID, before != nullptr ? std::optional<FObject>(*before) : std::nullopt);
}

FObject* FTable::change(uint32_t anID) {
    FObject* record = find(anID);
    if (record != nullptr) note(anID);
    return record;
}

void FTable::addRecord(FObject&& aRecord) {
    note(aRecord.getID());
    insert(std::move(aRecord));
}

bool FTable::removeRecord(uint32_t anID) {
    if (find(anID) == nullptr) return false;
    note(anID);
    return erase(anID);
}

const std::vector<const FObject*>& FTable::records() const {
    if (myOrdered) return myOrder;
    // Sorted as (id, record) pairs: comparing ids in place, not through
    // the records, keeps the sort within one array.
    std::vector<std::pair<uint32_t, const FObject*>> entries;
    entries.reserve(mySize);
    forEach([&entries](const FObject& aRecord) { entries.emplace_back(aRecord.getID(), &aRecord); });
    std::sort(entries.begin(), entries.end(),
              [](const auto& aLeft, const auto& aRight) { return aLeft.first < aRight.first; });
    myOrder.clear();
    myOrder.reserve(entries.size());
    for (const auto& entry : entries) myOrder.push_back(entry.second);
    myOrdered = true;
    return myOrder;
}

}  // namespace Kov
