// MsqlObjects.cpp: storing, changing, removing, refreshing and locking
// objects through their class's procedures, and storing links.
//
// Objects go through "{ CALL C_<procedure>(...) }" with one typed marker
// per value; links of a many-to-many association are rows of its link
// table, a one-link is a column of the holder's row, and of the partner's
// row too when both ends are one-links.
// Every link and removal is refereed against the rows as they are at
// commit (SqlReferee.h), which this driver tells of every row it inserts,
// updates, locks or deletes.  Every statement runs on the main connection
// inside the model's transaction, traced first.
#include <drivers/sqlserver/MsqlDriver.h>
#include <drivers/sqlserver/MsqlReservedWords.h>

#include <drivers/sqlsupport/SqlGetHandler.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlParameterHandler.h>
#include <drivers/sqlsupport/SqlSetHandler.h>
#include <drivers/sqlsupport/SqlWholeRead.h>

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
        rowInserted(anInstance);
        return true;
    });
}

bool MsqlDriver::update(Instance* anInstance) {
    return attempt([&] {
        SQLStatement statement = call(callText(myUpdateCalls, anInstance, StoreNames::Update), anInstance);
        const long count = statement.getRowCount();
        statement.close(false);
        if (count != 1) return failed(theChangedText);
        rowHeld(anInstance);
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
        case 1: return rowRemoved(anInstance);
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

// The lock and check procedures answer with a row while the object is
// there (the lock's only while it has the version given), taking its
// update lock until the transaction ends.
bool MsqlDriver::answersRow(SQLStatement aStatement) {
    const bool found = aStatement.fetch();
    aStatement.close(false);
    return found;
}

bool MsqlDriver::lock(Instance* anInstance) {
    return attempt([&] {
        if (!answersRow(call(procedureCall(anInstance, StoreNames::Lock, "(?unsigned?,?unsigned?)"),
                             {anInstance->getObjectID(), anInstance->getVersion()}))) {
            return failed(theChangedText);
        }
        rowHeld(anInstance);
        return true;
    });
}

bool MsqlDriver::hold(Instance* anObject) {
    return answersRow(call(procedureCall(anObject, StoreNames::Check, "(?unsigned?)"),
                           {anObject->getObjectID()}));
}

}  // namespace Kov
