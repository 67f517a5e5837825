// MsqlObjects.cpp: storing, changing, removing, refreshing and locking
// objects through their class's procedures, and storing links.
//
// Objects go through "{ CALL C_<procedure>(...) }" with one typed marker
// per value; links of a many-to-many association are rows of its link
// table, a one-link is a column of the holder's row, and of the partner's
// row too when both ends are one-links.
// Every link and removal is refereed against the rows as they are at
// commit (DBDriver.h).  Every statement runs on the main connection inside
// the model's transaction, traced first.  The ids that this transaction
// has inserted, updated, locked or checked need no further check before a
// new link to them.
#include <drivers/sqlserver/MsqlDriver.h>
#include <drivers/sqlserver/MsqlReservedWords.h>

#include <drivers/sqlsupport/SqlGetHandler.h>
#include <drivers/sqlsupport/SqlLinkRefusals.h>
#include <drivers/sqlsupport/SqlLinkTable.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlParameterHandler.h>
#include <drivers/sqlsupport/SqlSetHandler.h>
#include <drivers/sqlsupport/SqlWholeRead.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Exception.h>
#include <db/Instance.h>

namespace Kov {

namespace {

const char* const theChangedText =
    "MSSQLSERVER DRIVER: Someone else has changed or removed this object since you have read "
    "it. The transaction will be aborted";
const char* const theRestrictedText =
    "MSSQLSERVER DRIVER: There are still associated objects stored, that restrict the removal "
    "of this object. The transaction will be aborted";
const char* const theNoDataText =
    "MSSQLSERVER DRIVER: Fatal Error: Stored procedure does not return data??";
const char* const theUnknownAnswerText =
    "MSSQLSERVER DRIVER: Fatal Error: Stored procedure returned an unknown result";
const char* const theRemovedText =
    "MSSQLSERVER DRIVER: Someone else has removed this object since you have read it. The "
    "transaction will be aborted";

// The name of an object's class, checked before it goes into a call.
String classNameOf(Instance* anInstance) {
    const String& name = anInstance->getClass()->getName();
    requireSqlIdentifier(name, "BADNAME", "MsqlDriver");
    return name;
}

// "{ CALL C_delete(?unsigned?,?unsigned?) }": the procedure of an object's
// class with its markers.
String procedureCall(Instance* anInstance, StoreNames::Procedure aProcedure,
                     const char* aMarkers) {
    return "{ CALL " +
           msqlReservedWords().written(StoreNames::procedure(classNameOf(anInstance), aProcedure)) +
           aMarkers + " }";
}

}  // namespace

String MsqlDriver::callText(ValValHashtable<String, String>& aCache, Instance* anInstance,
                            StoreNames::Procedure aProcedure) {
    const String name = classNameOf(anInstance);
    String text;
    if (aCache.get(name, text)) return text;
    MsqlParameterHandler markers;
    anInstance->handle(&markers);
    text = "{ CALL " + written(StoreNames::procedure(name, aProcedure)) + "(" +
           markers.getParameters() + ") }";
    aCache.set(name, text);
    return text;
}

SQLStatement MsqlDriver::call(const String& aText, Instance* anInstance) {
    trace(aText);
    SQLStatement statement = myConnection->execute(aText);
    MsqlSetHandler values(statement);
    anInstance->handle(&values);
    statement.sendParameters();
    return statement;
}

SQLStatement MsqlDriver::call(const String& aText,
                               std::initializer_list<unsigned long> someValues) {
    trace(aText);
    SQLStatement statement = myConnection->execute(aText);
    for (const unsigned long value : someValues) statement.set(static_cast<unsigned int>(value));
    statement.sendParameters();
    return statement;
}

bool MsqlDriver::add(Instance* anInstance) {
    return attempt([&] {
        if (!idIsFree(anInstance)) return false;
        SQLStatement statement = call(callText(myInsertCalls, anInstance, StoreNames::Insert), anInstance);
        statement.close(false);
        myVerifiedIDs.set(anInstance->getObjectID(), 0);
        myLedger.inserts(anInstance->getObjectID());
        return true;
    });
}

bool MsqlDriver::update(Instance* anInstance) {
    return attempt([&] {
        SQLStatement statement = call(callText(myUpdateCalls, anInstance, StoreNames::Update), anInstance);
        const long count = statement.getRowCount();
        statement.close(false);
        if (count != 1) return failed(theChangedText);
        myVerifiedIDs.set(anInstance->getObjectID(), 0);
        return true;
    });
}

bool MsqlDriver::remove(Instance* anInstance) {
    return attempt([&] {
        SQLStatement statement =
            call(procedureCall(anInstance, StoreNames::Delete, "(?unsigned?,?unsigned?)"),
                 {anInstance->getObjectID(), anInstance->getVersion()});
        if (!statement.fetch()) return failed(theNoDataText);
        unsigned int answer = 0;
        statement.get(answer);
        statement.close(false);
        switch (answer) {
        case 1:
            // Gone: a link to it later in the commit must find it again.
            myVerifiedIDs.remove(anInstance->getObjectID());
            return noLinkRemains(anInstance, theRestrictedText);
        case 3: myStatus = 3; return failed(theRestrictedText);
        case 0: return failed(theChangedText);
        default: return failed(theUnknownAnswerText);
        }
    });
}

// The row is read into the object in any case.  A newer version than the
// one held (another program changed the object) or no row (it is gone)
// answers false with the status saying which, so that the engine tells
// the listeners; the same or an older version answers true.
bool MsqlDriver::refresh(Instance* anInstance) {
    return attempt([&] {
        myStatus = StatusNone;
        SQLStatement statement =
            call(procedureCall(anInstance, StoreNames::Refresh, "(?unsigned?)"),
                 {anInstance->getObjectID()});
        const bool found = statement.fetch();
        const unsigned long before = anInstance->getVersion();
        if (found) {
            unsigned int id = 0;
            statement.get(id);
            MsqlGetHandler values(statement);
            sqlReadWhole(*anInstance, [&] { anInstance->handle(&values); });
            if (before <= anInstance->getVersion()) myStatus = StatusChanged;
        } else {
            anInstance->setRemoved(true);
            myStatus = StatusGone;
        }
        statement.close(false);
        return found && anInstance->getVersion() <= before;
    });
}

// The lock and check procedures answer with a row when the object is
// there (taking its update lock until the transaction ends); the object
// then counts as verified.
bool MsqlDriver::lockRow(Instance* anInstance, bool aWithVersion, const char* aMissingText) {
    return attempt([&] {
        SQLStatement statement =
            aWithVersion ? call(procedureCall(anInstance, StoreNames::Lock, "(?unsigned?,?unsigned?)"),
                                {anInstance->getObjectID(), anInstance->getVersion()})
                         : call(procedureCall(anInstance, StoreNames::Check, "(?unsigned?)"),
                                {anInstance->getObjectID()});
        const bool found = statement.fetch();
        statement.close(false);
        if (!found) return failed(aMissingText);
        myVerifiedIDs.set(anInstance->getObjectID(), 0);
        return true;
    });
}

bool MsqlDriver::lock(Instance* anInstance) { return lockRow(anInstance, true, theChangedText); }

bool MsqlDriver::check(Instance* anInstance) { return lockRow(anInstance, false, theRemovedText); }

// An object a new link names must be stored: checked (and so held until
// the transaction ends) unless this transaction wrote, locked or checked it
// already.
bool MsqlDriver::partnerCheck(Instance* anInstance, const SqlLink& aLink) {
    if (myVerifiedIDs.contains(anInstance->getObjectID()) || check(anInstance)) return true;
    return refuseLink(sqlGoneLinkRefusal(anInstance, aLink, true));
}

// A one-link is a column of a's row holding b's id, and of b's row too in
// a one-to-one association, each compared and set (SqlLinkEnds.h).  The
// partner whose id goes into a's column must still be there (its check
// holds its row until the transaction ends, so it cannot go meanwhile),
// also when a's own action writes a.  A many-to-many link is a row of the
// link table, between two objects checked first.
bool MsqlDriver::changeLink(bool aMaking, const SqlLink& aLink, bool aWritten) {
    if (aLink.association->getPluralityFor(aLink.aRole) == Association::Many) {
        if (aMaking && !(partnerCheck(aLink.a, aLink) && partnerCheck(aLink.b, aLink))) {
            return false;
        }
        return changeLinkRow(aMaking, aLink);
    }
    return (!aMaking || partnerCheck(aLink.b, aLink)) &&
           writeLinkEnds(aMaking, aLink, aWritten);
}

bool MsqlDriver::add(Instance* aFirst, const String& aFirstRole, Instance* aSecond,
                     const String& aSecondRole, Association* anAssociation, bool aWritten) {
    return changeLink(true, SqlLink{aFirst, aFirstRole, aSecond, aSecondRole, anAssociation},
                      aWritten);
}

bool MsqlDriver::remove(Instance* aFirst, const String& aFirstRole, Instance* aSecond,
                        const String& aSecondRole, Association* anAssociation, bool aWritten) {
    return changeLink(false, SqlLink{aFirst, aFirstRole, aSecond, aSecondRole, anAssociation},
                      aWritten);
}

}  // namespace Kov
