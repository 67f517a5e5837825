// FilesDriverObjects.cpp: the object and link operations of the flat-file
// driver, on its in-memory tables.
//
// An operation first loads the table of the instance's own class; a class
// whose file cannot be used makes the operation fail, so nothing is ever
// written over such a file.  Adding under an id any class of the store
// holds fails too: an object is never replaced, nor shadowed, by another.
// A class is marked changed only once an operation has changed its table.
#include <drivers/files/FilesDriver.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/Model.h>
#include <drivers/files/FilesGetHandler.h>
#include <drivers/files/FilesSetHandler.h>
#include <drivers/files/FilesText.h>

#include <core/foundation/EnglishArticle.h>

#include <algorithm>

namespace Kov {

namespace {

std::string describe(Instance* anInstance) {
    return text(anInstance->getClass()->getName()) + " " +
           std::to_string(anInstance->getObjectID());
}

// False when a restricting association still links the record: a many-end
// of an association whose rule is Restricted that lists a partner.
bool isRemovable(const FObject& aRecord, const FLayout& aLayout, Model* aModel) {
    for (size_t i = 0; i < aLayout.ends().size(); ++i) {
        const FEnd& end = aLayout.ends()[i];
        if (end.oneEnd || aRecord.ends()[i].partners().empty()) continue;
        const Association* association = aModel->getAssociation(end.association.c_str());
        if (association != nullptr &&
            association->getConsistencyRule() == Association::Restricted) {
            return false;
        }
    }
    return true;
}

// The record of an instance in its class's table, or null; an id beyond 32
// bits has no record.
FObject* recordOf(FTable& aTable, Instance* anInstance) {
    FObject* record = aTable.find(static_cast<uint32_t>(anInstance->getObjectID()));
    return record != nullptr && record->getID() == anInstance->getObjectID() ? record : nullptr;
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
        return fail("FILES DRIVER: the object id " + std::to_string(handler.id()) +
                    " of a new " + name + " is taken: the store holds " +
                    englishArticle(*holder) + " " + *holder + " " +
                    std::to_string(handler.id()) + " already, which is kept; the "
                    "transaction will be aborted");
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

bool FilesDriver::update(Instance* anInstance) {
    FTable* table = startOn(anInstance, false);
    if (table == nullptr) return false;
    if (recordOf(*table, anInstance) == nullptr) {
        return fail("FILES DRIVER: " + describe(anInstance) +
                    " is not stored (it may have been removed); it can not be changed");
    }
    FilesSetHandler handler(table->layout(), anInstance->getClass()->getName(),
                            myStoredValues);
    if (!readValues(anInstance, handler)) return false;
    // Values in place; the link lists stay as they are.
    table->change(static_cast<uint32_t>(anInstance->getObjectID()))
        ->setValues(handler.values());
    markDirty(anInstance->getClass());
    return true;
}

bool FilesDriver::remove(Instance* anInstance) {
    FTable* table = startOn(anInstance, false);
    if (table == nullptr) return false;
    const FObject* record = recordOf(*table, anInstance);
    if (record == nullptr) return true;  // already gone
    if (!isRemovable(*record, table->layout(), anInstance->getClass()->getModel())) {
        myStatus = StatusRestricted;
        return fail("FILES DRIVER: There are still associated objects stored, that restrict "
                    "the removal of this object. The transaction will be aborted");
    }
    const uint32_t id = record->getID();
    table->removeRecord(id);
    myHolders.leave(id, text(anInstance->getClass()->getName()));
    markDirty(anInstance->getClass());
    return true;
}

bool FilesDriver::refresh(Instance* anInstance) {
    // Reads what the store holds now, also when another program committed
    // since the table was read.
    FTable* table = startOn(anInstance, true);
    if (table == nullptr) return false;
    const FObject* record = recordOf(*table, anInstance);
    if (record == nullptr) {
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

bool FilesDriver::changeLink(Instance* anInstance, const String& aRole, Instance* aPartner,
                             Association* anAssociation, bool anAdd) {
    FTable* table = getTable(anInstance->getClass());
    if (table == nullptr) return false;
    const std::string association = text(anAssociation->getName());
    const std::string role = text(aRole);
    const int end = table->layout().endIndex(association, role);
    if (end < 0) {
        return fail("FILES DRIVER: " + text(anInstance->getClass()->getName()) +
                    " has no association end " + endName(association, role));
    }
    if (aPartner->getObjectID() > 0xFFFFFFFFu) {
        return fail("FILES DRIVER: the object id of " + describe(aPartner) +
                    " does not fit in 32 bits");
    }
    // An object that is not stored (removed meanwhile) has no links to keep.
    if (recordOf(*table, anInstance) == nullptr) return true;
    const uint32_t partner = static_cast<uint32_t>(aPartner->getObjectID());
    const FAssociation& held = recordOf(*table, anInstance)->ends()[end];
    const uint32_t former = held.partner();
    // A one-end that names another partner than the link taken back was
    // linked elsewhere, by another program since this one read it: that
    // link stays.
    if (!anAdd && held.isOneEnd() && former != partner) return true;
    if (anAdd && held.isOneEnd() && former != 0 &&
        former != partner && !detachFormerPartner(anInstance, former, aRole, anAssociation)) {
        return false;
    }
    // Found again: detaching may have loaded tables, and this one may be
    // the same.
    FObject* record = table->change(static_cast<uint32_t>(anInstance->getObjectID()));
    if (anAdd) {
        record->ends()[end].add(partner);
    } else {
        record->ends()[end].remove(partner);
    }
    markDirty(anInstance->getClass());
    return true;
}

bool FilesDriver::detachFormerPartner(Instance* anInstance, uint32_t aFormer,
                                      const String& aRole, Association* anAssociation) {
    // The engine queues only the new link when a one-member gets another
    // partner; the former partner still lists this object at its end, and
    // would keep delivering it (and, under a restricting association, could
    // never be removed).  Its end lets go of this object here.
    const String& partnerRole = anAssociation->getAssociatedRole(aRole);
    const std::string association = text(anAssociation->getName());
    const std::string role = text(partnerRole);
    const uint32_t self = static_cast<uint32_t>(anInstance->getObjectID());
    const PtrList<Class> concrete = anAssociation->getClassFor(partnerRole)->getConcreteClasses();
    PtrListIterator<Class> classes(concrete);
    while (classes.next()) {
        FTable* table = getTable(classes.value());
        if (table == nullptr) return false;
        const FObject* record = table->find(aFormer);
        if (record == nullptr) continue;
        const int end = table->layout().endIndex(association, role);
        if (end < 0) return true;
        const FAssociation& links = record->ends()[end];
        const bool holds = links.isOneEnd()
                               ? links.partner() == self
                               : std::find(links.partners().begin(), links.partners().end(),
                                           self) != links.partners().end();
        if (holds) {
            table->change(aFormer)->ends()[end].remove(self);
            markDirty(classes.value());
        }
        return true;
    }
    return true;
}

bool FilesDriver::add(Instance* a, const String& aRole, Instance* b, const String& bRole,
                      Association* anAssociation, bool) {
    myStatus = StatusNone;
    return requireOpen() && changeLink(a, aRole, b, anAssociation, true) &&
           changeLink(b, bRole, a, anAssociation, true);
}

bool FilesDriver::remove(Instance* a, const String& aRole, Instance* b, const String& bRole,
                         Association* anAssociation, bool) {
    myStatus = StatusNone;
    return requireOpen() && changeLink(a, aRole, b, anAssociation, false) &&
           changeLink(b, bRole, a, anAssociation, false);
}

}  // namespace Kov
