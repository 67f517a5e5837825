// FTable.h: the in-memory table of one class of a flat-file store.
//
// A table holds the class's record layout and one record per stored object
// of exactly that class (never of its subclasses), found by object id in one
// hash lookup.  A table keeps every stored object of its class, so records
// sit in cells of fixed chunks (no allocation per record, and a record stays
// where it is until it is erased or replaced), found through an index of
// (id, cell) pairs kept in one array.  The table's order is
// ascending object id: class files are written in it and whole-class
// cursors deliver it, so the bytes of a store depend only on its contents.
// The records in that order are kept from the first commit on: a commit
// that only changed values, or added objects with new, higher ids, does not
// sort the whole class again.  (A table that is only read keeps no order.)
//
// A table also keeps what its transaction changed: the driver changes
// records through change(), addRecord() and removeRecord(), which note each
// record's state before its first change.  A commit writes exactly these
// records (to the journal), and one that finds the class file replaced by
// another program meanwhile takes them back out to replay its transaction
// on the new contents (FilesDriverReplay.cpp).  insert(), erase() and
// extract() change nothing that is noted: they fill a table that is being
// read, or take one apart.
//
// Thread-safety: none; owned by one driver.
#ifndef KOV_DRIVERS_FILES_F_TABLE_H
#define KOV_DRIVERS_FILES_F_TABLE_H

#include <db/HeapPages.h>
#include <drivers/files/FIdIndex.h>
#include <drivers/files/FilesRecord.h>

#include <cstdint>
#include <memory>
#include <optional>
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
    // Takes the record of an id out and hands it over; none when absent.
    std::optional<FObject> extract(uint32_t anID);
    size_t size() const { return myIndex.size(); }
    // Changes whenever a record is entered or erased, or room is made
    // (not when one is changed in place): a record pointer from find()
    // stays valid, and still the record of its id, while the version stays
    // the same.
    uint64_t version() const { return myVersion; }
    // Room for aCount records in all, so that entering them does not
    // rehash the table again and again.
    void reserve(size_t aCount);

    // The class file this table was read from or last written to: whether
    // it existed, and its generation in the header (0 for none).
    struct Origin {
        bool exists = false;
        int32_t generation = 0;
        bool operator==(const Origin&) const = default;
    };
    const Origin& origin() const { return myOrigin; }
    void setOrigin(const Origin& anOrigin) { myOrigin = anOrigin; }
    // Whether the store keeps this table's layout beside its class file.
    bool layoutStored() const { return myLayoutStored; }
    void setLayoutStored(bool aStored) { myLayoutStored = aStored; }
    // Whether the whole table was rebuilt (in a new layout) rather than
    // changed record by record: such a table cannot be put onto another
    // program's changes.
    bool rebuilt() const { return myRebuilt; }
    void setRebuilt(bool aRebuilt) { myRebuilt = aRebuilt; }

    // The record of an id, to be changed; its state before the first change
    // is noted.  Null when absent.
    FObject* change(uint32_t anID);
    // Enters a new record, or replaces one, noting what was there before.
    void addRecord(FObject&& aRecord);
    // Takes a record out, noting it; false when absent.
    bool removeRecord(uint32_t anID);
    // Each changed record's id and its state before the first change (none:
    // it was not there), in the order of first change.  A bulk insert notes
    // every record it adds, with ids handed out in ascending order: while
    // the ids come in ascending order the list is sorted and searched by
    // halves, and an index of positions is built only when an id comes out
    // of that order.  An index from the start would make every commit of
    // one change build its first array (4 KiB made, filled and freed):
    // about 4,400 instructions more, a sixth more work in the commit; and
    // a bulk insert would write 4 bytes more per id (at 100,000: 450 KB more
    // at its peak, 65-100 more page faults in a new process).
    class Changes {
    public:
        using Entry = std::pair<uint32_t, std::optional<FObject>>;
        using Entries = std::vector<Entry, HeapPages::ArrayAllocator<Entry>>;
        Entries::const_iterator begin() const { return myEntries.begin(); }
        Entries::const_iterator end() const { return myEntries.end(); }
        size_t size() const { return myEntries.size(); }
        bool empty() const { return myEntries.empty(); }
        // The state noted for anID; throws std::out_of_range when none is.
        const std::optional<FObject>& at(uint32_t anID) const;
        bool contains(uint32_t anID) const { return positionOf(anID) != FIdIndex::kNone; }
        // Notes anID's state; a state noted earlier stays.
        void note(uint32_t anID, const FObject* aBefore);
        // Room for aCount more entries.
        void reserve(size_t aCount) { myEntries.reserve(myEntries.size() + aCount); }
        void clear();
        // The entries, handed over; none are left.
        Entries release();

    private:
        uint32_t positionOf(uint32_t anID) const;
        void append(uint32_t anID, const FObject* aBefore);
        // Enters every noted id into myPositions, from then on kept up to date.
        void startIndex();

        Entries myEntries;
        // Positions in myEntries by id, kept only once myIndexed.
        FIdIndex myPositions;
        bool myIndexed = false;
    };
    const Changes& changes() const { return myChanges; }
    // Room for aCount more noted changes: a transaction about to add that
    // many records notes them all without copying its list at every
    // doubling (and, at a million, into fresh 4 KiB pages each time).
    void expectChanges(size_t aCount) { myChanges.reserve(aCount); }
    // After a commit: the table as it is becomes the state changes count
    // from.
    void forgetChanges() { myChanges.clear(); }
    // The noted changes, handed over (the table is left as it is, with
    // none noted): a commit that puts them onto what another program
    // committed takes them first.
    Changes::Entries takeChanges() { return myChanges.release(); }
    // Whether anID's record was added since the changes were last
    // forgotten (it had no state before its first change).
    bool isAdded(uint32_t anID) const {
        return myChanges.contains(anID) && !myChanges.at(anID).has_value();
    }

    // The records, by ascending id; valid until the next insert or erase.
    const std::vector<const FObject*>& records() const;
    // Calls aVisit with every record, in no particular order.
    template <class Visit>
    void forEach(Visit aVisit) const {
        for (uint32_t cell = 0; cell < myUsedCells; ++cell) {
            if (myInUse[cell]) aVisit(cellAt(cell));
        }
    }

private:
    void note(uint32_t anID);
    // Takes anID out of the index and the order; its cell, or
    // FIdIndex::kNone when it is absent.
    uint32_t unlist(uint32_t anID);
    // Empties a cell taken out of the index, for use again.
    void freeCell(uint32_t aCell);

    static constexpr size_t kChunkCells = 256;
    // A cell not in use holds an empty record (no block).
    using Cell = FObject;

    Cell& cellAt(uint32_t aCell) const { return myChunks[aCell / kChunkCells][aCell % kChunkCells]; }
    // A free cell, made when none is.
    uint32_t takeCell();

    FLayout myLayout;
    Origin myOrigin;
    bool myLayoutStored = false;
    bool myRebuilt = false;
    Changes myChanges;
    std::vector<std::unique_ptr<Cell[]>> myChunks;
    // Cells of erased records, to be used again.
    std::vector<uint32_t> myFreeCells;
    // Which cells hold a record, and how many cells were ever taken.
    std::vector<bool> myInUse;
    uint32_t myUsedCells = 0;
    // Each record's cell, by id.
    FIdIndex myIndex;
    // records(), when myOrdered says it is up to date.
    mutable std::vector<const FObject*> myOrder;
    mutable bool myOrdered = false;
    uint64_t myVersion = 0;
};

}  // namespace Kov

#endif
