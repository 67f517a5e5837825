// SqlLinkEnds.cpp: the one-link columns of a link.
#include <drivers/sqlsupport/SqlLinkEnds.h>

#include <drivers/sqlsupport/SqlReservedWords.h>

#include <db/Association.h>
#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/StoreNames.h>
#include <db/TypedHandler.h>

namespace Kov {

namespace {

// One end of a link: anObject's column for aRole, holding aPartner.
struct End {
    Instance* object;
    const String& role;
    Instance* partner;
};

// "UPDATE <table> SET ": the table of anObject's own class, checked.
String updateOf(Instance* anObject, SqlRefereeStore& aStore) {
    const String& className = anObject->getClass()->getName();
    aStore.requireName(className, "class");
    return "UPDATE " + aStore.words().written(className) + " SET ";
}

// anEnd's one-link column for aRole of anAssociation, its names checked and
// written as the store writes them.
String columnOf(const String& aRole, Association* anAssociation, SqlRefereeStore& aStore) {
    aStore.requireName(aRole, "role");
    aStore.requireName(anAssociation->getName(), "association");
    return aStore.words().written(StoreNames::oneLinkColumn(aRole, anAssociation->getName()));
}

String whereIs(Instance* anObject) {
    return "KovVersion = KovVersion + 1 WHERE KovObjectID = " + String(anObject->getObjectID());
}

// What anEnd's column holds once the link is made (aMaking) or taken back,
// and what it must hold before: what the transaction read (nobody to make
// the link, the partner to take it back), or for a repeat what the commit
// set.
unsigned long setOf(bool aMaking, const End& anEnd) {
    return aMaking ? anEnd.partner->getObjectID() : 0;
}

unsigned long expectedOf(bool aMaking, const End& anEnd, const SqlLink& aLink,
                         const SqlCommitLedger& aLedger) {
    if (aLedger.didAlready(aLink, aMaking)) return setOf(aMaking, anEnd);
    return aMaking ? 0 : anEnd.partner->getObjectID();
}

// How a link writes an end.
enum class Write {
    Checked,    // the column and the version compared, the version stepped
    Unchecked,  // the column compared, the version stepped
    Column,     // the column compared, the version left to the row's own write
    Inserted,   // the column compared with what the commit left, the version stepped
    Carried     // the column compared with what the commit left; the insert carries it
};

// The column compared with what it must hold and set as the link says.
String endText(bool aMaking, const End& anEnd, const SqlLink& aLink, Write aWrite,
               const SqlCommitLedger& aLedger, SqlRefereeStore& aStore) {
    const String column = columnOf(anEnd.role, aLink.association, aStore);
    const String id(anEnd.object->getObjectID());
    const String set = column + " = " + String(setOf(aMaking, anEnd));
    const String compare =
        " AND " + column + " = " + String(expectedOf(aMaking, anEnd, aLink, aLedger));
    if (aWrite == Write::Column) {
        return updateOf(anEnd.object, aStore) + set + " WHERE KovObjectID = " + id + compare;
    }
    String text = updateOf(anEnd.object, aStore) + set + ", " + whereIs(anEnd.object) + compare;
    if (aWrite == Write::Checked) {
        text += " AND KovVersion = " + String(anEnd.object->getVersion() - 1);
    }
    return text;
}

// Writes anEnd as aWrite says.  An inserted row's column is compared with
// what the commit's earlier links left in it, where they left something,
// and at most its version steps.
bool writeEnd(bool aMaking, const End& anEnd, const SqlLink& aLink, Write aWrite,
              SqlCommitLedger& aLedger, SqlRefereeStore& aStore, String& aRefusal) {
    if (aWrite == Write::Inserted || aWrite == Write::Carried) {
        const SqlCommitLedger::End* left =
            aLedger.leftIn(anEnd.object, anEnd.role, aLink.association);
        if (left != nullptr && left->partnerID != expectedOf(aMaking, anEnd, aLink, aLedger)) {
            aRefusal = sqlUnsettledLinkRefusal(anEnd.object, anEnd.role, left->partnerID, aLink,
                                               aMaking);
            return false;
        }
    }
    if (aWrite == Write::Carried) {
        aLedger.leaves({anEnd.object, anEnd.role, aLink.association, setOf(aMaking, anEnd)});
        return true;
    }
    const String text = aWrite == Write::Inserted
                            ? updateOf(anEnd.object, aStore) + whereIs(anEnd.object)
                            : endText(aMaking, anEnd, aLink, aWrite, aLedger, aStore);
    aLedger.leaves({anEnd.object, anEnd.role, aLink.association, setOf(aMaking, anEnd)});
    if (aStore.rowsChanged(text) == 1) return true;
    aRefusal = sqlChangedLinkRefusal(anEnd.object, aLink, aMaking);
    return false;
}

// The partner's id anObject's one-member of (anAssociation, aRole) holds.
class MemberPartner : public MemberOnlyHandler<MemberPartner> {
public:
    MemberPartner(const String& anAssociation, const String& aRole)
        : myAssociation(anAssociation), myRole(aRole) {}

    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule) {
        if (anAssociation == myAssociation && aRole == myRole) {
            found = true;
            partnerID = aMember->getObjectID();
        }
    }
    void onManyAssociated(const String&, const String&, ManyAssociatedInstances*) {}

    bool found = false;
    unsigned long partnerID = 0;

private:
    const String& myAssociation;
    const String& myRole;
};

// Writes the holder's end (a's, whose end is one); aWritten: a's own action
// in this commit writes its row (and steps its version).
bool writeHolderEnd(bool aMaking, const SqlLink& aLink, bool aWritten, SqlCommitLedger& aLedger,
                    SqlRefereeStore& aStore, String& aRefusal) {
    Instance* holder = aLink.a;
    // Its own removal later in the commit takes the row; a holder marked
    // removed otherwise (found gone when read again) is written, and its
    // row found gone.
    if (aWritten && holder->isRemoved()) return true;
    const End end{holder, aLink.aRole, aLink.b};
    if (aLedger.isInserted(holder->getObjectID())) {
        // The insert carries the link; the engine stepped no version for it
        // when the insert is the link's own write.
        return writeEnd(aMaking, end, aLink, aWritten ? Write::Carried : Write::Inserted,
                        aLedger, aStore, aRefusal);
    }
    return writeEnd(aMaking, end, aLink, aWritten ? Write::Column : Write::Checked, aLedger,
                    aStore, aRefusal);
}

// Writes the partner's end (b's) of a one-to-one link: nothing for an
// association with a many end, or for a partner this transaction removes.
bool writePartnerEnd(bool aMaking, const SqlLink& aLink, SqlCommitLedger& aLedger,
                     SqlRefereeStore& aStore, String& aRefusal) {
    Association* association = aLink.association;
    if (association->getPluralityFor(aLink.aRole) != Association::One ||
        association->getPluralityFor(aLink.bRole) != Association::One) {
        return true;
    }
    Instance* partner = aLink.b;
    if (partner->isRemoved()) return true;
    return writeEnd(aMaking, End{partner, aLink.bRole, aLink.a}, aLink,
                    aLedger.isInserted(partner->getObjectID()) ? Write::Inserted
                                                               : Write::Unchecked,
                    aLedger, aStore, aRefusal);
}

}  // namespace

bool sqlWriteLinkEnds(bool aMaking, const SqlLink& aLink, bool aWritten,
                      SqlCommitLedger& aLedger, SqlRefereeStore& aStore,
                      String& aRefusal) {
    if (!writeHolderEnd(aMaking, aLink, aWritten, aLedger, aStore, aRefusal) ||
        !writePartnerEnd(aMaking, aLink, aLedger, aStore, aRefusal)) {
        return false;
    }
    aLedger.did(aLink, aMaking);
    return true;
}

bool sqlSettleLinkEnds(const SqlCommitLedger& aLedger, SqlRefereeStore& aStore,
                       String& aRefusal) {
    for (const SqlCommitLedger::End& end : aLedger.endsInInsertedRows()) {
        if (end.object->isRemoved()) continue;
        MemberPartner held(end.association->getName(), end.role);
        end.object->handle(&held);
        if (!held.found || held.partnerID == end.partnerID) continue;
        const String column = columnOf(end.role, end.association, aStore);
        const String text = updateOf(end.object, aStore) + column + " = " +
                            String(end.partnerID) + " WHERE KovObjectID = " +
                            String(end.object->getObjectID());
        if (aStore.rowsChanged(text) == 1) continue;
        aRefusal = "Someone else has removed " + sqlNamed(end.object) +
                   " since you have read it. The transaction will be aborted";
        return false;
    }
    return true;
}

}  // namespace Kov
