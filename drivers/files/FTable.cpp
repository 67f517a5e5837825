// FTable.cpp: records by object id, delivered in ascending id order.
#include <drivers/files/FTable.h>

#include <algorithm>

namespace Kov {

FObject* FTable::find(uint32_t anID) const {
    auto found = myObjects.find(anID);
    // The table owns its records; a const table still hands out a record
    // to change, as it did when it held them by pointer.
    return found == myObjects.end() ? nullptr : const_cast<FObject*>(&found->second);
}

void FTable::insert(FObject&& aRecord) {
    const uint32_t id = aRecord.getID();
    myObjects.insert_or_assign(id, std::move(aRecord));
}

bool FTable::erase(uint32_t anID) { return myObjects.erase(anID) > 0; }

std::vector<uint32_t> FTable::ids() const {
    std::vector<uint32_t> result;
    result.reserve(myObjects.size());
    for (const auto& entry : myObjects) result.push_back(entry.first);
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<const FObject*> FTable::records() const {
    std::vector<const FObject*> result;
    result.reserve(myObjects.size());
    for (const auto& entry : myObjects) result.push_back(&entry.second);
    std::sort(result.begin(), result.end(), [](const FObject* aLeft, const FObject* aRight) {
        return aLeft->getID() < aRight->getID();
    });
    return result;
}

}  // namespace Kov
