// FTable.cpp: records by object id, delivered in ascending id order.
#include <drivers/files/FTable.h>

#include <algorithm>
#include <utility>

namespace Kov {

FObject* FTable::find(uint32_t anID) const {
    auto found = myObjects.find(anID);
    // The table owns its records; a const table still hands out a record
    // to change, as it did when it held them by pointer.
    return found == myObjects.end() ? nullptr : const_cast<FObject*>(&found->second);
}

void FTable::insert(FObject&& aRecord) {
    const uint32_t id = aRecord.getID();
    ++myVersion;
    const auto [entry, added] = myObjects.insert_or_assign(id, std::move(aRecord));
    // A replaced record keeps its entry, and so its place in the order; a
    // new one goes last when its id is the highest.
    if (!added || !myOrdered) return;
    if (myOrder.empty() || myOrder.back()->getID() < id) {
        myOrder.push_back(&entry->second);
    } else {
        myOrdered = false;
    }
}

bool FTable::erase(uint32_t anID) {
    auto found = myObjects.find(anID);
    if (found == myObjects.end()) return false;
    ++myVersion;
    if (myOrdered) {
        auto place = std::lower_bound(
            myOrder.begin(), myOrder.end(), anID,
            [](const FObject* aRecord, uint32_t anID) { return aRecord->getID() < anID; });
        myOrder.erase(place);
    }
    myObjects.erase(found);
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
    entries.reserve(myObjects.size());
    for (const auto& entry : myObjects) entries.emplace_back(entry.first, &entry.second);
    std::sort(entries.begin(), entries.end(),
              [](const auto& aLeft, const auto& aRight) { return aLeft.first < aRight.first; });
    myOrder.clear();
    myOrder.reserve(entries.size());
    for (const auto& entry : entries) myOrder.push_back(entry.second);
    myOrdered = true;
    return myOrder;
}

}  // namespace Kov
