// ModelOpening.cpp: opening and closing a model, its trace switch, the
// process-wide driver cache and huge pages, and the model's calls for
// selections.
//
// open() takes a driver from the driver cache or loads a new one by name,
// opens it (with the model's trace stream already set, so that the
// opening's statements are traced), refuses a store whose versions it
// cannot read or that records newer versions than the model declares, and
// lets the store catch up with the declared versions, one program at a
// time: an upgrade runs under the store's upgrade lock, and the versions
// are read again once it is taken, since another program may have
// upgraded the store meanwhile (DBDriver.h).  close() empties the
// model and hands its driver back to the cache.  Failures leave
// the model in a state the caller can see and recover from: a driver that
// could not be made or opened is deleted before the error is raised, so the
// model stays closed and leaks nothing; an upgrade that fails, however it
// fails, is rolled back before the error goes on.
#include <db/Class.h>
#include <db/DBDriver.h>
#include <db/DBDriverManager.h>
#include <db/Exception.h>
#include <db/HeapPages.h>
#include <db/Model.h>

#include <exception>
#include <memory>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/drivers/DriverCache.h"
#include "core/engine/model/ModelStoreDesign.h"
#include "core/engine/objects/Cache.h"
#include "core/engine/schema/ModelUpgrade.h"
#include "core/engine/schema/StoredVersion.h"
#include "core/engine/transactions/Transaction.h"
#include "core/foundation/FatalError.h"

namespace Kov {

Mutex Model::myMutex;
PtrList<DriverCache> Model::myDriverCache;
int Model::myDriverCacheSize = 0;

namespace {

const char* const theOpenContext = "Model::open";

// Closes and deletes the newest entries until at most aLimit remain (none
// for a negative limit).  Runs under Model::myMutex.  A driver whose close
// fails is deleted all the same before the fatal error is raised, so
// nothing leaks and the cache never keeps a driver it gave up on.
void evictOverLimit(PtrList<DriverCache>& aCache, int aLimit) {
    while (aCache.size() > 0 && aCache.size() > aLimit) {
        std::unique_ptr<DriverCache> newest(aCache.removeAt(aCache.size() - 1));
        DBDriver* driver = newest->getDriver();
        if (!driver->close()) {
            const String text = driver->getErrorMessage();
            newest.reset();
            raiseFatal("DBCLSERR", "Model::close", text);
        }
    }
}

String newerVersionText(const char* aKind, const String& aName, int aStored, int aDeclared) {
    return String("The store records version ") + String(aStored) + " of the " + aKind + " " +
           aName + ", but this program declares version " + String(aDeclared) +
           ": the store was written by a newer program, or is damaged; it is left as it is: "
           "open it with a program that declares that version or a newer one, or restore it "
           "from a backup";
}

String unfinishedUpgradeText(const String& aName, int aTarget, int aDeclared) {
    return String("An upgrade of the store to version ") + String(aTarget) + " of the model " +
           aName + " has begun and not finished, but this program declares version " +
           String(aDeclared) + ": only a program of that version or newer can open the store, "
           "and finishes the upgrade; it is left as it is: open it with such a program, or "
           "restore it from a backup taken before the upgrade began";
}

// Why the store cannot be opened in this declaration, as a message; empty
// when it can.  A version the store cannot read refuses it with the
// driver's text (taken for none, it would make the store look new); so
// does the first version it records above the declared one, and an
// upgrade to a newer version that has begun: reading such a store in the
// older declaration would read its records in the wrong layout.
// aStoredModelVersion receives the model's stored version.
String refusalOf(DBDriver* aDriver, const String& aModelName, int aModelVersion,
                 const ValPtrHashtable<String, Class>& aClasses, int& aStoredModelVersion) {
    if (!readStoredVersion(aDriver, aModelName, "MODEL", aStoredModelVersion)) {
        return unreadableVersionText(aDriver, "version of the model " + aModelName);
    }
    if (aStoredModelVersion > aModelVersion) {
        return newerVersionText("model", aModelName, aStoredModelVersion, aModelVersion);
    }
    int underWay = 0;
    if (!readStoredVersion(aDriver, aModelName, DBDriver::UpgradeKind, underWay)) {
        return unreadableVersionText(aDriver,
                                     "record of an upgrade of the model " + aModelName +
                                         " under way");
    }
    if (underWay > aModelVersion) return unfinishedUpgradeText(aModelName, underWay, aModelVersion);
    ValPtrHashtableIterator<String, Class> classes(aClasses);
    while (classes.next()) {
        Class* aClass = classes.value();
        int stored = 0;
        if (!readStoredVersion(aDriver, aClass->getName(), "CLASS", stored)) {
            return unreadableVersionText(aDriver, "version of the class " + aClass->getName());
        }
        if (stored > aClass->getVersion()) {
            return newerVersionText("class", aClass->getName(), stored, aClass->getVersion());
        }
    }
    return String();
}

// Gives the upgrade lock back when an upgrade leaves by a failure, quietly:
// the failure is the one to report, and a lock the store would not give
// back goes with the driver's session.
class LockGivenBackOnFailure {
public:
    LockGivenBackOnFailure(DBDriver* aDriver, const String& aModelName)
        : myDriver(aDriver), myModelName(aModelName) {}
    ~LockGivenBackOnFailure() {
        if (myArmed) myDriver->endUpgrade(myModelName);
    }
    LockGivenBackOnFailure(const LockGivenBackOnFailure&) = delete;
    LockGivenBackOnFailure& operator=(const LockGivenBackOnFailure&) = delete;
    void disarm() { myArmed = false; }

private:
    DBDriver* myDriver;
    const String& myModelName;
    bool myArmed = true;
};

// Rolls an upgrade back; a refused rollback is an error of its own.
void rollBackUpgrade(DBDriver* aDriver) {
    if (!aDriver->rollback()) raiseError("ROLLFAIL", theOpenContext, aDriver->getErrorMessage());
}

}  // namespace

void Model::open(const String& aDriverName, const String& aUser, const String& aPassword,
                 const String& aDatabase, const String& aHost) {
    myThreadCheck.doit();
    if (myDriver != nullptr) {
        // Taking a second driver would drop the first one unclosed.
        raiseError("ALREADYOPEN", theOpenContext,
                   "The model is already open; close it before opening it again");
        return;
    }
    myDriverName = aDriverName;
    myUser = aUser;
    myPassword = aPassword;
    myDatabase = aDatabase;
    myHost = aHost;

    if (!define()) return;

    if (DBDriver* cached = getCachedDriver()) {
        // A cached driver is open and up to date already.
        myDriver.reset(cached);
        if (myTraceStream != nullptr) myDriver->traceSQLTo(*myTraceStream);
        return;
    }

    std::unique_ptr<DBDriver> fresh(DBDriverManager::instance().getDBDriver(aDriverName));
    if (!fresh) {
        raiseError("DRVERR", theOpenContext,
                   String("Driver with name: ") + aDriverName + " does not exist.");
        return;
    }
    // Before open: the statements that make or probe the store show too.
    if (myTraceStream != nullptr) fresh->traceSQLTo(*myTraceStream);
    if (!fresh->open(aUser, aPassword, aDatabase, aHost)) {
        const String text = fresh->getErrorMessage();
        fresh.reset();
        raiseError("DBOPENERR", theOpenContext, text);
        return;
    }
    int storedVersion = 0;
    String refusal = refusalOf(fresh.get(), myName, myVersion, myClasses, storedVersion);
    bool locked = false;
    if (refusal.size() == 0 && storedVersion < myVersion) {
        if (fresh->beginUpgrade(myName, DBDriver::UpgradeWaitSeconds)) {
            locked = true;
            refusal = refusalOf(fresh.get(), myName, myVersion, myClasses, storedVersion);
        } else {
            refusal = fresh->getErrorMessage();
        }
    }
    if (refusal.size() > 0) {
        // Nothing was changed; the driver goes as it came (closing it gives
        // its upgrade lock back, should giving it back fail).
        if (locked) fresh->endUpgrade(myName);
        fresh->close();
        fresh.reset();
        raiseError("DBOPENERR", theOpenContext, refusal);
        return;
    }
    myDriver = std::move(fresh);

    if (!locked) return;
    if (storedVersion < myVersion) {
        upgradeStore();
    } else {
        // Another program finished the upgrade while this one waited.
        endUpgrade();
    }
}

bool Model::updateModel() {
    return upgradeToDeclared(
        myDriver.get(),
        DeclaredSchema{myName, myVersion, myClasses, myAssociations,
                       [this] { return modelStoreDesign(myName, myClasses, myAssociations); }});
}

// Runs the upgrade and commits it.  Whatever leaves the upgrade or the
// commit (a Kov::Exception or anything else) rolls the driver back first;
// so does an upgrade that an installed handler let run on past a failed
// step.  The model stays open on the rolled-back store either way.  The
// upgrade lock is given back however the upgrade ended.
void Model::upgradeStore() {
    DBDriver* driver = myDriver.get();
    {
        LockGivenBackOnFailure onFailure(driver, myName);
        bool complete = false;
        bool committed = false;
        try {
            complete = updateModel();
            if (complete) committed = driver->commit();
        } catch (...) {
            rollBackUpgrade(driver);
            throw;
        }
        if (!complete) {
            rollBackUpgrade(driver);
            return;
        }
        if (!committed) {
            const String text = driver->getErrorMessage();
            rollBackUpgrade(driver);
            raiseError("ROLLFAIL", theOpenContext, text);
            return;
        }
        onFailure.disarm();
    }
    endUpgrade();
}

// Gives the upgrade lock back after an upgrade that ended well (or that
// another program had finished).  A store that will not give it back would
// keep every other program from upgrading while this one runs: the driver
// is closed, which ends its session and with it the lock.
void Model::endUpgrade() {
    DBDriver* driver = myDriver.get();
    if (driver->endUpgrade(myName)) return;
    const String text = driver->getErrorMessage();
    myDriver->close();
    myDriver.reset();
    raiseError("DBOPENERR", theOpenContext,
               "The store is at version " + String(myVersion) + " of the model " + myName +
                   ", but its upgrade lock could not be given back: " + driverCause(text) +
                   "; the store was closed, which gives the lock back: open it again");
}

void Model::close() {
    myThreadCheck.doit();
    ++myClosings;
    DBDriver* driver = myDriver.get();
    // Work still queued refers to objects the cache is about to delete, and
    // a cached driver must not carry it to the next model.
    bool rollbackRefused = false;
    String rollbackText;
    if (myTransaction->isActive() && driver != nullptr && !driver->rollback()) {
        rollbackRefused = true;
        rollbackText = driver->getErrorMessage();
    }
    myTransaction->discard();
    myCache->clear();
    myTransaction->clearHistory();
    std::unique_ptr<DBDriver> closing = std::move(myDriver);
    if (!closing) return;
    if (rollbackRefused) {
        // A driver that kept uncommitted work is not handed on.
        closing.reset();
        raiseError("ROLLFAIL", "Model::close", rollbackText);
        return;
    }
    cacheDriver(closing.release());
}

bool Model::isOpen() const { return myDriver != nullptr; }

DBDriver* Model::getDriver() const { return myDriver.get(); }

DBDriver* Model::requireDriver(const char* aContext) const {
    if (myDriver == nullptr) raiseError("NOTOPEN", aContext, "The model is not open");
    return myDriver.get();
}

void Model::traceSQLTo(std::ostream& aStream) {
    myTraceStream = &aStream;
    if (myDriver != nullptr) myDriver->traceSQLTo(aStream);
}

void Model::disableSQLTrace() {
    myTraceStream = nullptr;
    if (myDriver != nullptr) myDriver->disableSQLTrace();
}

// --- the driver cache -------------------------------------------------------

DBDriver* Model::getCachedDriver() {
    MutexGuard guard(myMutex);
    PtrListIterator<DriverCache> entries(myDriverCache);
    for (int index = 0; entries.next(); ++index) {
        if (!entries.value()->matches(myDriverName, myUser, myPassword, myDatabase, myHost)) {
            continue;
        }
        std::unique_ptr<DriverCache> entry(myDriverCache.removeAt(index));
        return entry->releaseDriver();
    }
    return nullptr;
}

void Model::cacheDriver(DBDriver* aDriver) {
    auto entry = std::make_unique<DriverCache>(aDriver, myDriverName, myUser, myPassword,
                                               myDatabase, myHost);
    MutexGuard guard(myMutex);
    myDriverCache.add(entry.release());
    evictOverLimit(myDriverCache, myDriverCacheSize);
}

void Model::setDriverCacheSize(int aSize) {
    MutexGuard guard(myMutex);
    myDriverCacheSize = aSize;
    evictOverLimit(myDriverCache, aSize);
}

bool Model::useHugePages() {
    return HeapPages::switchOn();
}

// --- selections -------------------------------------------------------------

SelectionDefinition* Model::defineSelection(AssociatedClass* anAssociated) {
    myThreadCheck.doit();
    DBDriver* driver = requireDriver("Model::defineSelection");
    return driver != nullptr ? driver->defineSelection(anAssociated) : nullptr;
}

DBDriverSelection* Model::fetch(Class* aClass, SelectionDefinition* aDefinition) {
    myThreadCheck.doit();
    DBDriver* driver = requireDriver("Model::fetch");
    return driver != nullptr ? driver->fetch(aClass, aDefinition) : nullptr;
}

}  // namespace Kov
