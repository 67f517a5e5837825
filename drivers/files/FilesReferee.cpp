// FilesReferee.cpp: each operation checked against the records it changes,
// then applied, or refused with what the records hold instead.
#include <drivers/files/FilesReferee.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/DBDriver.h>
#include <db/Model.h>
#include <drivers/files/FilesText.h>

#include <algorithm>

namespace Kov {

namespace {

// The texts of a refusal: another program changed what this one read.
const char* const theChanged = "FILES DRIVER: another program changed the store meanwhile: ";
// This is the one refusal text that does not start with theChanged: a restricting association
// blocks the removal whatever other programs did, and it goes with DBDriver::StatusRestricted.
const char* const theRestricted =
    "FILES DRIVER: There are still associated objects stored, that restrict the removal of "
    "this object. The transaction will be aborted";

std::string describe(const Class* aClass, uint32_t anID) {
    return text(aClass->getName()) + " " + std::to_string(anID);
}

std::string describe(const FilesOperation::End& anEnd) { return describe(anEnd.of, anEnd.id); }

// Fills aRefusal and returns false, so each refusing path is a single return. final defaults to
// false, which marks a refusal a later commit might not meet.
bool refuse(FilesReferee::Refusal& aRefusal, std::string aMessage, int aStatus,
            bool aFinal = false) {
    aRefusal.message = std::move(aMessage);
    aRefusal.status = aStatus;
    aRefusal.final = aFinal;
    return false;
}

// "Member 3 is not stored (it may have been removed); it can not be changed".
bool refuseGone(FilesReferee::Refusal& aRefusal, const FilesOperation::End& anEnd,
                const char* aWhat) {
    // A missing record is always refused as final with StatusGone, unlike collisions of values or
    // links.
    return refuse(aRefusal,
                  theChanged + describe(anEnd) +
                      " is not stored (it may have been removed); it can not be " + aWhat,
                  DBDriver::StatusGone, true);
}

// "the link Holds between Book 7 (shelf) and Shelf 5 (items) can not be made".
std::string linkOf(const FTable& aTable, const FTable& bTable, const FilesOperation& anOp) {
    // Each end index is looked up in its own table's layout, even when both objects are of one
    // class. The association name comes from a's end only.
    const FEnd& a = aTable.layout().ends()[static_cast<size_t>(anOp.a.end)];
    const FEnd& b = bTable.layout().ends()[static_cast<size_t>(anOp.b.end)];
    return "the link " + a.association + " between " + describe(anOp.a) + " (" + a.role +
           ") and " + describe(anOp.b) + " (" + b.role + ") can not be " +
           (anOp.kind == FilesOperation::Kind::Link ? "made" : "taken back");
}

// Whether aValues and aRecord hold the same values but for the version.
bool sameValues(const std::vector<FValue>& aValues, const FObject& aRecord, int aVersion) {
    // A different number of values means the records do not line up, so they count as different
    // without comparing positions.
    if (aValues.size() != aRecord.valueCount()) return false;
    for (size_t i = 0; i < aValues.size(); ++i) {
        // The version slot is skipped, since every update steps it. With aVersion -1 (no version
        // field) no index equals it, and every value is compared.
        if (static_cast<int>(i) != aVersion && !sameValue(aValues[i], aRecord.value(i))) {
            return false;
        }
    }
    return true;
}

uint32_t versionOf(const FObject& aRecord, int aVersion) {
    // A layout without a version field reads as version 0, so the step counts in olderThanCopy
    // come out zero. std::get throws std::bad_variant_access if the slot holds no uint32_t.
    return aVersion < 0 ? 0 : std::get<uint32_t>(aRecord.value(static_cast<size_t>(aVersion)));
}

// One more on the stored version of anID's record, which aTable holds.
void stepVersion(FTable& aTable, uint32_t anID) {
    const int version = aTable.layout().versionField();
    if (version < 0) return;
    // The version is read from and written to the same record that change() returns, so steps
    // within one transaction add up: stored 4, two link steps, 6.
    FObject* record = aTable.change(anID);
    record->setValue(static_cast<size_t>(version), FValue(versionOf(*record, version) + 1));
}

bool holds(const FAssociation& anEnd, uint32_t aPartner) {
    // A one-end holds a single id (0 for none) and is compared directly. A many-end's list is
    // searched linearly.
    return anEnd.isOneEnd() ? anEnd.partner() == aPartner
                            : std::find(anEnd.partners().begin(), anEnd.partners().end(),
                                        aPartner) != anEnd.partners().end();
}

}  // namespace

FObject* storedRecord(const FTable& aTable, uint32_t anID) {
    FObject* record = aTable.find(anID);
    // A record that find returns whose own id differs from anID counts as not stored.
    return record != nullptr && record->getID() == anID ? record : nullptr;
}

std::string FilesReferee::nameOf(uint32_t anID, const FEnd& anEnd, const Class* aClass) const {
    if (const std::string* holder = myHolders.holderOf(anID)) {
        return *holder + " " + std::to_string(anID);
    }
    // Of a class whose table is not loaded: named by the class at the
    // partner's end.
    const Association* association =
        aClass->getModel()->getAssociation(anEnd.association.c_str());
    // With no association of that name in the model, the partner is named by its id alone.
    if (association == nullptr) return "the object " + std::to_string(anID);
    const String partnerRole = association->getAssociatedRole(anEnd.role.c_str());
    // The partner's class is the one the association gives the role opposite this end's role.
    return describe(association->getClassFor(partnerRole), anID);
}

bool FilesReferee::steps(const FTable& aTable, const FilesOperation::End& anEnd,
                         const FilesOperation& anOp) const {
    // An object this transaction added goes in again as the transaction
    // left it, with the steps it counted when the operation first applied.
    return anEnd.stepped && !(myReplaying && anOp.applied && aTable.isAdded(anEnd.id));
}

const FObject* FilesReferee::olderThanCopy(const FTable& aTable, const FObject& aStored,
                                           uint32_t anID, const Copy& aCopy) const {
    const int version = aTable.layout().versionField();
    if (version < 0) return nullptr;
    // The record as this transaction found it first, and the version the
    // program read: the copy's, less this change and every earlier step of
    // the transaction.
    const FObject& first =
        aTable.changes().contains(anID) ? *aTable.changes().at(anID) : aStored;
    const int64_t stepsHere = int64_t{versionOf(aStored, version)} - versionOf(first, version);
    // Example: first holds version 5 and stored holds 7, so stepsHere is 2. A copy at version 9
    // with stepsElsewhere 1 gives 9-1-2-1 = 5, not below 5, so the result is null. A copy at
    // version 8 gives 4, so first is returned.
    const int64_t read = int64_t(aCopy.version) - 1 - stepsHere - aCopy.stepsElsewhere;
    return read < int64_t{versionOf(first, version)} ? &first : nullptr;
}

bool FilesReferee::update(FTable& aTable, const FilesOperation& anOp,
                          std::vector<FValue>* aValues, const FObject* aBase,
                          const Copy* aCopy, Refusal& aRefusal) {
    const FObject* stored = storedRecord(aTable, anOp.a.id);
    if (stored == nullptr) return refuseGone(aRefusal, anOp.a, "changed");
    const bool added = aTable.isAdded(anOp.a.id);
    // An object this transaction added goes in again with its values.
    if (myReplaying && added) {
        if (!anOp.applied) stepVersion(aTable, anOp.a.id);
        return true;
    }
    const int version = aTable.layout().versionField();
    // A copy read before another program changed the object, and before
    // the table was read again: which of its values the program changed
    // can not be told.
    const FObject* newer =
        aCopy != nullptr && aValues != nullptr && !added
            ? olderThanCopy(aTable, *stored, anOp.a.id, *aCopy)
            : nullptr;
    // When the copy predates the record, any value differing from it (version aside) is refused as
    // final, since which side changed it can no longer be told.
    if (newer != nullptr && !sameValues(*aValues, *newer, version)) {
        return refuse(aRefusal,
                      theChanged + describe(anOp.a) +
                          " was changed by another program since this one read it",
                      DBDriver::StatusChanged, true);
    }
    // Without aBase, any given values count as a change. With it, values equal to aBase (version
    // aside) count as none.
    const bool changesValues =
        aValues != nullptr && (aBase == nullptr || !sameValues(*aValues, *aBase, version));
    // A collision needs changes on both sides: this transaction's values differ from aBase, and so
    // do the stored ones. If only the other program changed values, this update has no value
    // change and only steps the version.
    if (changesValues && aBase != nullptr && !stored->sameValues(*aBase, version)) {
        return refuse(aRefusal, theChanged + describe(anOp.a) + " had its values changed by both",
                      DBDriver::StatusChanged);
    }
    // An update with no change of values still steps the version, so each update counts once.
    if (!changesValues) {
        stepVersion(aTable, anOp.a.id);
        return true;
    }
    // aValues is changed in place: a stored version of 6 goes in as 7.
    if (version >= 0) {
        (*aValues)[static_cast<size_t>(version)] = FValue(versionOf(*stored, version) + 1);
    }
    // setValues replaces all values. When aBase is given, the check above has shown the stored
    // values equal to aBase, so no value another program stored is lost.
    aTable.change(anOp.a.id)->setValues(*aValues);
    return true;
}

bool FilesReferee::isRestricted(const FTable& aTable, const FObject& aRecord,
                                const FilesOperation& anOp) const {
    const std::vector<FEnd>& ends = aTable.layout().ends();
    Model* model = anOp.a.of->getModel();
    for (size_t i = 0; i < ends.size(); ++i) {
        // One-ends and empty many-ends are skipped, since only a many-end still holding partners
        // can restrict. An association the model does not know never restricts.
        if (ends[i].oneEnd || aRecord.ends()[i].partners().empty()) continue;
        const Association* association = model->getAssociation(ends[i].association.c_str());
        if (association != nullptr &&
            association->getConsistencyRule() == Association::Restricted) {
            return true;
        }
    }
    return false;
}

void FilesReferee::noteLeft(const FTable& aTable, const FObject& aRecord,
                            const FilesOperation& anOp) {
    const std::vector<FEnd>& ends = aTable.layout().ends();
    for (size_t i = 0; i < ends.size(); ++i) {
        const FAssociation& links = aRecord.ends()[i];
        auto note = [&](uint32_t aPartner) {
            myLeft.push_back(Left{aPartner, theChanged + describe(anOp.a) + " is linked to " +
                                                nameOf(aPartner, ends[i], anOp.a.of) + " at " +
                                                endName(ends[i]) +
                                                ", which this program did not read; it can "
                                                "not be removed"});
        };
        // Every partner still held is noted, at one-ends and many-ends alike, and a one-end
        // holding 0 has none. Whether a note refuses is decided only in settle, once every removal
        // of the transaction is known.
        if (!links.isOneEnd()) {
            for (uint32_t partner : links.partners()) note(partner);
        } else if (links.partner() != 0) {
            note(links.partner());
        }
    }
}

bool FilesReferee::settle(Refusal& aRefusal) const {
    for (const Left& left : myLeft) {
        // The first noted link whose partner the transaction did not also remove refuses the
        // transaction, with the message noteLeft built. Notes are checked in the order the
        // removals were made.
        if (myRemoved.count(left.partner) == 0) {
            return refuse(aRefusal, left.refusal, DBDriver::StatusChanged);
        }
    }
    return true;
}

bool FilesReferee::remove(FTable& aTable, const FilesOperation& anOp, const FObject* aBase,
                          Refusal& aRefusal) {
    const FObject* stored = storedRecord(aTable, anOp.a.id);
    if (stored == nullptr) return refuseGone(aRefusal, anOp.a, "removed");
    // Any value the other program changed refuses a removal, not only values this transaction
    // changed, since removing drops whatever was stored.
    if (aBase != nullptr && !stored->sameValues(*aBase, aTable.layout().versionField())) {
        return refuse(aRefusal,
                      theChanged + describe(anOp.a) +
                          " was changed by the other program and removed by this one",
                      DBDriver::StatusChanged);
    }
    // This check comes before noteLeft, so a restricted removal adds nothing to myLeft or
    // myRemoved.
    if (isRestricted(aTable, *stored, anOp)) {
        return refuse(aRefusal, theRestricted, DBDriver::StatusRestricted);
    }
    // The links are noted before the record is removed, because noteLeft reads its ends. The id
    // joins myRemoved, which settle checks partners against.
    noteLeft(aTable, *stored, anOp);
    myRemoved.insert(anOp.a.id);
    aTable.removeRecord(anOp.a.id);
    myHolders.leave(anOp.a.id, text(anOp.a.of->getName()));
    return true;
}

std::string FilesReferee::disagreement(const FObject& aRecord, const FilesOperation::End& anEnd,
                                       const FEnd& aLayoutEnd, uint32_t aPartner, bool anAdd,
                                       bool aNew) const {
    const FAssociation& held = aRecord.ends()[static_cast<size_t>(anEnd.end)];
    const std::string at = " at " + endName(aLayoutEnd);
    if (held.isOneEnd()) {
        // A one-end must be empty (0) for a new link, or hold exactly aPartner for one taken back.
        // Taking back a link to 5 while the end holds 6 reports it linked to object 6's name.
        const uint32_t expected = anAdd ? 0 : aPartner;
        if (held.partner() == expected) return {};
        return describe(anEnd) + " is linked to " +
               (held.partner() == 0 ? std::string("nothing")
                                    : nameOf(held.partner(), aLayoutEnd, anEnd.of)) +
               at;
    }
    if (anAdd) {
        // When either object was added by this transaction nobody else can have linked them, so
        // the many-end is not searched. Otherwise a partner already there means another program
        // made the link.
        if (aNew || !holds(held, aPartner)) return {};
        return describe(anEnd) + " holds " + nameOf(aPartner, aLayoutEnd, anEnd.of) + at +
               " already";
    }
    if (holds(held, aPartner)) return {};
    return describe(anEnd) + " does not hold " + nameOf(aPartner, aLayoutEnd, anEnd.of) + at;
}

FilesReferee::Linked FilesReferee::linkedOf(const FilesOperation& anOp) {
    // The same link whichever object the engine names first.
    const std::pair<uint32_t, int32_t> a{anOp.a.id, anOp.a.end};
    const std::pair<uint32_t, int32_t> b{anOp.b.id, anOp.b.end};
    // Ordering the (id, end) pairs makes the key independent of which object anOp names first: 9
    // end 0 with 4 end 1, and 4 end 1 with 9 end 0, both give (4, 1, 9, 0).
    const auto& [low, high] = a < b ? std::pair(a, b) : std::pair(b, a);
    return Linked{low.first, low.second, high.first, high.second};
}

bool FilesReferee::madeHere(const FTable& aTable, const FObject& a, const FTable& bTable,
                            const FObject& b, const FilesOperation& anOp, bool anAdded) const {
    // Between objects stored before, only a link recorded in myLinked was made here. Links of an
    // added object are never recorded, so they are judged by the ends alone.
    if (!anAdded && myLinked.count(linkedOf(anOp)) == 0) return false;
    // The cheaper end first: a one-end, or the short list of an object
    // this transaction added.
    const FAssociation& aLinks = a.ends()[static_cast<size_t>(anOp.a.end)];
    const FAssociation& bLinks = b.ends()[static_cast<size_t>(anOp.b.end)];
    const bool bFirst = !aLinks.isOneEnd() && (bLinks.isOneEnd() || (bTable.isAdded(anOp.b.id) &&
                                                                      !aTable.isAdded(anOp.a.id)));
    // && stops at the first end that lacks the partner, so testing the cheaper end first can spare
    // searching a long many-end.
    return bFirst ? holds(bLinks, anOp.a.id) && holds(aLinks, anOp.b.id)
                  : holds(aLinks, anOp.b.id) && holds(bLinks, anOp.a.id);
}

bool FilesReferee::link(FTable& aTable, FTable& bTable, const FilesOperation& anOp,
                        Refusal& aRefusal) {
    const bool add = anOp.kind == FilesOperation::Kind::Link;
    const FObject* a = storedRecord(aTable, anOp.a.id);
    const FObject* b = storedRecord(bTable, anOp.b.id);
    if (a == nullptr || b == nullptr) {
        // When both records are missing, a is the one named.
        const FilesOperation::End& gone = a == nullptr ? anOp.a : anOp.b;
        return refuse(aRefusal,
                      theChanged + linkOf(aTable, bTable, anOp) + ": " + describe(gone) +
                          " is not stored (it may have been removed)",
                      DBDriver::StatusGone, true);
    }
    const bool added = aTable.isAdded(anOp.a.id) || bTable.isAdded(anOp.b.id);
    // A link this transaction made already is found as it left it: made
    // again, it stays as it is.
    const bool again = add && madeHere(aTable, *a, bTable, *b, anOp, added);
    if (!again) {
        const FEnd& aEnd = aTable.layout().ends()[static_cast<size_t>(anOp.a.end)];
        const FEnd& bEnd = bTable.layout().ends()[static_cast<size_t>(anOp.b.end)];
        // b's end is checked only when a's agrees, so a refusal names the first end that
        // disagrees.
        std::string why = disagreement(*a, anOp.a, aEnd, anOp.b.id, add, added);
        if (why.empty()) why = disagreement(*b, anOp.b, bEnd, anOp.a.id, add, added);
        if (!why.empty()) {
            return refuse(aRefusal, theChanged + linkOf(aTable, bTable, anOp) + ": " + why,
                          DBDriver::StatusChanged);
        }
        // The ends change only after both agree, so a refused link leaves both records as they
        // were.
        FAssociation& aLinks = aTable.change(anOp.a.id)->ends()[static_cast<size_t>(anOp.a.end)];
        add ? aLinks.add(anOp.b.id) : aLinks.remove(anOp.b.id);
        FAssociation& bLinks = bTable.change(anOp.b.id)->ends()[static_cast<size_t>(anOp.b.end)];
        add ? bLinks.add(anOp.a.id) : bLinks.remove(anOp.a.id);
    }
    // The steps apply even to a link found already made, so each of the engine's two queued
    // additions still counts its step.
    if (steps(aTable, anOp.a, anOp)) stepVersion(aTable, anOp.a.id);
    if (steps(bTable, anOp.b, anOp)) stepVersion(bTable, anOp.b.id);
    // Only links between objects stored before are recorded, matching the only case in which
    // madeHere consults myLinked.
    if (add && !added) myLinked.insert(linkedOf(anOp));
    return true;
}

}  // namespace Kov
