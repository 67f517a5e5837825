// ModelUpgrade.cpp: brings a store up to the versions the model declares.
//
// A class is outdated when the store records a lower version for it than
// the class declares (0 when the store has none).  The driver is asked to
// rebuild in passes, strictly one after the other, so that every drop comes
// before any create: drop the stored code of each outdated concrete class,
// create its storage, create its stored code, create a view for every class
// with subclasses, create the storage of every association that touches an
// outdated class.  Only when every step succeeded are the new versions
// recorded: a store never claims a version whose storage it did not get.
// The stored versions are read once, before the first pass, so every pass
// decides from the versions as they were at the start; a version that
// cannot be read (DBOPENERR) or recorded (VERSFAIL) fails the upgrade,
// which open() then rolls back.  Before the first pass, every name the
// upgrade would make in the driver's store is held to that store's limits
// (StoreNames.h): one the store cannot take refuses the upgrade (DEFERR)
// while nothing has changed, where the store would fail it half-way.
#include "core/engine/schema/ModelUpgrade.h"

#include <db/Association.h>
#include <db/Class.h>
#include <db/DBDriver.h>
#include <db/Exception.h>

#include <map>
#include <string>

#include "core/engine/schema/DeclaredStoreNames.h"
#include "core/engine/schema/StoredVersion.h"

namespace Kov {

namespace {

const char* const theContext = "Model::updateModel";

// The stored version of each class, read once.
class StoredVersions {
public:
    explicit StoredVersions(DBDriver* aDriver) : myDriver(aDriver) {}

    // Reads aClass's version unless it was read already; false when the
    // driver could not read it, the reason then in failure().
    bool read(Class* aClass) {
        if (aClass == nullptr || myVersions.count(key(aClass)) > 0) return true;
        int version = 0;
        if (!readStoredVersion(myDriver, aClass->getName(), "CLASS", version)) {
            myFailure =
                unreadableVersionText(myDriver, "version of the class " + aClass->getName());
            return false;
        }
        myVersions[key(aClass)] = version;
        return true;
    }
    const String& failure() const { return myFailure; }
    // Whether the store records a lower version than aClass declares (a
    // class that was read).
    bool isOutdated(Class* aClass) const {
        if (aClass == nullptr) return false;
        auto found = myVersions.find(key(aClass));
        return found != myVersions.end() && found->second < aClass->getVersion();
    }
    // The same by the class's name.
    bool isOutdated(const ValPtrHashtable<String, Class>& someClasses, const String& aName) const {
        return isOutdated(someClasses.get(aName));
    }

private:
    static std::string key(Class* aClass) { return static_cast<const char*>(aClass->getName()); }

    DBDriver* myDriver;
    std::map<std::string, int> myVersions;
    String myFailure;
};

// Raises the step's error when the driver refused it; an installed handler
// that returns lets the passes go on.  Answers whether the step succeeded.
bool step(DBDriver* aDriver, bool aSucceeded, const char* aCode) {
    if (!aSucceeded) {
        Exception(Exception::Error, aCode, theContext, aDriver->getErrorMessage()).handle();
    }
    return aSucceeded;
}

// Records a version; a refusal raises VERSFAIL naming it.  Answers whether
// it was recorded.
bool record(DBDriver* aDriver, const String& aName, const char* aKind, const char* aWhat,
            int aVersion) {
    if (aDriver->setVersion(aName, aKind, aVersion)) return true;
    Exception(Exception::Error, "VERSFAIL", theContext,
              String("The version ") + String(aVersion) + " of the " + aWhat + " " + aName +
                  " could not be recorded: " + driverCause(aDriver->getErrorMessage()))
        .handle();
    return false;
}

}  // namespace

bool upgradeToDeclared(DBDriver* aDriver, const DeclaredSchema& aSchema) {
    bool complete = true;

    StoredVersions stored(aDriver);
    ValPtrHashtableIterator<String, Class> read(aSchema.classes);
    bool readable = true;
    while (readable && read.next()) readable = stored.read(read.value());
    ValPtrHashtableIterator<String, Association> ends(aSchema.associations);
    while (readable && ends.next()) {
        readable = stored.read(ends.value()->getOneClass()) &&
                   stored.read(ends.value()->getOtherClass());
    }
    if (!readable) {
        // Taken for none, the version would rebuild a class that is up to
        // date.
        Exception(Exception::Error, "DBOPENERR", theContext, stored.failure()).handle();
        return false;
    }

    if (aDriver->getNamingStore() != 0) {
        const String problem = storeNameProblem(
            upgradedStoreDesign(aSchema.storeDesign(), [&](const String& aName) {
                return stored.isOutdated(aSchema.classes, aName);
            }),
            aDriver->getNamingStore());
        if (problem.size() > 0) {
            Exception(Exception::Error, "DEFERR", theContext,
                      problem + " Nothing of the upgrade was made; the store is as it was.")
                .handle();
            return false;
        }
    }

    enum ClassPass { DropProcedures, CreateStorage, CreateProcedures };
    for (ClassPass pass : {DropProcedures, CreateStorage, CreateProcedures}) {
        ValPtrHashtableIterator<String, Class> classes(aSchema.classes);
        while (classes.next()) {
            Class* aClass = classes.value();
            if (aClass->isAbstract() || !stored.isOutdated(aClass)) continue;
            switch (pass) {
                case DropProcedures:
                    complete &= step(aDriver, aDriver->dropClassProcedures(aClass), "DELCLS");
                    break;
                case CreateStorage:
                    complete &= step(aDriver, aDriver->createClass(aClass), "CRECLS");
                    break;
                case CreateProcedures:
                    // The stored code's drop and create share one code.
                    complete &= step(aDriver, aDriver->createClassProcedures(aClass), "DELCLS");
                    break;
            }
        }
    }

    ValPtrHashtableIterator<String, Class> viewed(aSchema.classes);
    while (viewed.next()) {
        Class* aClass = viewed.value();
        if (aClass->getSubClasses().size() > 0) {
            complete &= step(aDriver, aDriver->createView(aClass), "CREVW");
        }
    }

    ValPtrHashtableIterator<String, Association> associations(aSchema.associations);
    while (associations.next()) {
        Association* association = associations.value();
        if (stored.isOutdated(association->getOneClass()) ||
            stored.isOutdated(association->getOtherClass())) {
            complete &= step(aDriver, aDriver->createAssociation(association), "CREASS");
        }
    }

    if (!complete) return false;

    // A version that is not recorded would have the next open rebuild its
    // class again: the first refusal ends the upgrade, which is rolled back.
    ValPtrHashtableIterator<String, Class> recorded(aSchema.classes);
    while (recorded.next()) {
        Class* aClass = recorded.value();
        if (stored.isOutdated(aClass) &&
            !record(aDriver, aClass->getName(), "CLASS", "class", aClass->getVersion())) {
            return false;
        }
    }
    return record(aDriver, aSchema.modelName, "MODEL", "model", aSchema.modelVersion);
}

}  // namespace Kov
