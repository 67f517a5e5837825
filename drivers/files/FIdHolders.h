// FIdHolders.h: which class holds each object id, over the tables a driver
// has loaded.
//
// Object ids are unique in a whole store, not only in a class: the model's
// cache finds an object by its id alone, so an id held by two classes would
// hand the application an object of one class as one of the other.  The
// driver enters here every table it loads and every record it adds or
// removes, so that an object added under an id another class holds is found
// in one lookup, and a table that holds an id another class holds is found
// as it is loaded.
//
// Invariants:
//   1. An id is entered under at most one class.
//   2. While a table is entered, the ids entered under its class are
//      exactly its records' ids.
//
// Thread-safety: none; owned by one driver.
#ifndef KOV_DRIVERS_FILES_F_ID_HOLDERS_H
#define KOV_DRIVERS_FILES_F_ID_HOLDERS_H

#include <drivers/files/FIdIndex.h>
#include <drivers/files/FTable.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kov {

class FIdHolders {
public:
    // An id another class holds: the id and that class's name.
    struct Clash {
        uint32_t id = 0;
        std::string holder;
    };

    // The name of the class holding anID, or null.
    const std::string* holderOf(uint32_t anID) const;
    // The first record of aTable, in id order, whose id a class other than
    // aName holds; false when there is none.
    bool clashOf(const std::string& aName, const FTable& aTable, Clash& aClash) const;
    // Enters every record of aTable under aName.  False, entering nothing,
    // when another class holds one of their ids (aClash says which).
    bool enterTable(const std::string& aName, const FTable& aTable, Clash& aClash);
    // Takes out what aName holds of aTable's records.
    void leaveTable(const std::string& aName, const FTable& aTable);
    // One record of aName added or removed; the caller has made sure that
    // no other class holds anID.
    void enter(uint32_t anID, const std::string& aName);
    void leave(uint32_t anID, const std::string& aName);

private:
    // The number of a class's name, made on first use.
    uint32_t numberOf(const std::string& aName);
    // The same without making one: FIdIndex::kNone when there is none.
    uint32_t findNumber(const std::string& aName) const;

    // The number of the class holding each id.
    FIdIndex myHolders;
    // Class names by number; a store has a few dozen classes.
    std::vector<std::string> myNames;
};

// Why an id held by two classes is refused: "the store is damaged: the
// object id 7 is held by the classes Member and Book".
std::string heldByTwoClasses(uint32_t anID, const std::string& aHolder,
                             const std::string& anOther);
// Why a new object of aNew is refused its id: "the object id 7 of a new
// Tag is taken: the store holds an Author 7 already, which is kept".
std::string idTaken(uint32_t anID, const std::string& aNew, const std::string& aHolder);

}  // namespace Kov

#endif
