// SqlLinkEnds.cpp: the one-link columns of a link.
#include <drivers/sqlsupport/SqlLinkEnds.h>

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
String updateOf(Instance* anObject, const SqlLinkEndStore& aStore) {
    const String& className = anObject->getClass()->getName();
    aStore.requireName(className, "class");
    return "UPDATE " + aStore.written(className) + " SET ";
}

String whereIs(Instance* anObject) {
    return "KovVersion = KovVersion + 1 WHERE KovObjectID = " + String(anObject->getObjectID());
}

// The column compared with what the transaction read (or, for a repeat,
// with what the commit set) and set as the link says; aCheckVersion adds
// the object's version.
String endText(bool aMaking, const End& anEnd, const SqlLink& aLink, bool aCheckVersion,
               const SqlCommitLedger& aLedger, const SqlLinkEndStore& aStore) {
    aStore.requireName(anEnd.role, "role");
    aStore.requireName(aLink.association->getName(), "association");
    const String column =
        aStore.written(StoreNames::oneLinkColumn(anEnd.role, aLink.association->getName()));
    const String partner(anEnd.partner->getObjectID());
    const String set = aMaking ? partner : String("0");
    const String read = aMaking ? String("0") : partner;
    const String expected = aLedger.didAlready(aLink, aMaking) ? set : read;
    String text = updateOf(anEnd.object, aStore) + column + " = " + set + ", " +
                  whereIs(anEnd.object) + " AND " + column + " = " + expected;
    if (aCheckVersion) text += " AND KovVersion = " + String(anEnd.object->getVersion() - 1);
    return text;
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

}  // namespace

bool sqlWriteHolderEnd(bool aMaking, const SqlLink& aLink, bool aWritten,
                       SqlCommitLedger& aLedger, const SqlLinkEndStore& aStore,
                       String& aRefusal) {
    aLedger.leaves({aLink.a, aLink.aRole, aLink.association,
                    aMaking ? aLink.b->getObjectID() : 0ul});
    if (aWritten) {
        aLedger.writesWhole(aLink.a->getObjectID());
        return true;
    }
    const End holder{aLink.a, aLink.aRole, aLink.b};
    const String text = aLedger.isWrittenWhole(aLink.a->getObjectID())
                            ? updateOf(aLink.a, aStore) + whereIs(aLink.a)
                            : endText(aMaking, holder, aLink, true, aLedger, aStore);
    if (aStore.rowsChanged(text) == 1) return true;
    aRefusal = sqlChangedLinkRefusal(aLink.a, aLink, aMaking);
    return false;
}

bool sqlWritePartnerEnd(bool aMaking, const SqlLink& aLink, SqlCommitLedger& aLedger,
                        const SqlLinkEndStore& aStore, String& aRefusal) {
    Association* association = aLink.association;
    if (association->getPluralityFor(aLink.aRole) != Association::One ||
        association->getPluralityFor(aLink.bRole) != Association::One) {
        return true;
    }
    if (aLink.b->isRemoved()) return true;
    aLedger.leaves({aLink.b, aLink.bRole, aLink.association,
                    aMaking ? aLink.a->getObjectID() : 0ul});
    const End partner{aLink.b, aLink.bRole, aLink.a};
    const String text = aLedger.isWrittenWhole(aLink.b->getObjectID())
                            ? updateOf(aLink.b, aStore) + whereIs(aLink.b)
                            : endText(aMaking, partner, aLink, false, aLedger, aStore);
    if (aStore.rowsChanged(text) == 1) return true;
    aRefusal = sqlChangedLinkRefusal(aLink.b, aLink, aMaking);
    return false;
}

bool sqlSettleLinkEnds(const SqlCommitLedger& aLedger, const SqlLinkEndStore& aStore,
                       String& aRefusal) {
    for (const SqlCommitLedger::End& end : aLedger.endsInRowsWrittenWhole()) {
        if (end.object->isRemoved()) continue;
        MemberPartner held(end.association->getName(), end.role);
        end.object->handle(&held);
        if (!held.found || held.partnerID == end.partnerID) continue;
        aStore.requireName(end.role, "role");
        aStore.requireName(end.association->getName(), "association");
        const String column =
            aStore.written(StoreNames::oneLinkColumn(end.role, end.association->getName()));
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
