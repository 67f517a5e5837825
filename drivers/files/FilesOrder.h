// FilesOrder.h: a selection's sort orders bound to the records of one
// concrete class, and the sorting of the records a cursor is to deliver.
//
// Records are sorted where they lie, by their stored values, before any
// object is made.  The first sort order decides first; each is ascending or
// descending as asked.  The orderings are the engine's own, so that the
// engine's merge of several concrete classes agrees with each cursor:
// integers by value, texts byte by byte (case-sensitive), timestamps by day
// and second, floating point by value with NaN before every number; a bool
// sorts false before true (the engine cannot merge bools, but a single
// class's cursor sorts them).  Blobs cannot be sorted.  Records equal on
// every sort order keep their rank: the order the cursor would deliver
// them in without sort orders, both ascending and descending.
//
// Sorting first notes, beside each record, its first sort order's value as
// one unsigned 64-bit number that sorts the same way (a text's first eight
// bytes, and its next eight beside it), and its text; most comparisons then
// end on those numbers, without reaching into the records, and a tie of
// texts on their sixteen leading bytes is settled on the rest of the noted
// texts.
//
// Thread-safety: one order per cursor start, on the model's thread.
#ifndef KOV_DRIVERS_FILES_FILES_ORDER_H
#define KOV_DRIVERS_FILES_FILES_ORDER_H

#include <drivers/files/FilesQuery.h>
#include <drivers/files/FilesRecord.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kov {

// A record a cursor is to deliver, with its rank among them when no sort
// order applies.
struct FCandidate {
    const FObject* record;
    uint32_t id;
    uint32_t rank;
    // Set by FOrder::sort: the first sort order's value as a number in its
    // direction, and the text of a String one.
    uint64_t lead = 0;
    uint64_t nextLead = 0;  // a text's next eight bytes
    const char* text = nullptr;
};

class FOrder {
public:
    // Binds aKeys to aLayout, the layout of aClassName.  False, with
    // anError, for an attribute the class does not have or a Blob.
    bool bind(const FLayout& aLayout, const std::vector<FSortKey>& aKeys,
              const std::string& aClassName, std::string& anError);

    // Sorts by the sort orders, ties by rank.
    void sort(std::vector<FCandidate>& aCandidates) const;
    // Whether sort orders were bound; without them, the order is the rank.
    bool hasKeys() const { return !myKeys.empty(); }

private:
    struct Key {
        uint32_t position;
        FKind kind;
        bool ascending;
    };

    // Negative, zero or positive as aLeft sorts before, with or after
    // aRight on the sort orders from aFirst on.
    int compare(const FObject& aLeft, const FObject& aRight, size_t aFirst = 0) const;
    // Notes each candidate's lead and text for the first sort order.
    void noteLeads(std::vector<FCandidate>& aCandidates) const;

    std::vector<Key> myKeys;
};

}  // namespace Kov

#endif
