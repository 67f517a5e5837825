// FilesReferee.h: applies a transaction's operations to the tables of the
// classes they concern, each only where the tables hold what the
// transaction read.
//
// Several programs may change one flat-file store.  A commit applies its
// transaction's operations, in the engine's order, to the store's records
// as they are at that moment, under the store's lock (FilesDriverReplay.cpp);
// the referee decides, operation by operation, whether the records still
// hold what the transaction read, and refuses the first that does not, so
// that nothing of the transaction is stored.  What a transaction read
// follows from each operation, since the engine queues the removal of every
// former link it believes in before a new link:
//   1. A link made or taken back needs both objects stored (stored before,
//      or added earlier in the transaction, and not removed).
//   2. Made: a one-end holds no partner, and is set to the partner; a
//      many-end does not hold the partner, and gains it once.  Taken back:
//      a one-end holds the partner, and is cleared; a many-end holds it, and
//      loses it once.  A many-end is only ever changed by such one-entry
//      steps.  Nobody but this transaction can have linked an object it
//      added, so a many-end of such a link is not searched for the
//      partner.  A link this transaction made already (the engine queues
//      each of two additions of one link) is found as it left it, and
//      stays as it is: the store holds it once.
//   3. A removal needs the object stored, and no link at any of its ends
//      once the transaction took back its own: a many-end of a restricting
//      association that still holds partners restricts the removal
//      (DBDriver::StatusRestricted).  Any other link left must be to an
//      object the transaction removes too (the engine, removing two linked
//      objects, takes back no link between them); else another program
//      made it since this one read the object (DBDriver::StatusChanged),
//      which only the end of the transaction tells (settle()).
//   4. A change of values needs the object stored; given the record as the
//      transaction first read it, values another program changed since
//      collide with this transaction's own changes.  A copy of the object
//      older than that record (its version says so) tells no such record:
//      its values are refused where they differ from the table's.
//   5. Versions count: each update steps the stored version by one, and a
//      link steps the version of each object whose version the engine
//      stepped for it (FilesOperation::End::stepped), so that the stored
//      version is what it was plus what this transaction counted, and no
//      refresh reports a change that did not happen.
// A refused operation changes nothing.  A refusal names the object, or the
// link (its association, both objects and their roles), and why.
//
// Replaying (a commit putting the transaction onto records another program
// committed since they were read), an object the transaction added goes in
// as the transaction left it (its values and version), and so gets no
// version step from an operation that already counted it when it first
// applied.
//
// Thread-safety: none; one referee per transaction, on the driver's thread.
#ifndef KOV_DRIVERS_FILES_FILES_REFEREE_H
#define KOV_DRIVERS_FILES_FILES_REFEREE_H

#include <drivers/files/FIdHolders.h>
#include <drivers/files/FTable.h>
#include <drivers/files/FilesOperation.h>

#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace Kov {

class FilesReferee {
public:
    // Why an operation was refused.  final: an object it names is not
    // stored, which no later commit of another program can change (ids are
    // never handed out again); otherwise the records may have been read
    // before another program changed them.
    struct Refusal {
        std::string message;
        int status = 0;  // a DBDriver::Status
        bool final = false;
    };

    // aHolders follows the records the referee removes.
    explicit FilesReferee(FIdHolders& aHolders, bool aReplaying = false)
        : myHolders(aHolders), myReplaying(aReplaying) {}

    // The program's copy of an object it changes: its version (the engine
    // has counted this change and every earlier step of the transaction on
    // it) and the steps of the transaction the table does not hold yet
    // (operations left to the commit).
    struct Copy {
        uint64_t version;
        uint32_t stepsElsewhere;
    };
    // anOp (an update) on aTable, its object's class's table.  aValues, when
    // given, are the object's new values in layout order; the version among
    // them is set to the stored one plus one.  aBase, when given, is the
    // record as the transaction first read it: values another program
    // changed since, where the transaction changed them too, refuse.
    // aCopy, when given, tells a copy read before the table's record: its
    // values, where they differ from that record, refuse (for good).
    bool update(FTable& aTable, const FilesOperation& anOp, std::vector<FValue>* aValues,
                const FObject* aBase, const Copy* aCopy, Refusal& aRefusal);
    // anOp (a removal) on aTable; aBase as for update: values another
    // program changed since refuse the removal.
    bool remove(FTable& aTable, const FilesOperation& anOp, const FObject* aBase,
                Refusal& aRefusal);
    // anOp (a link made or taken back) between the records of aTable (its
    // a) and bTable (its b), which may be one table.
    bool link(FTable& aTable, FTable& bTable, const FilesOperation& anOp, Refusal& aRefusal);
    // At the end of the transaction: refuses it when a removed object was
    // left linked to an object the transaction does not remove.
    bool settle(Refusal& aRefusal) const;
    // A new transaction: what the last one did is forgotten.
    void forget() {
        myLinked.clear();
        myRemoved.clear();
        myLeft.clear();
    }

private:
    // A link made by this transaction between two objects stored before
    // it: the id and end of each, the lower first.
    using Linked = std::tuple<uint32_t, int32_t, uint32_t, int32_t>;
    static Linked linkedOf(const FilesOperation& anOp);
    // Whether the link anOp makes between a and b is one this transaction
    // made already (anAdded: one of the two was added by it), still held
    // at both ends.
    bool madeHere(const FTable& aTable, const FObject& a, const FTable& bTable, const FObject& b,
                  const FilesOperation& anOp, bool anAdded) const;

    // Why anEnd of aRecord does not hold what the transaction read for a
    // link with aPartner (made when anAdd, else taken back); empty when it
    // does.  aNew: one of the two was added by this transaction.
    std::string disagreement(const FObject& aRecord, const FilesOperation::End& anEnd,
                             const FEnd& aLayoutEnd, uint32_t aPartner, bool anAdd,
                             bool aNew) const;
    // The record as this transaction first found anID, when aCopy of it
    // was read before that record was (its version is older); else null.
    const FObject* olderThanCopy(const FTable& aTable, const FObject& aStored, uint32_t anID,
                                 const Copy& aCopy) const;
    // Whether anEnd's object gets the version step of anOp now.
    bool steps(const FTable& aTable, const FilesOperation::End& anEnd,
               const FilesOperation& anOp) const;
    // A link a removed object was left with: its partner, and why the
    // removal is refused unless the partner goes too.
    struct Left {
        uint32_t partner;
        std::string refusal;
    };
    // Whether a many-end of a restricting association of aRecord holds
    // partners.
    bool isRestricted(const FTable& aTable, const FObject& aRecord,
                      const FilesOperation& anOp) const;
    // Notes the links aRecord, about to be removed, is left with.
    void noteLeft(const FTable& aTable, const FObject& aRecord, const FilesOperation& anOp);
    // The partner anID of anEnd of an object of aClass: "Book 7" by the
    // class that holds it, or by the class at the partner's end ("Item 7")
    // when no loaded table holds it.
    std::string nameOf(uint32_t anID, const FEnd& anEnd, const Class* aClass) const;

    FIdHolders& myHolders;
    bool myReplaying;
    std::set<Linked> myLinked;
    std::unordered_set<uint32_t> myRemoved;
    std::vector<Left> myLeft;
};

// The record of anID in aTable; null when it holds none.
FObject* storedRecord(const FTable& aTable, uint32_t anID);

}  // namespace Kov

#endif
