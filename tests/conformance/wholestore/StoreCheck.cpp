// StoreCheck.cpp: the consistency of a Workplace store's account.
#include "StoreCheck.h"

#include "WorkplaceEnds.h"

#include <algorithm>
#include <map>
#include <set>

namespace wholestore {

namespace {

std::string idList(const std::vector<unsigned long>& anIDs) {
    std::string text = "[";
    for (size_t i = 0; i < anIDs.size(); ++i) text += (i > 0 ? " " : "") + std::to_string(anIDs[i]);
    return text + "]";
}

// Returns the ids the end lists, or a shared empty vector when the account has no entry under the
// end's key; the empty vector is static so that the returned reference stays valid after the call.
const std::vector<unsigned long>& idsAt(const StoredObject& anObject, const End& anEnd) {
    static const std::vector<unsigned long> theNone;
    auto found = anObject.ends.find(anEnd.key());
    return found == anObject.ends.end() ? theNone : found->second;
}

// A linear search over the ids in the order read, since a list may hold a partner twice.
bool names(const StoredObject& anObject, const End& anEnd, unsigned long anID) {
    const std::vector<unsigned long>& ids = idsAt(anObject, anEnd);
    return std::find(ids.begin(), ids.end(), anID) != ids.end();
}

// Checks rules 1, 3 and 4 for one end of one held object; each listed partner yields at most one
// fault, and the checks run in this order because each later one needs the earlier ones to have
// passed.
void checkEnd(const StoreAccount& anAccount, unsigned long anID, const StoredObject& anObject,
              const End& anEnd, std::vector<std::string>& aFaults) {
    const std::vector<unsigned long>& ids = idsAt(anObject, anEnd);
    const std::string holder = anAccount.nameOf(anID) + " " + anEnd.role;
    // A one-end with several ids is reported once as a whole, and its ids still go through the
    // loop, so they can add faults of their own.
    if (anEnd.one && ids.size() > 1) {
        aFaults.push_back(holder + " names several partners " + idList(ids));
    }
    std::set<unsigned long> seen;
    for (unsigned long partner : ids) {
        // insert returns false for an id already seen: for [4 4 9] the second 4 is reported as
        // twice, while the first 4 and 9 are checked once each.
        if (!seen.insert(partner).second) {
            aFaults.push_back(holder + " names " + std::to_string(partner) + " twice " +
                              idList(ids));
            continue;
        }
        // This must come before objects.at below, which throws for an id absent from the account.
        if (!anAccount.holds(partner)) {
            aFaults.push_back(holder + " names " + std::to_string(partner) +
                              ", which the store does not hold");
            continue;
        }
        const StoredObject& other = anAccount.objects.at(partner);
        // Checked before the back end, since partnerOf yields the end of anEnd's partner class,
        // which is meaningful only for an object of that class.
        if (other.className != anEnd.partnerClass) {
            aFaults.push_back(holder + " names " + anAccount.nameOf(partner) + ", not a " +
                              anEnd.partnerClass);
            continue;
        }
        // The partner's end of the same association, e.g. Person's Seating.desk gives Desk's
        // Seating.occupant.
        const End& back = partnerOf(anEnd);
        if (!names(other, back, anID)) {
            aFaults.push_back("the ends disagree: " + holder + " names " +
                              anAccount.nameOf(partner) + ", whose " + back.role + " names " +
                              idList(idsAt(other, back)));
        }
    }
}

// 2: the holders that name each one-end partner.
void checkOwners(const StoreAccount& anAccount, std::vector<std::string>& aFaults) {
    for (const End& end : workplaceEnds()) {
        // Only an association with a one-end on both sides (Seating) passes; Holding's shelf is a
        // one-end whose partner end is many, so many books naming one shelf are allowed. Both
        // Seating ends pass, so a person named by two desks is reported as well as a desk named by
        // two persons.
        if (!end.one || !partnerOf(end).one) continue;
        // Holders per partner id, gathered in ascending holder id because the account's map is
        // ordered.
        std::map<unsigned long, std::vector<unsigned long>> holders;
        for (const auto& [id, object] : anAccount.objects) {
            if (object.className != end.className) continue;
            for (unsigned long partner : idsAt(object, end)) holders[partner].push_back(id);
        }
        for (const auto& [partner, named] : holders) {
            if (named.size() > 1) {
                aFaults.push_back(anAccount.nameOf(partner) + " is named by " +
                                  std::to_string(named.size()) + " holders of " + end.role + " " +
                                  idList(named));
            }
        }
    }
}

}  // namespace

std::vector<std::string> inconsistencies(const StoreAccount& anAccount) {
    std::vector<std::string> faults;
    // Problems come first, verbatim, ahead of the faults they may explain.
    for (const std::string& problem : anAccount.problems) faults.push_back(problem);
    for (const auto& [id, object] : anAccount.objects) {
        // An entry without a class holds links of an id the store does not hold; only nonempty
        // lists are reported.
        if (object.className.empty()) {
            for (const auto& [key, ids] : object.ends) {
                if (ids.empty()) continue;
                faults.push_back("the store keeps links " + key + " " + idList(ids) + " of " +
                                 std::to_string(id) + ", which it does not hold");
            }
            continue;
        }
        for (const End* end : endsOf(object.className)) checkEnd(anAccount, id, object, *end, faults);
    }
    // Runs once over the whole account, after every end has been checked.
    checkOwners(anAccount, faults);
    return faults;
}

// Only ids with a class in either account are compared; an id held by just one side is reported
// once and not compared further.
std::vector<std::string> differences(const StoreAccount& aRead, const StoreAccount& aStored) {
    std::vector<std::string> found;
    std::set<unsigned long> ids;
    for (const auto& [id, object] : aRead.objects) {
        if (!object.className.empty()) ids.insert(id);
    }
    for (const auto& [id, object] : aStored.objects) {
        if (!object.className.empty()) ids.insert(id);
    }
    for (unsigned long id : ids) {
        if (!aRead.holds(id)) {
            found.push_back("a fresh program does not find " + aStored.nameOf(id) +
                            ", which the store holds");
            continue;
        }
        if (!aStored.holds(id)) {
            found.push_back("a fresh program reads " + aRead.nameOf(id) +
                            ", which the store does not hold");
            continue;
        }
        const StoredObject& read = aRead.objects.at(id);
        const StoredObject& stored = aStored.objects.at(id);
        const std::string name = aStored.nameOf(id);
        // Class, note and score are compared together and reported on one line.
        if (read.className != stored.className || read.note != stored.note ||
            read.score != stored.score) {
            found.push_back("a fresh program reads " + name + " as " + read.className + " \"" +
                            read.note + "\" " + std::to_string(read.score) +
                            ", the store holds " + stored.className + " \"" + stored.note +
                            "\" " + std::to_string(stored.score));
        }
        // The stored class's ends; the read class is equal here or was reported above.
        for (const End* end : endsOf(stored.className)) {
            // Partners the store does not hold are inconsistencies, which a
            // fetch may pass over.
            std::set<unsigned long> stores;
            // Both sides keep only partners the store holds and compare as sets, so order,
            // duplicates and dangling ids make no difference here.
            for (unsigned long partner : idsAt(stored, *end)) {
                if (aStored.holds(partner)) stores.insert(partner);
            }
            std::set<unsigned long> reads;
            for (unsigned long partner : idsAt(read, *end)) {
                if (aStored.holds(partner)) reads.insert(partner);
            }
            if (reads != stores) {
                found.push_back("a fresh program reads " + name + " " + end->role + " as " +
                                idList({reads.begin(), reads.end()}) + ", the store holds " +
                                idList({stores.begin(), stores.end()}));
            }
        }
    }
    return found;
}

namespace {

// E.g. "Book 12 "n" 3 Holding.shelf=[4]"; ends go in key order and empty lists are left out, so
// two equal objects give equal text.
std::string objectText(const StoreAccount& anAccount, unsigned long anID) {
    const StoredObject& object = anAccount.objects.at(anID);
    std::string text = anAccount.nameOf(anID) + " \"" + object.note + "\" " +
                       std::to_string(object.score);
    for (const auto& [key, ids] : object.ends) {
        if (!ids.empty()) text += " " + key + "=" + idList(ids);
    }
    return text;
}

}  // namespace

// Unlike differences(), entries without a class also count, and an object changes when its text
// changes: an end that went from no entry to an empty list is no change.
std::vector<std::string> changesBetween(const StoreAccount& aBefore, const StoreAccount& anAfter) {
    std::vector<std::string> changes;
    std::set<unsigned long> ids;
    for (const auto& [id, object] : aBefore.objects) ids.insert(id);
    for (const auto& [id, object] : anAfter.objects) ids.insert(id);
    for (unsigned long id : ids) {
        const bool before = aBefore.objects.count(id) > 0;
        const bool after = anAfter.objects.count(id) > 0;
        const std::string was = before ? objectText(aBefore, id) : "nothing";
        const std::string is = after ? objectText(anAfter, id) : "nothing";
        if (was != is) changes.push_back(was + " became " + is);
    }
    return changes;
}

}  // namespace wholestore
