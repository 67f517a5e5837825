// SqlReferee.cpp: the order of a commit's checks and what they record.
#include <drivers/sqlsupport/SqlReferee.h>

#include <drivers/sqlsupport/SqlIdHolder.h>
#include <drivers/sqlsupport/SqlLinkEnds.h>
#include <drivers/sqlsupport/SqlRemainingLinks.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/DBDriver.h>
#include <db/Instance.h>

namespace Kov {

namespace {

// Always answers false, so a caller can return it directly.
bool refuse(SqlRefusal& aRefusal, int aStatus, const String& aText) {
    aRefusal.status = aStatus;
    aRefusal.text = aText;
    return false;
}

// Decided by a's role alone.
bool isManyToMany(const SqlLink& aLink) {
    return aLink.association->getPluralityFor(aLink.aRole) == Association::Many;
}

}  // namespace

// An unanswered holder query and a stored holder both refuse with StatusNone. Only an empty holder
// name lets the insert go on.
bool SqlReferee::idIsFree(Instance* anObject, SqlRefusal& aRefusal) {
    const unsigned long id = anObject->getObjectID();
    const String& newClass = anObject->getClass()->getName();
    String holder;
    if (!sqlIdHolder(anObject->getClass()->getModel(), id, myStore, holder)) {
        return refuse(aRefusal, DBDriver::StatusNone, sqlIdUnknownRefusal(id, newClass));
    }
    if (holder.size() == 0) return true;
    return refuse(aRefusal, DBDriver::StatusNone, sqlIdTakenRefusal(id, newClass, holder));
}

// Recorded as held too, so a later hold() does not ask the store for this row.
void SqlReferee::inserted(Instance* anObject) {
    myLedger.inserts(anObject->getObjectID());
    myLedger.holds(anObject->getObjectID());
}

void SqlReferee::held(Instance* anObject) { myLedger.holds(anObject->getObjectID()); }

// Gone: a link to it later in the commit must find it again, and fails.
bool SqlReferee::removed(Instance* anObject, SqlRefusal& aRefusal) {
    myLedger.letsGo(anObject->getObjectID());
    const SqlRemainingLink left = sqlFindRemainingLink(anObject, myStore);
    if (!left.found) return true;
    // The status follows from whether the remaining link's association restricts removal.
    return refuse(aRefusal, left.restricted ? DBDriver::StatusRestricted : DBDriver::StatusChanged,
                  left.refusal);
}

// The ledger is asked first, so the store holds each object at most once per transaction. The
// object is recorded only after the store has held it.
bool SqlReferee::hold(Instance* anObject, bool aMaking, const SqlLink& aLink,
                      SqlRefusal& aRefusal) {
    const unsigned long id = anObject->getObjectID();
    if (myLedger.isHeld(id)) return true;
    if (!myStore.hold(anObject)) {
        return refuse(aRefusal, DBDriver::StatusChanged,
                      sqlGoneLinkRefusal(anObject, aLink, aMaking));
    }
    myLedger.holds(id);
    return true;
}

// The && short-circuits, so a gone a stops the link before b is held or any row is written. For a
// one-link only b is held; a's row is shown by the link-ends write itself.
bool SqlReferee::changeLink(bool aMaking, const SqlLink& aLink, bool aWritten,
                            SqlRefusal& aRefusal) {
    if (isManyToMany(aLink)) {
        return hold(aLink.a, aMaking, aLink, aRefusal) && hold(aLink.b, aMaking, aLink, aRefusal) &&
               changeLinkRow(aMaking, aLink, aRefusal);
    }
    if (!hold(aLink.b, aMaking, aLink, aRefusal)) return false;
    String refusal;
    if (sqlWriteLinkEnds(aMaking, aLink, aWritten, myLedger, myStore, refusal)) return true;
    return refuse(aRefusal, DBDriver::StatusChanged, refusal);
}

// A repeat of what this commit already did is skipped. The ledger records the change only after
// exactly one row changed.
bool SqlReferee::changeLinkRow(bool aMaking, const SqlLink& aLink, SqlRefusal& aRefusal) {
    if (myLedger.didAlready(aLink, aMaking)) return true;
    if (myStore.linkRowsChanged(aMaking, aLink) != 1) {
        return refuse(aRefusal, DBDriver::StatusChanged, sqlOvertakenLinkRefusal(aLink, aMaking));
    }
    myLedger.did(aLink, aMaking);
    return true;
}

// Any refusal from settling the link ends is reported with StatusChanged.
bool SqlReferee::settle(SqlRefusal& aRefusal) {
    String refusal;
    if (sqlSettleLinkEnds(myLedger, myStore, refusal)) return true;
    return refuse(aRefusal, DBDriver::StatusChanged, refusal);
}

}  // namespace Kov
