// FTable.cpp: records by object id, delivered in ascending id order.
#include <drivers/files/FTable.h>

#include <algorithm>

namespace Kov {

FObject* FTable::find(uint32_t anID) const {
    auto found = myObjects.find(anID);
    return found == myObjects.end() ? nullptr : found->second.get();
}

void FTable::insert(std::unique_ptr<FObject> aRecord) {
    const uint32_t id = aRecord->getID();
    myObjects[id] = std::move(aRecord);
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
    for (uint32_t id : ids()) result.push_back(myObjects.find(id)->second.get());
    return result;
}

}  // namespace Kov
