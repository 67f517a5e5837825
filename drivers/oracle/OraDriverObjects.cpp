// OraDriverObjects.cpp: the object and link operations.  Each runs one
// call of the class's or the association's package on the main connection
// and reads the package's answer: 1 the row matched, 0 it did not (gone, or
// another version), 3 restricting links remain (remove).  Every link and
// removal is refereed against the rows as they are at commit
// (SqlReferee.h), which this driver tells of every row it inserts, changes,
// locks or deletes, and whose texts it runs: the one-link columns in
// blocks that answer the rows they changed, the link rows through the
// association's package, the searches as plain queries.
#include <drivers/oracle/OraCmdHandler.h>
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraReservedWords.h>
#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraValueHandlers.h>
#include <drivers/sqlsupport/SqlWholeRead.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/StoreNames.h>

namespace Kov {

namespace {

const char* const kChanged =
    "Someone else has changed or removed this object since you have read it. The transaction "
    "will be aborted";
const char* const kRestricted =
    "There are still associated objects stored, that restrict the removal of this object. The "
    "transaction will be aborted";
const char* const kGone =
    "Someone else has changed or removed this object since you have read it. The transaction "
    "will be aborted";
// What the refresh function's SELECT ... INTO raises for a row that is gone.
const int kNoDataFound = 1403;

}  // namespace

// add and change: the call with every member written, then the LOB
// contents; change also reads its answer.
bool OraDriver::runCall(Instance* anInstance, const String& anOperation, bool aReadResult) {
    return guarded([&] {
        OraCmdHandler command(anInstance->getClass(), anOperation);
        anInstance->handle(&command);
        if (!command.getRefusal().empty()) throw OraRefusal(command.getRefusal());
        OraStream call(this, 1, command.getStatement(), *myConnection);
        OraSetHandler values(&call);
        anInstance->handle(&values);
        values.writeLobs();
        if (aReadResult) {
            int result = 0;
            call >> result;
            myStatus = result;
            if (result != 1) {
                myStatus = StatusChanged;
                myErrorText = kChanged;
                return false;
            }
        }
        if (anOperation == "add") {
            myReferee.inserted(anInstance);
        } else {
            myReferee.held(anInstance);
        }
        return true;
    });
}

bool OraDriver::add(Instance* anInstance) {
    return judged([&](SqlRefusal& aRefusal) { return myReferee.idIsFree(anInstance, aRefusal); }) &&
           runCall(anInstance, "add", false);
}

std::optional<String> OraDriver::firstText(const String& aQuery, int aMarkers,
                                           unsigned long anID) {
    try {
        OraStream query(this, 1, aQuery, *myConnection);
        for (int i = 0; i < aMarkers; ++i) query << anID;
        if (query.eof()) return String();
        std::string first;
        query >> first;
        return String(first.c_str());
    } catch (const StreamError& error) {
        if (error.getCode() != kNoSuchTable) throw;
        return std::nullopt;
    }
}

String OraDriver::idMarker(int anIndex) const { return ":id" + String(anIndex) + "<unsigned,in>"; }

bool OraDriver::update(Instance* anInstance) { return runCall(anInstance, "change", true); }

// remove, reserve and find: a function of the id (and version) answering
// 1 when the row matched.
int OraDriver::callWithID(Instance* anInstance, const char* aFunction, bool aWithVersion) {
    const String& className = anInstance->getClass()->getName();
    requireOraIdentifier(className, "class");
    String text = "BEGIN :r<int,out> := " +
                  oraReservedWords().written(StoreNames::package(className)) + "." + aFunction +
                  (aWithVersion ? "(:id<unsigned,in>,:v<unsigned,in>); end; "
                                : "(:id<unsigned,in>); end; ");
    OraStream call(this, 1, text, *myConnection);
    call << anInstance->getObjectID();
    if (aWithVersion) call << anInstance->getVersion();
    int result = 0;
    call >> result;
    return result;
}

bool OraDriver::remove(Instance* anInstance) {
    return guarded([&] {
        const int result = callWithID(anInstance, "remove", true);
        if (result == 1) {
            myStatus = StatusNone;
            return judged(
                [&](SqlRefusal& aRefusal) { return myReferee.removed(anInstance, aRefusal); });
        }
        setRefusal(result == StatusRestricted ? kRestricted : kGone);
        myStatus = result == 0 ? StatusChanged : result;
        return false;
    });
}

bool OraDriver::lock(Instance* anInstance) {
    return guarded([&] {
        myStatus = callWithID(anInstance, "reserve", true);
        if (myStatus != 1) {
            myErrorText = kChanged;
            return false;
        }
        myReferee.held(anInstance);
        return true;
    });
}

// The package's find writes the row unchanged: 1 while it is there.
bool OraDriver::hold(Instance* anObject) { return callWithID(anObject, "find", false) == 1; }

bool OraDriver::refresh(Instance* anInstance) {
    return guarded([&] {
        OraCmdHandler command(anInstance->getClass(), "refresh");
        anInstance->handle(&command);
        if (!command.getRefusal().empty()) throw OraRefusal(command.getRefusal());
        OraStream call(this, 1, command.getStatement(), *myConnection);
        int result = 0;
        try {
            call << anInstance->getObjectID();
            call >> result;
        } catch (const StreamError& error) {
            if (error.getCode() != kNoDataFound) throw;
            // The package's SELECT ... INTO found no row: the object is gone,
            // which the engine tells the listeners; any other error is a
            // refresh that failed.
            setError(error);
            anInstance->setRemoved(true);
            myStatus = StatusGone;
            return false;
        }
        myStatus = result;
        if (result == 1) {
            const unsigned long held = anInstance->getVersion();
            OraGetHandler values(&call);
            sqlReadWhole(*anInstance, [&] {
                anInstance->handle(&values);
                values.readLobs();
            });
            if (anInstance->getVersion() <= held) return true;
            // Another program changed the object since it was read: the
            // values are loaded, and the engine tells the listeners.
            myStatus = StatusChanged;
            return false;
        }
        if (result == 0) anInstance->setRemoved(true);
        return result == 0;
    });
}

const SqlReservedWords& OraDriver::words() const { return oraReservedWords(); }

bool OraDriver::judged(const std::function<bool(SqlRefusal&)>& aCheck) {
    return guarded([&] {
        SqlRefusal refusal;
        if (aCheck(refusal)) return true;
        setRefusal(static_cast<const char*>(refusal.text));
        myStatus = refusal.status;
        return false;
    });
}

long OraDriver::rowsChanged(const String& aText) {
    OraStream call(this, 1, "BEGIN " + aText + "; :r<int,out> := SQL%ROWCOUNT; END;",
                   *myConnection);
    int changed = 0;
    call >> changed;
    return changed;
}

bool OraDriver::firstID(const String& aQuery, unsigned long& anID) {
    OraStream query(this, 1, aQuery, *myConnection);
    if (query.eof()) return false;
    query >> anID;
    return true;
}

// A link row of a many-to-many association, through its package, whose
// functions answer the rows they changed: a row is added only where there
// is none and taken out only where there is one.  The ids are numbers
// written into the text.
long OraDriver::linkRowsChanged(bool aMaking, const SqlLink& aLink) {
    requireOraIdentifier(aLink.association->getName(), "association");
    requireOraIdentifier(aLink.aRole, "role");
    requireOraIdentifier(aLink.bRole, "role");
    const SqlReservedWords& words = oraReservedWords();
    OraStream call(this, 1,
                   "BEGIN :r<int,out> := " +
                       words.written(StoreNames::package(aLink.association->getName())) + "." +
                       (aMaking ? "add" : "remove") + "(" +
                       words.written(StoreNames::parameter(aLink.aRole)) + " => " +
                       String(aLink.a->getObjectID()) + "," +
                       words.written(StoreNames::parameter(aLink.bRole)) + " => " +
                       String(aLink.b->getObjectID()) + "); END;",
                   *myConnection);
    int changed = 0;
    call >> changed;
    return changed;
}


}  // namespace Kov
