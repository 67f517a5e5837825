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
#include <db/Association.h>
#include <db/Class.h>
#include <db/DBDriver.h>
#include <db/Exception.h>
#include <db/Model.h>

namespace Kov {

namespace {

const char* const theContext = "Model::updateModel";

bool isOutdated(DBDriver* aDriver, Class* aClass) {
    return aClass != nullptr && aDriver->getVersion(aClass->getName(), "CLASS") < aClass->getVersion();
}

// Raises the step's error when the driver refused it; an installed handler
// that returns lets the passes go on.  Answers whether the step succeeded.
bool step(DBDriver* aDriver, bool aSucceeded, const char* aCode) {
    if (!aSucceeded) {
        Exception(Exception::Error, aCode, theContext, aDriver->getErrorMessage()).handle();
    }
    return aSucceeded;
}

}  // namespace

bool Model::updateModel() {
    DBDriver* driver = myDriver.get();
    bool complete = true;

    enum ClassPass { DropProcedures, CreateStorage, CreateProcedures };
    for (ClassPass pass : {DropProcedures, CreateStorage, CreateProcedures}) {
        ValPtrHashtableIterator<String, Class> classes(myClasses);
        while (classes.next()) {
            Class* aClass = classes.value();
            if (aClass->isAbstract() || !isOutdated(driver, aClass)) continue;
            switch (pass) {
                case DropProcedures:
                    complete &= step(driver, driver->dropClassProcedures(aClass), "DELCLS");
                    break;
                case CreateStorage:
                    complete &= step(driver, driver->createClass(aClass), "CRECLS");
                    break;
                case CreateProcedures:
                    complete &= step(driver, driver->createClassProcedures(aClass), "DELCLS");
                    break;
            }
        }
    }

    ValPtrHashtableIterator<String, Class> viewed(myClasses);
    while (viewed.next()) {
        Class* aClass = viewed.value();
        if (aClass->getSubClasses().size() > 0) {
            complete &= step(driver, driver->createView(aClass), "CREVW");
        }
    }

    ValPtrHashtableIterator<String, Association> associations(myAssociations);
    while (associations.next()) {
        Association* association = associations.value();
        if (isOutdated(driver, association->getOneClass()) ||
            isOutdated(driver, association->getOtherClass())) {
            complete &= step(driver, driver->createAssociation(association), "CREASS");
        }
    }

    if (!complete) return false;

    // A class's record changes only after it was read, so every pass above
    // and every check here sees the versions as they were at the start.
    ValPtrHashtableIterator<String, Class> recorded(myClasses);
    while (recorded.next()) {
        Class* aClass = recorded.value();
        if (isOutdated(driver, aClass)) {
            driver->setVersion(aClass->getName(), "CLASS", aClass->getVersion());
        }
    }
    driver->setVersion(myName, "MODEL", myVersion);
    return true;
}

}  // namespace Kov
