// FTable.cpp: records by object id, delivered in ascending id order.
#include <drivers/files/FTable.h>

#include <db/HeapPages.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Kov {

void FTable::reserve(size_t aCount) {
    ++myVersion;
    myIndex.reserve(aCount);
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
    const uint32_t cell = myIndex.find(anID);
    // The table owns its records; a const table still hands out a record
    // to change, as it did when it held them by pointer.
    return cell == FIdIndex::kNone ? nullptr : &cellAt(cell);
}

void FTable::insert(FObject&& aRecord) {
    const uint32_t id = aRecord.getID();
    ++myVersion;
    // Every record read or written comes here once, just allocated; one in
    // sixteen shows the heap's advice how far they reach (db/HeapPages.h),
    // which it follows by the huge page.
    if (myVersion % 16 == 0) HeapPages::afterAllocating(aRecord.storage());
    uint32_t& entered = myIndex.enter(id);
    if (entered != FIdIndex::kNone) {
        // A replaced record keeps its cell, and so its place in the order.
        cellAt(entered) = std::move(aRecord);
        return;
    }
    const uint32_t cell = takeCell();
    entered = cell;
    cellAt(cell) = std::move(aRecord);
    myInUse[cell] = true;
    // A new record goes last when its id is the highest.
    if (!myOrdered) return;
    if (myOrder.empty() || myOrder.back()->getID() < id) {
        myOrder.push_back(&cellAt(cell));
    } else {
        myOrdered = false;
    }
}

uint32_t FTable::unlist(uint32_t anID) {
    const uint32_t cell = myIndex.find(anID);
    if (cell == FIdIndex::kNone) return cell;
    ++myVersion;
    if (myOrdered) {
        auto place = std::lower_bound(
            myOrder.begin(), myOrder.end(), anID,
            [](const FObject* aRecord, uint32_t anID) { return aRecord->getID() < anID; });
        myOrder.erase(place);
    }
    myIndex.erase(anID);
    return cell;
}

void FTable::freeCell(uint32_t aCell) {
    cellAt(aCell) = FObject();
    myInUse[aCell] = false;
    myFreeCells.push_back(aCell);
}

bool FTable::erase(uint32_t anID) {
    const uint32_t cell = unlist(anID);
    if (cell == FIdIndex::kNone) return false;
    freeCell(cell);
    return true;
}

std::optional<FObject> FTable::extract(uint32_t anID) {
    const uint32_t cell = unlist(anID);
    if (cell == FIdIndex::kNone) return std::nullopt;
    std::optional<FObject> taken(std::move(cellAt(cell)));
    freeCell(cell);
    return taken;
}

const std::optional<FObject>& FTable::Changes::at(uint32_t anID) const {
    const uint32_t position = positionOf(anID);
    if (position == FIdIndex::kNone) throw std::out_of_range("no change noted for that id");
    return myEntries[position].second;
}

uint32_t FTable::Changes::positionOf(uint32_t anID) const {
    if (myIndexed) return myPositions.find(anID);
    // Not indexed: the ids were noted in ascending order.
    const auto place =
        std::lower_bound(myEntries.begin(), myEntries.end(), anID,
                         [](const Entry& anEntry, uint32_t anID) { return anEntry.first < anID; });
    return place != myEntries.end() && place->first == anID
               ? static_cast<uint32_t>(place - myEntries.begin())
               : FIdIndex::kNone;
}

void FTable::Changes::append(uint32_t anID, const FObject* aBefore) {
    myEntries.emplace_back(anID,
                           aBefore != nullptr ? std::optional<FObject>(*aBefore) : std::nullopt);
}

void FTable::Changes::startIndex() {
    myPositions.reserve(myEntries.size() + 1);
    for (uint32_t position = 0; position < myEntries.size(); ++position) {
        myPositions.enter(myEntries[position].first) = position;
    }
    myIndexed = true;
}

void FTable::Changes::note(uint32_t anID, const FObject* aBefore) {
    if (!myIndexed) {
        // The common cases first: a new, higher id, or the last one again.
        if (myEntries.empty() || myEntries.back().first < anID) {
            append(anID, aBefore);
            return;
        }
        if (myEntries.back().first == anID || positionOf(anID) != FIdIndex::kNone) return;
        startIndex();
    }
    uint32_t& position = myPositions.enter(anID);
    if (position != FIdIndex::kNone) return;
    append(anID, aBefore);
    position = static_cast<uint32_t>(myEntries.size() - 1);
}

FTable::Changes::Entries FTable::Changes::release() {
    Entries taken = std::move(myEntries);
    clear();
    return taken;
}

void FTable::Changes::clear() {
    Entries().swap(myEntries);
    myPositions.clear();
    myIndexed = false;
}

void FTable::note(uint32_t anID) { myChanges.note(anID, find(anID)); }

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
    entries.reserve(myIndex.size());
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
