// FTable.h: the in-memory table of one class of a flat-file store.
//
// A table holds the class's record layout and one record per stored object
// of exactly that class (never of its subclasses), found by object id in one
// hash lookup.  Records live in the hash table's own entries, so a record
// stays where it is until it is erased or replaced.  The table's order is
// ascending object id: class files are written in it and whole-class
// cursors deliver it, so the bytes of a store depend only on its contents.
// The records in that order are kept from the first commit on: a commit
// that only changed values, or added objects with new, higher ids, does not
// sort the whole class again.  (A table that is only read keeps no order.)
//
// Thread-safety: none; owned by one driver.
#ifndef KOV_DRIVERS_FILES_F_TABLE_H
#define KOV_DRIVERS_FILES_F_TABLE_H

#include <drivers/files/FileSystem.h>
#include <drivers/files/FilesRecord.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Kov {

class FTable {
public:
    explicit FTable(FLayout aLayout) : myLayout(std::move(aLayout)) {}
    FTable(const FTable&) = delete;
    FTable& operator=(const FTable&) = delete;

    const FLayout& layout() const { return myLayout; }

    // The record of an object id, or null.
    FObject* find(uint32_t anID) const;
    // Enters a record under its id, replacing an earlier one.
    void insert(FObject&& aRecord);
    // Takes the record of an id out and deletes it; false when absent.
    bool erase(uint32_t anID);
    size_t size() const { return myObjects.size(); }
    // Room for aCount records in all, so that entering them does not
    // rehash the table again and again.
    void reserve(size_t aCount) { myObjects.reserve(aCount); }

    // The class file this table was read from or last written to.
    const FileStamp& stamp() const { return myStamp; }
    void setStamp(const FileStamp& aStamp) { myStamp = aStamp; }

    // The records, by ascending id; valid until the next insert or erase.
    const std::vector<const FObject*>& records() const;
    // Calls aVisit with every record, in no particular order.
    template <class Visit>
    void forEach(Visit aVisit) const {
        for (const auto& entry : myObjects) aVisit(entry.second);
    }

private:
    FLayout myLayout;
    FileStamp myStamp;
    std::unordered_map<uint32_t, FObject> myObjects;
    // records(), when myOrdered says it is up to date.
    mutable std::vector<const FObject*> myOrder;
    mutable bool myOrdered = false;
};

}  // namespace Kov

#endif
