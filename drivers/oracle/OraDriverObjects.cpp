// OraDriverObjects.cpp: the object and link operations.  Each runs one
// call of the class's or the association's package on the main connection
// and reads the package's answer: 1 the row matched, 0 it did not (gone, or
// another version), 3 restricting links remain (remove).  The partner's
// column of a one-to-one link is written by a block of its own.
#include <drivers/oracle/OraCmdHandler.h>
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraValueHandlers.h>
#include <drivers/sqlsupport/SqlPartnerEnd.h>
#include <drivers/sqlsupport/SqlWholeRead.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>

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
const char* const kPartnerGone =
    "Someone else has removed object you want to associate since you have read it. The "
    "transaction will be aborted";

}  // namespace

bool OraDriver::isReserved(Instance* anInstance) const {
    return myReserved.contains(anInstance->getObjectID());
}

void OraDriver::reserve(Instance* anInstance) { myReserved.set(anInstance->getObjectID(), 0); }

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
        reserve(anInstance);
        return true;
    });
}

bool OraDriver::add(Instance* anInstance) { return runCall(anInstance, "add", false); }

bool OraDriver::update(Instance* anInstance) { return runCall(anInstance, "change", true); }

// remove, reserve and find: a function of the id (and version) answering
// 1 when the row matched.
bool OraDriver::callWithID(Instance* anInstance, const char* aFunction, bool aWithVersion) {
    const String& className = anInstance->getClass()->getName();
    requireOraIdentifier(className, "class");
    String text = "BEGIN :r<int,out> := " + className + "_pkg." + aFunction +
                  (aWithVersion ? "(:id<unsigned,in>,:v<unsigned,in>); end; "
                                : "(:id<unsigned,in>); end; ");
    OraStream call(this, 1, text, *myConnection);
    call << anInstance->getObjectID();
    if (aWithVersion) call << anInstance->getVersion();
    int result = 0;
    call >> result;
    myStatus = result;
    return result == 1;
}

bool OraDriver::remove(Instance* anInstance) {
    return guarded([&] {
        if (callWithID(anInstance, "remove", true)) {
            myStatus = StatusNone;
            return true;
        }
        const int result = myStatus;
        setRefusal(result == StatusRestricted ? kRestricted : kGone);
        myStatus = result == 0 ? StatusChanged : result;
        return false;
    });
}

bool OraDriver::reserveRow(Instance* anInstance, const char* aFunction, bool aWithVersion) {
    return guarded([&] {
        if (callWithID(anInstance, aFunction, aWithVersion)) {
            reserve(anInstance);
            return true;
        }
        myErrorText = kChanged;
        return false;
    });
}

bool OraDriver::lock(Instance* anInstance) { return reserveRow(anInstance, "reserve", true); }

bool OraDriver::find(Instance* anInstance) { return reserveRow(anInstance, "find", false); }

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

// A partner that this transaction has not written, locked or found yet is
// found (and so locked) first; one that is gone fails the link.
bool OraDriver::findPartner(Instance* anInstance) {
    if (isReserved(anInstance) || find(anInstance)) return true;
    setRefusal(kPartnerGone);
    myStatus = StatusChanged;
    return false;
}

// A one-link lives in the first instance's row: its own insert or change
// writes it when that runs in this commit, otherwise it is changed here.
bool OraDriver::setOneLink(Instance* a, bool aWritten) {
    if (aWritten) return true;
    return findPartner(a) && update(a);
}

// In a one-to-one association the partner's row names the first instance
// too: its column is set or cleared (SqlPartnerEnd.h) in a block that
// answers how many rows it changed.
bool OraDriver::writePartnerEnd(bool aLink, Instance* a, const String& aRole, Instance* aPartner,
                                const String& aPartnerRole, Association* anAssociation) {
    return guarded([&] {
        const SqlPartnerEndStore store{
            [](const String& aName, const char* aWhat) { requireOraIdentifier(aName, aWhat); },
            [&](const String& aText) {
                OraStream call(this, 1, "BEGIN " + aText + "; :r<int,out> := SQL%ROWCOUNT; END;",
                               *myConnection);
                int changed = 0;
                call >> changed;
                return static_cast<long>(changed);
            }};
        String refusal;
        if (sqlWritePartnerEnd(aLink, a, aRole, aPartner, aPartnerRole, anAssociation, store,
                               refusal)) {
            return true;
        }
        setRefusal(static_cast<const char*>(refusal));
        myStatus = StatusChanged;
        return false;
    });
}

// A link row of a many-to-many association, through its package; the ids
// are numbers written into the text.
bool OraDriver::changeLinkRow(Instance* a, const String& aRole, Instance* b, const String& bRole,
                              Association* anAssociation, const char* aProcedure,
                              bool aFindFirst) {
    if (aFindFirst && !(findPartner(a) && findPartner(b))) return false;
    return guarded([&] {
        requireOraIdentifier(anAssociation->getName(), "association");
        requireOraIdentifier(aRole, "role");
        requireOraIdentifier(bRole, "role");
        OraStream call(this, 1,
                       "BEGIN " + anAssociation->getName() + "_pkg." + aProcedure + "(" + aRole +
                           "_p => " + String(a->getObjectID()) + "," + bRole +
                           "_p => " + String(b->getObjectID()) + "); END;",
                       *myConnection);
        call.flush();
        myStatus = StatusNone;
        return true;
    });
}

bool OraDriver::add(Instance* a, const String& aRole, Instance* b, const String& bRole,
                    Association* anAssociation, bool aWritten) {
    if (anAssociation->getPluralityFor(aRole) == Association::One) {
        return setOneLink(a, aWritten) && writePartnerEnd(true, a, aRole, b, bRole, anAssociation);
    }
    return changeLinkRow(a, aRole, b, bRole, anAssociation, "add", true);
}

bool OraDriver::remove(Instance* a, const String& aRole, Instance* b, const String& bRole,
                       Association* anAssociation, bool aWritten) {
    if (anAssociation->getPluralityFor(aRole) == Association::One) {
        if (!aWritten && !update(a)) return false;
        return writePartnerEnd(false, a, aRole, b, bRole, anAssociation);
    }
    return changeLinkRow(a, aRole, b, bRole, anAssociation, "remove", false);
}

}  // namespace Kov
