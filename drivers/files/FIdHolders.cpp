// FIdHolders.cpp: the class of every id the loaded tables hold.
#include <drivers/files/FIdHolders.h>

#include <core/foundation/EnglishArticle.h>

#include <algorithm>

namespace Kov {

uint32_t FIdHolders::findNumber(const std::string& aName) const {
    // A linear search, which is enough for a store's few dozen classes; kNone is returned when the
    // name was never numbered.
    const auto found = std::find(myNames.begin(), myNames.end(), aName);
    return found == myNames.end() ? FIdIndex::kNone
                                  : static_cast<uint32_t>(found - myNames.begin());
}

// Numbers are positions in myNames, and names are never removed, so a number stays valid: with
// {Book, Member} entered, a new Tag gets 2.
uint32_t FIdHolders::numberOf(const std::string& aName) {
    const uint32_t found = findNumber(aName);
    if (found != FIdIndex::kNone) return found;
    myNames.push_back(aName);
    return static_cast<uint32_t>(myNames.size() - 1);
}

const std::string* FIdHolders::holderOf(uint32_t anID) const {
    const uint32_t number = myHolders.find(anID);
    // The pointer is into myNames, so a later numberOf that grows the vector can invalidate it.
    return number == FIdIndex::kNone ? nullptr : &myNames[number];
}

bool FIdHolders::clashOf(const std::string& aName, const FTable& aTable, Clash& aClash) const {
    // No id held (the first table a driver loads): no record need be read.
    if (myHolders.size() == 0) return false;
    // own is kNone for a class never entered; then every held id counts as a clash.
    const uint32_t own = findNumber(aName);
    bool found = false;
    aTable.forEach([&](const FObject& aRecord) {
        const uint32_t number = myHolders.find(aRecord.getID());
        // Ids held by aName itself are no clash, so entering a table again does not refuse it.
        if (number == FIdIndex::kNone || number == own) return;
        // The lowest such id, so that the message does not depend on where
        // the records sit.
        if (!found || aRecord.getID() < aClash.id) aClash = Clash{aRecord.getID(), myNames[number]};
        // Set only after the comparison, so the first clash always fills aClash.
        found = true;
    });
    return found;
}

bool FIdHolders::enterTable(const std::string& aName, const FTable& aTable, Clash& aClash) {
    // The clash is checked before anything is entered, so a refused table leaves every holder as
    // it was (invariant 1).
    if (clashOf(aName, aTable, aClash)) return false;
    const uint32_t number = numberOf(aName);
    // Ids this class already holds are counted twice here; that only reserves extra room.
    myHolders.reserve(myHolders.size() + aTable.size());
    aTable.forEach([&](const FObject& aRecord) { myHolders.enter(aRecord.getID()) = number; });
    return true;
}

void FIdHolders::leaveTable(const std::string& aName, const FTable& aTable) {
    const uint32_t number = findNumber(aName);
    // A class never numbered holds nothing.
    if (number == FIdIndex::kNone) return;
    aTable.forEach([&](const FObject& aRecord) {
        // Only ids held under this class are erased, so an id another class holds stays entered.
        if (myHolders.find(aRecord.getID()) == number) myHolders.erase(aRecord.getID());
    });
}

void FIdHolders::enter(uint32_t anID, const std::string& aName) {
    myHolders.enter(anID) = numberOf(aName);
}

void FIdHolders::leave(uint32_t anID, const std::string& aName) {
    // An absent id with an unknown name also reaches erase, which finds nothing and changes
    // nothing.
    if (myHolders.find(anID) == findNumber(aName)) myHolders.erase(anID);
}

std::string heldByTwoClasses(uint32_t anID, const std::string& aHolder,
                             const std::string& anOther) {
    return "the store is damaged: the object id " + std::to_string(anID) +
           " is held by the classes " + aHolder + " and " + anOther;
}

std::string idTaken(uint32_t anID, const std::string& aNew, const std::string& aHolder) {
    const std::string id = std::to_string(anID);
    // The holder is named with its article, as in "an Author".
    return "the object id " + id + " of a new " + aNew + " is taken: the store holds " +
           englishArticle(aHolder) + " " + aHolder + " " + id + " already, which is kept";
}

}  // namespace Kov
