// OraDriverObjects.cpp: the object and link operations.  Each runs one
// call of the class's or the association's package on the main connection
// and reads the package's answer: 1 the row matched, 0 it did not (gone, or
// another version), 3 restricting links remain (remove).  The one-link
// columns of a link are written by blocks of their own, and a removal
// looks for links left of the object with queries of its own: every link
// and removal is refereed against the rows as they are at commit
// (DBDriver.h).
#include <drivers/oracle/OraCmdHandler.h>
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraReservedWords.h>
#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraValueHandlers.h>
#include <drivers/sqlsupport/SqlIdHolder.h>
#include <drivers/sqlsupport/SqlLinkEnds.h>
#include <drivers/sqlsupport/SqlLinkRefusals.h>
#include <drivers/sqlsupport/SqlRemainingLinks.h>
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
        if (anOperation == "add") myLedger.inserts(anInstance->getObjectID());
        return true;
    });
}

bool OraDriver::add(Instance* anInstance) {
    return idIsFree(anInstance) && runCall(anInstance, "add", false);
}

String OraDriver::idHolderAmong(const std::vector<String>& someTables, unsigned long anID) {
    if (someTables.empty()) return String();
    OraStream query(this, 1, sqlIdHolderQuery(someTables, oraReservedWords(), [](int anIndex) {
                        return ":id" + String(anIndex) + "<unsigned,in>";
                    }),
                    *myConnection);
    for (std::size_t i = 0; i < someTables.size(); ++i) query << anID;
    if (query.eof()) return String();
    std::string holder;
    query >> holder;
    return holder.c_str();
}

// A class of the model whose table its upgrade never made (a class added
// without a new model version) holds no object: when the query meets a
// missing table, the tables are asked again without the missing ones.
bool OraDriver::idIsFree(Instance* anInstance) {
    return guarded([&] {
        const std::vector<String> tables =
            sqlObjectTables(anInstance->getClass()->getModel(),
                            [](const String& aName) { requireOraIdentifier(aName, "class"); });
        const unsigned long id = anInstance->getObjectID();
        String holder;
        try {
            holder = idHolderAmong(tables, id);
        } catch (const StreamError& error) {
            if (error.getCode() != kNoSuchTable) throw;
            std::vector<String> stored;
            for (const String& table : tables) {
                if (tableExists(table)) stored.push_back(table);
            }
            holder = idHolderAmong(stored, id);
        }
        if (holder.size() == 0) return true;
        setRefusal(static_cast<const char*>(
            sqlIdTakenRefusal(id, anInstance->getClass()->getName(), holder)));
        return false;
    });
}

bool OraDriver::update(Instance* anInstance) { return runCall(anInstance, "change", true); }

// remove, reserve and find: a function of the id (and version) answering
// 1 when the row matched.
bool OraDriver::callWithID(Instance* anInstance, const char* aFunction, bool aWithVersion) {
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
    myStatus = result;
    return result == 1;
}

bool OraDriver::remove(Instance* anInstance) {
    return guarded([&] {
        if (callWithID(anInstance, "remove", true)) {
            myStatus = StatusNone;
            // Gone: a link to it later in the commit must find it again.
            myReserved.remove(anInstance->getObjectID());
            return noLinkRemains(anInstance);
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

// After anInstance's row was deleted: no link of it may be left
// (SqlRemainingLinks.h).
bool OraDriver::noLinkRemains(Instance* anInstance) {
    const SqlRemainingLinksStore store{
        [](const String& aName, const char* aWhat) { requireOraIdentifier(aName, aWhat); },
        [&](const String& aQuery, unsigned long& anID) {
            OraStream query(this, 1, aQuery, *myConnection);
            if (query.eof()) return false;
            query >> anID;
            return true;
        },
        [](const String& aName) { return oraReservedWords().written(aName); }};
    const SqlRemainingLink left = sqlFindRemainingLink(anInstance, store);
    if (!left.found) return true;
    if (left.restricted) {
        setRefusal(kRestricted);
        myStatus = StatusRestricted;
    } else {
        refuseLink(left.refusal);
    }
    return false;
}

bool OraDriver::refuseLink(const String& aRefusal) {
    setRefusal(static_cast<const char*>(aRefusal));
    myStatus = StatusChanged;
    return false;
}

// An object a new link names must be stored: found (and so locked) unless
// this transaction wrote, locked or found it already.
bool OraDriver::findPartner(Instance* anInstance, const SqlLink& aLink) {
    if (isReserved(anInstance) || find(anInstance)) return true;
    return refuseLink(sqlGoneLinkRefusal(anInstance, aLink, true));
}

// A one-link lives in a's row, and in the partner's too in a one-to-one
// association: each column is compared and set (SqlLinkEnds.h) in a block
// that answers how many rows it changed.
SqlLinkEndStore OraDriver::linkEndStore() {
    return SqlLinkEndStore{
        [](const String& aName, const char* aWhat) { requireOraIdentifier(aName, aWhat); },
        [this](const String& aText) {
            OraStream call(this, 1, "BEGIN " + aText + "; :r<int,out> := SQL%ROWCOUNT; END;",
                           *myConnection);
            int changed = 0;
            call >> changed;
            return static_cast<long>(changed);
        },
        [](const String& aName) { return oraReservedWords().written(aName); }};
}

bool OraDriver::writeLinkEnds(bool aMaking, const SqlLink& aLink, bool aWritten) {
    return guarded([&] {
        String refusal;
        if (sqlWriteLinkEnds(aMaking, aLink, aWritten, myLedger, linkEndStore(), refusal)) {
            return true;
        }
        return refuseLink(refusal);
    });
}

// A link row of a many-to-many association, through its package, whose
// functions answer the rows they changed: a row is added only where there
// is none and taken out only where there is one.  The ids are numbers
// written into the text.
bool OraDriver::changeLinkRow(bool aMaking, const SqlLink& aLink) {
    if (myLedger.didAlready(aLink, aMaking)) return true;
    if (aMaking && !(findPartner(aLink.a, aLink) && findPartner(aLink.b, aLink))) return false;
    return guarded([&] {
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
        if (changed != 1) return refuseLink(sqlOvertakenLinkRefusal(aLink, aMaking));
        myStatus = StatusNone;
        myLedger.did(aLink, aMaking);
        return true;
    });
}

// A one-link names a partner that must be stored (found, and so locked),
// also when a's own write carries it; a many-to-many link is a row of the
// link table.
bool OraDriver::changeLink(bool aMaking, const SqlLink& aLink, bool aWritten) {
    if (aLink.association->getPluralityFor(aLink.aRole) == Association::Many) {
        return changeLinkRow(aMaking, aLink);
    }
    return (!aMaking || findPartner(aLink.b, aLink)) && writeLinkEnds(aMaking, aLink, aWritten);
}

bool OraDriver::add(Instance* a, const String& aRole, Instance* b, const String& bRole,
                    Association* anAssociation, bool aWritten) {
    return changeLink(true, SqlLink{a, aRole, b, bRole, anAssociation}, aWritten);
}

bool OraDriver::remove(Instance* a, const String& aRole, Instance* b, const String& bRole,
                       Association* anAssociation, bool aWritten) {
    return changeLink(false, SqlLink{a, aRole, b, bRole, anAssociation}, aWritten);
}

}  // namespace Kov
