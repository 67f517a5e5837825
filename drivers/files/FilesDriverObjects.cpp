// FilesDriverObjects.cpp: the object and link operations of the flat-file
// driver, on its in-memory tables.
//
// An operation first loads the table of the instance's own class (a link,
// of both its objects' classes); a class whose file cannot be used makes
// the operation fail, so nothing is ever written over such a file.  Adding
// under an id any class of the store holds fails too: an object is never
// replaced, nor shadowed, by another.  A change, a removal and a link go to
// the referee (FilesReferee.h), which applies each where the tables hold
// what the transaction read, and are kept for the commit (keep()).  A class
// is marked changed only once an operation has changed its table.
#include <drivers/files/FilesDriver.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/Model.h>
#include <drivers/files/FilesGetHandler.h>
#include <drivers/files/FilesSetHandler.h>
#include <drivers/files/FilesText.h>

namespace Kov {

namespace {

std::string describe(Instance* anInstance) {
    return text(anInstance->getClass()->getName()) + " " +
           std::to_string(anInstance->getObjectID());
}

// The object of an operation, by its class and id; false, with the
// message, when the id does not fit the store.
bool objectOf(Instance* anInstance, FilesOperation::End& anEnd, std::string& anError) {
    if (anInstance->getObjectID() > 0xFFFFFFFFu) {
        anError = "FILES DRIVER: the object id of " + describe(anInstance) +
                  " does not fit in 32 bits";
        return false;
    }
    anEnd.of = anInstance->getClass();
    anEnd.id = static_cast<uint32_t>(anInstance->getObjectID());
    return true;
}

}  // namespace

bool FilesDriver::readValues(Instance* anInstance, FilesSetHandler& aHandler) {
    anInstance->handle(&aHandler);
    if (aHandler.complete()) return true;
    return fail(aHandler.failed() ? aHandler.error()
                                  : "FILES DRIVER: " + describe(anInstance) +
                                        " reports fewer members than its stored records hold");
}

bool FilesDriver::add(Instance* anInstance) {
    if (!requireOpen()) return false;
    loadEveryClass(anInstance->getClass()->getModel());
    FTable* table = getTable(anInstance->getClass());
    if (table == nullptr) return false;
    FilesSetHandler handler(table->layout(), anInstance->getClass()->getName(),
                            myStoredValues);
    if (!readValues(anInstance, handler)) return false;
    if (handler.id() == 0) {
        return fail("FILES DRIVER: an object of " + text(anInstance->getClass()->getName()) +
                    " has no object id and can not be stored");
    }
    // An id handed out twice (by a store whose header was damaged, or
    // written back from an older copy) must not replace the object stored
    // under it, in its class or in any other: ids are unique in the store.
    const std::string name = text(anInstance->getClass()->getName());
    if (const std::string* holder = myHolders.holderOf(handler.id())) {
        return fail("FILES DRIVER: " + idTaken(handler.id(), name, *holder) +
                    "; the transaction will be aborted");
    }
    FObject record(table->layout(), handler.values());
    record.setID(handler.id());
    // The ids this transaction took are what a bulk insert is about to add:
    // its first record sizes the table's list of changes for them.  A
    // transaction of several classes reserves that many for each; the list
    // goes at the commit.
    if (table->changes().empty()) table->expectChanges(myTransactionIDs);
    table->addRecord(std::move(record));
    myHolders.enter(handler.id(), name);
    markDirty(anInstance->getClass());
    return true;
}

FTable* FilesDriver::startOn(Instance* anInstance, bool aFresh) {
    myStatus = StatusNone;
    if (!requireOpen()) return nullptr;
    return aFresh ? getFreshTable(anInstance->getClass()) : getTable(anInstance->getClass());
}

bool FilesDriver::isCurrent(const FilesOperation& anOp) {
    bool looked = false;
    if (!lookAtStore(looked)) return false;
    for (const FilesOperation::End* end : {&anOp.a, &anOp.b}) {
        if (end->of != nullptr && !isCurrent(end->of)) return false;
    }
    return true;
}

bool FilesDriver::isCurrent(Class* aClass) {
    const FTable* table = findTable(aClass);
    return table != nullptr &&
           originOf(text(aClass->getName()), myDisk->header()) == table->origin();
}

bool FilesDriver::keep(FilesOperation& anOp, bool anApplied,
                       const FilesReferee::Refusal& aRefusal) {
    anOp.applied = anApplied;
    if (!anApplied) {
        // What the tables held when the transaction read them is what the
        // store holds, unless another program committed them since: then
        // only the commit can tell.
        if (aRefusal.final || (!myLeftToCommit && isCurrent(anOp))) {
            myStatus = aRefusal.status;
            return fail(aRefusal.message);
        }
        myLeftToCommit = true;
        for (const FilesOperation::End* end : {&anOp.a, &anOp.b}) {
            if (end->stepped) ++myStepsLeftToCommit[end->id];
        }
    }
    myOperations.push_back(anOp);
    return true;
}

bool FilesDriver::update(Instance* anInstance) {
    FTable* table = startOn(anInstance, false);
    if (table == nullptr) return false;
    FilesOperation op;
    op.kind = FilesOperation::Kind::Update;
    std::string error;
    if (!objectOf(anInstance, op.a, error)) return fail(error);
    FilesSetHandler handler(table->layout(), anInstance->getClass()->getName(),
                            myStoredValues);
    if (!readValues(anInstance, handler)) return false;
    // The handler filled myStoredValues, which the referee gives the
    // stored version.
    auto elsewhere = myStepsLeftToCommit.find(op.a.id);
    const FilesReferee::Copy copy{
        anInstance->getVersion(),
        elsewhere == myStepsLeftToCommit.end() ? 0u : elsewhere->second};
    FilesReferee::Refusal refusal;
    const bool applied = myReferee.update(*table, op, &myStoredValues, nullptr, &copy, refusal);
    if (applied) markDirty(op.a.of);
    return keep(op, applied, refusal);
}

bool FilesDriver::remove(Instance* anInstance) {
    FTable* table = startOn(anInstance, false);
    if (table == nullptr) return false;
    FilesOperation op;
    op.kind = FilesOperation::Kind::Remove;
    std::string error;
    if (!objectOf(anInstance, op.a, error)) return fail(error);
    FilesReferee::Refusal refusal;
    const bool applied = myReferee.remove(*table, op, nullptr, refusal);
    if (!keep(op, applied, refusal)) return false;
    // Left to the commit (the object is stored, a refusal of anything else
    // is never final): gone from this transaction's tables meanwhile, as
    // the commit will take it, or refuse.
    if (!applied) {
        table->removeRecord(op.a.id);
        myHolders.leave(op.a.id, text(op.a.of->getName()));
    }
    markDirty(op.a.of);
    return true;
}

bool FilesDriver::refresh(Instance* anInstance) {
    // Reads what the store holds now, also when another program committed
    // since the table was read.
    FTable* table = startOn(anInstance, true);
    if (table == nullptr) return false;
    const FObject* record = anInstance->getObjectID() > 0xFFFFFFFFu
                                ? nullptr
                                : storedRecord(*table, static_cast<uint32_t>(anInstance->getObjectID()));
    if (record == nullptr) {
        // Gone from the store: gone for the application too, so that it is
        // neither found nor linked as if it were stored.
        anInstance->setRemoved(true);
        myStatus = StatusGone;
        return fail("FILES DRIVER: This object is removed, refreshing removed instance??");
    }
    const unsigned long before = anInstance->getVersion();
    FilesGetHandler handler(*record, table->layout(), anInstance->getClass()->getName());
    anInstance->handle(&handler);
    if (handler.failed()) return fail(handler.error());
    if (anInstance->getVersion() == before) return true;
    // Another transaction committed the object since the instance was read:
    // the engine tells the listeners.
    myStatus = StatusChanged;
    return fail("FILES DRIVER: the stored object had changed and was loaded again");
}

bool FilesDriver::lock(Instance*) { return true; }  // the store has no locks

bool FilesDriver::endOf(Instance* anInstance, const String& aRole, Association* anAssociation,
                        FilesOperation::End& anEnd) {
    std::string error;
    if (!objectOf(anInstance, anEnd, error)) return fail(error);
    FTable* table = getTable(anInstance->getClass());
    if (table == nullptr) return false;
    const std::string association = text(anAssociation->getName());
    const std::string role = text(aRole);
    anEnd.end = table->layout().endIndex(association, role);
    if (anEnd.end < 0) {
        return fail("FILES DRIVER: " + text(anInstance->getClass()->getName()) +
                    " has no association end " + endName(association, role));
    }
    return true;
}

bool FilesDriver::changeLink(Instance* a, const String& aRole, Instance* b, const String& bRole,
                             Association* anAssociation, bool aWritten, bool anAdd) {
    myStatus = StatusNone;
    if (!requireOpen()) return false;
    FilesOperation op;
    op.kind = anAdd ? FilesOperation::Kind::Link : FilesOperation::Kind::Unlink;
    if (!endOf(a, aRole, anAssociation, op.a) || !endOf(b, bRole, anAssociation, op.b)) {
        return false;
    }
    // The versions the engine stepped for the link (db/DBDriver.h): a's
    // when the link lives in its record and nothing else writes it, b's
    // too in a one-to-one association unless b goes in this commit.
    const bool inA = anAssociation->getPluralityFor(aRole) == Association::One;
    op.a.stepped = inA && !aWritten;
    op.b.stepped = inA && anAssociation->getPluralityFor(bRole) == Association::One &&
                   !b->isRemoved();
    // Both found now: loading the second may have dropped the first.
    FTable* aTable = findTable(op.a.of);
    FTable* bTable = findTable(op.b.of);
    FilesReferee::Refusal refusal;
    const bool applied = myReferee.link(*aTable, *bTable, op, refusal);
    if (applied) {
        markDirty(op.a.of);
        markDirty(op.b.of);
    }
    return keep(op, applied, refusal);
}

bool FilesDriver::add(Instance* a, const String& aRole, Instance* b, const String& bRole,
                      Association* anAssociation, bool aWritten) {
    return changeLink(a, aRole, b, bRole, anAssociation, aWritten, true);
}

bool FilesDriver::remove(Instance* a, const String& aRole, Instance* b, const String& bRole,
                         Association* anAssociation, bool aWritten) {
    return changeLink(a, aRole, b, bRole, anAssociation, aWritten, false);
}

void FilesDriver::forgetOperations() {
    // The list of a large transaction goes; a small one's serves the next.
    if (myOperations.capacity() > 1024) {
        std::vector<FilesOperation>().swap(myOperations);
    } else {
        myOperations.clear();
    }
    myLeftToCommit = false;
    myStepsLeftToCommit.clear();
    myReferee.forget();
}

}  // namespace Kov
