// FilesMerge.cpp: three-way merge of one class's records: the state this
// transaction started from, what it made of it, and what is stored now.
#include <drivers/files/FilesMerge.h>

#include <algorithm>
#include <map>

namespace Kov {

namespace {

// Counts how often anID appears; ids may repeat in a many-end, so merging works on counts, not on
// membership.
size_t occurrences(const std::vector<uint32_t>& anIDs, uint32_t anID) {
    return static_cast<size_t>(std::count(anIDs.begin(), anIDs.end(), anID));
}

// A many-end: theirs, less the links this transaction removed that the
// other program did not remove as well, plus the links it added that the
// other program did not add as well.
std::vector<uint32_t> mergeMany(const std::vector<uint32_t>& aBase,
                                const std::vector<uint32_t>& aMine,
                                const std::vector<uint32_t>& aTheirs) {
    // Subtraction that stops at zero: beyond(3, 5) is 0 and beyond(5, 3) is 2.
    auto beyond = [](size_t aCount, size_t aLimit) { return aCount > aLimit ? aCount - aLimit : 0; };
    std::vector<uint32_t> result = aTheirs;
    std::map<uint32_t, size_t> done;
    // For each distinct id, removes as many copies as this transaction took out beyond those the
    // other program took out. Example: base holds 7 twice, mine once and theirs twice gives one
    // removal; with theirs at zero, it gives none.
    for (uint32_t id : aBase) {
        // done keeps an id that repeats in aBase from being handled once per copy.
        if (done.count(id) != 0) continue;
        const size_t base = occurrences(aBase, id);
        const size_t toRemove =
            beyond(beyond(base, occurrences(aMine, id)), beyond(base, occurrences(aTheirs, id)));
        done[id] = toRemove;
        for (size_t n = 0; n < toRemove; ++n) {
            result.erase(std::find(result.begin(), result.end(), id));
        }
    }
    // Each copy of an id in aMine may push one more, until added reaches wanted. With base at
    // zero, mine one and theirs one, wanted is 0, so a link both added stays once.
    std::map<uint32_t, size_t> added;
    for (uint32_t id : aMine) {
        const size_t base = occurrences(aBase, id);
        const size_t wanted =
            beyond(beyond(occurrences(aMine, id), base), beyond(occurrences(aTheirs, id), base));
        if (added[id] < wanted) {
            result.push_back(id);
            ++added[id];
        }
    }
    return result;
}

// Holds references to both tables and the class name, so it lives for one mergeChanges call.
// myError carries the first collision's message from collide to run.
class Merger {
public:
    Merger(const FTable& aMine, const std::string& aClassName, FTable& aTheirs)
        : myMine(aMine), myClassName(aClassName), myTheirs(aTheirs) {}

    bool run(std::string& anError) {
        // Stops at the first record that collides; records merged before it are already in
        // myTheirs.
        for (const auto& [id, base] : myMine.changes()) {
            if (!mergeRecord(id, base)) {
                anError = "another program changed the store meanwhile: " + myError;
                return false;
            }
        }
        return true;
    }

private:
    // aWhat follows the object's name: "Book 12 was removed by both".
    bool collide(uint32_t anID, const std::string& aWhat) {
        myError = myClassName + " " + std::to_string(anID) + " " + aWhat;
        return false;
    }

    bool mergeRecord(uint32_t anID, const std::optional<FObject>& aBase) {
        const FObject* mine = myMine.find(anID);
        const FObject* theirs = myTheirs.find(anID);
        // No base state means this transaction added the record.
        if (!aBase) {
            if (mine == nullptr) return true;  // added and removed again
            if (theirs != nullptr) return collide(anID, "is stored by the other program too");
            myTheirs.insert(FObject(*mine));
            return true;
        }
        if (mine == nullptr) {
            if (theirs == nullptr) return collide(anID, "was removed by both");
            if (!theirs->sameAs(*aBase)) {
                return collide(anID, "was changed by the other program and removed by this one");
            }
            myTheirs.erase(anID);
            return true;
        }
        // Mine equal to the base means this transaction left the record as it found it, so the
        // other program's version stays.
        if (mine->sameAs(*aBase)) return true;  // changed and changed back
        if (theirs == nullptr) return collide(anID, "was removed by the other program and changed by this one");
        FObject merged(*theirs);
        // Values changed by both collide even when the new values agree, since mine is never
        // compared with theirs.
        if (!mine->sameValues(*aBase)) {
            if (!theirs->sameValues(*aBase)) {
                return collide(anID, "had its values changed by both");
            }
            merged.setValues(mine->valueList());
        }
        // Ends are paired by index, which relies on both tables sharing one layout.
        for (size_t i = 0; i < merged.ends().size(); ++i) {
            if (!mergeEnd(aBase->ends()[i], mine->ends()[i], merged.ends()[i])) {
                return collide(anID, "had its association end " +
                                         endName(myMine.layout().ends()[i]) +
                                         " set to different partners by both");
            }
        }
        myTheirs.insert(std::move(merged));
        return true;
    }

    // aTheirs becomes the merged end; false when both set a one-end to
    // different partners.
    static bool mergeEnd(const FAssociation& aBase, const FAssociation& aMine,
                         FAssociation& aTheirs) {
        // An end this transaction left alone keeps whatever the other program made of it.
        if (aMine == aBase) return true;
        if (aMine.isOneEnd()) {
            // A one-end takes mine when theirs is unchanged or already holds the same partner.
            if (!(aTheirs == aBase) && !(aTheirs == aMine)) return false;
            aTheirs = aMine;
            return true;
        }
        FAssociation merged(false);
        // A many-end is rebuilt from the merged id list, in that list's order.
        for (uint32_t id : mergeMany(aBase.partners(), aMine.partners(), aTheirs.partners())) {
            merged.add(id);
        }
        aTheirs = std::move(merged);
        return true;
    }

    const FTable& myMine;
    const std::string& myClassName;
    FTable& myTheirs;
    std::string myError;
};

}  // namespace

bool mergeChanges(const FTable& aMine, const std::string& aClassName, FTable& aTheirs,
                  std::string& anError) {
    return Merger(aMine, aClassName, aTheirs).run(anError);
}

}  // namespace Kov
