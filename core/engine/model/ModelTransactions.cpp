// ModelTransactions.cpp: the model's transactions, the queueing of object
// and link changes, refresh and lock, and the undo and redo entry points.
// The work is the transaction's (transactions/Transaction.h); the model
// adds its thread check and the driver of an open model.
#include <db/Model.h>

#include <db/Class.h>
#include <db/DBDriver.h>
#include <db/Instance.h>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/objects/Cache.h"
#include "core/engine/objects/StoredLinks.h"
#include "core/engine/transactions/Actions.h"
#include "core/engine/transactions/Transaction.h"

namespace Kov {

void Model::startTransaction() {
    myThreadCheck.doit();
    myTransaction->start();
}

bool Model::transactionStarted() const {
    return myTransaction->isActive();
}

void Model::commit() {
    myThreadCheck.doit();
    DBDriver* driver = requireDriver("Model::commit");
    if (driver != nullptr) myTransaction->commitOn(driver);
}

void Model::rollback() {
    myThreadCheck.doit();
    DBDriver* driver = requireDriver("Model::rollback");
    if (driver != nullptr) myTransaction->rollBackOn(driver);
}

void Model::add(Instance* anInstance) {
    if (anInstance->getObjectID() != 0) {
        // A second id would cache the object twice.
        raiseError("ADDERR", "Model::add",
                   "The object " + String(anInstance->getObjectID()) + " of class " +
                       anInstance->getClass()->getName() + " has been added already");
        return;
    }
    if (anInstance->isRemoved()) {
        // A new object whose insert was rolled back: the cache keeps it
        // without an id while it is held, and would hold it twice.  Its
        // members may still hold partners that no queued link names.
        raiseError("ADDERR", "Model::add",
                   "An object of class " + anInstance->getClass()->getName() +
                       " whose insert was rolled back can not be added again; make a new one");
        return;
    }
    DBDriver* driver = requireDriver("Model::add");
    if (driver == nullptr) return;
    unsigned long id = driver->newObjectID();
    if (id == 0) {
        raiseError("ADDERR", "Model::add",
                   "The store gave no object id: " + driver->getErrorMessage());
        return;
    }
    anInstance->setObjectID(id);
    myCache->set(anInstance);
    if (myCache->get(id) != anInstance) {
        // The id is cached for another object (an ERROR the handler
        // returned from): the object stays the caller's.
        anInstance->setObjectID(0);
        return;
    }
    myTransaction->add(std::make_unique<ObjectAction>(Action::Add, anInstance));
}

void Model::update(Instance* anInstance) {
    // An object that was never added has nothing stored to update: its
    // insert will write its latest values.
    if (anInstance->getObjectID() == 0) return;
    // A removed object has nothing stored to update either: a change would
    // reach no store, yet the commit would report it stored.  Only a
    // removal queued in this transaction absorbs a later change (the
    // removal is what is written).
    if (anInstance->isRemoved() && !myTransaction->queuesRemovalOf(anInstance)) {
        raiseError("CHGERR", "Instance::change",
                   "The object " + String(anInstance->getObjectID()) + " of class " +
                       anInstance->getClass()->getName() +
                       " has been removed (by this program, or by another one, as a refresh "
                       "found): it can not be changed");
        return;
    }
    // Every setter of an object calls this: after the first change (or the
    // insert) of a transaction the queued action already writes the latest
    // values, and no action need be made only to be merged away.
    if (myTransaction->absorbChange(anInstance)) return;
    myTransaction->add(std::make_unique<ObjectAction>(Action::Change, anInstance));
}

void Model::remove(Instance* anInstance) {
    if (anInstance->getObjectID() == 0) return;
    myTransaction->add(std::make_unique<ObjectAction>(Action::Remove, anInstance));
}

void Model::add(Instance* a, const String& aRole, Instance* b, const String& bRole,
                Association* anAssociation) {
    myTransaction->add(
        std::make_unique<AssociationAction>(Action::Add, a, aRole, b, bRole, anAssociation));
}

void Model::remove(Instance* a, const String& aRole, Instance* b, const String& bRole,
                   Association* anAssociation) {
    myTransaction->add(
        std::make_unique<AssociationAction>(Action::Remove, a, aRole, b, bRole, anAssociation));
}

void Model::refresh(Instance* anInstance) {
    // What the object links to follows what the store holds, and the cached
    // partners at the other ends of the links that moved are marked to ask
    // the store when they are next asked for.  A refresh cannot tell which
    // many-members the store changed: every fetched one is asked again.
    // An object of the running transaction keeps the links it changed.
    // An object whose insert the transaction queues has nothing stored to
    // read: the store would answer that it is gone, and marking it removed
    // would let the commit insert it with links to objects the commit
    // removes, their links left unchecked.
    if (myTransaction->queuesInsertOf(anInstance)) return;
    LinksBeforeRead before(anInstance);
    if (!readAgain(anInstance) || anInstance->inTransaction()) return;
    StoredRead read;
    read.before = &before;
    takeStoredLinks(anInstance, read);
}

bool Model::readAgain(Instance* anInstance) {
    DBDriver* driver = requireDriver("Model::refresh");
    if (driver == nullptr) return false;
    if (driver->refresh(anInstance)) return true;
    // StatusChanged: the stored object changed and was loaded; StatusGone:
    // it is gone.  Anything else is a refresh that failed: the object may
    // well still be stored, so telling the listeners it was removed would be
    // wrong.
    switch (driver->getStatus()) {
        case DBDriver::StatusChanged:
            anInstance->getClass()->fireInstanceChanged(anInstance);
            return true;
        case DBDriver::StatusGone:
            // Removed by another program: marked so, and the partners' ends
            // that still name it ask the store when they are next asked for.
            anInstance->setRemoved(true);
            markPartnersOfGone(anInstance);
            anInstance->getClass()->fireInstanceRemoved(anInstance);
            return false;
        default:
            raiseError("REFRFAIL", "Instance::refresh", driver->getErrorMessage());
            return false;
    }
}

void Model::lock(Instance* anInstance) {
    DBDriver* driver = requireDriver("Instance::lock");
    if (driver == nullptr || driver->lock(anInstance)) return;
    String failure = driver->getErrorMessage();
    rollback();
    raiseError("LOCKFAIL", "Instance::lock", failure);
}

void Model::undo() {
    myThreadCheck.doit();
    if (!myTransaction->isUndoable()) {
        raiseError("MDLUNDO", "Model::undo", "Nothing to undo");
        return;
    }
    // Undo while a transaction is open takes back that transaction.
    if (myTransaction->isActive()) {
        rollback();
        return;
    }
    myTransaction->undo(myDriver.get());
}

void Model::redo() {
    myThreadCheck.doit();
    if (!myTransaction->isRedoable()) {
        raiseError("MDLREDO", "Model::redo", "Nothing to redo");
        return;
    }
    myTransaction->redo(myDriver.get());
}

bool Model::isUndoable() const {
    return myTransaction->isUndoable();
}

bool Model::isRedoable() const {
    return myTransaction->isRedoable();
}

void Model::setMaxUndoSize(int aSize) {
    myTransaction->setMaxUndoSize(aSize);
}

int Model::getMaxUndoSize() const {
    return myTransaction->getMaxUndoSize();
}

}  // namespace Kov
