// ModelLifetime.cpp: a model's construction and destruction, the declaring
// of its classes (each is given the model's home, ModelHome.h) and the
// check of the declarations, and its object cache.  Opening and closing are
// in ModelOpening.cpp, the lookups by name in Model.cpp, transactions and
// the object and link operations in ModelTransactions.cpp.
#include <db/Model.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/DBDriver.h>
#include <db/Instance.h>
#include <db/StoreNames.h>

#include <memory>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/model/ModelHome.h"
#include "core/engine/model/ModelStoreDesign.h"
#include "core/engine/objects/Cache.h"
#include "core/engine/query/InstanceFetch.h"
#include "core/engine/schema/AssociationHandler.h"
#include "core/engine/transactions/Transaction.h"

namespace Kov {

namespace {

constexpr int kNameTableBuckets = 25;

// A fresh dummy of aClass, deleted when the holder goes; null (after an
// ERROR) when the factory makes none.
std::unique_ptr<Instance> makeDummy(Class* aClass, const char* aContext) {
    std::unique_ptr<Instance> dummy(aClass->getDummy());
    if (!dummy) {
        raiseError("DEFERR", aContext,
                   "The factory of class " + aClass->getName() + " made no object");
    }
    return dummy;
}

}  // namespace

Model::Model(const String& aName, int aCacheSize)
    : myClasses(String::hash, kNameTableBuckets, kNameTableBuckets),
      myAssociations(String::hash, kNameTableBuckets, kNameTableBuckets),
      myVersion(0),
      myTransaction(std::make_unique<Transaction>()),
      myCache(std::make_unique<Cache>(aCacheSize)),
      myHome(std::make_unique<ModelHome>(*this, *myCache)),
      myTraceStream(nullptr),
      myClosings(0) {
    myName = aName;
    // What the transaction queues survives collection (the cache goes
    // before the transaction).
    myCache->setHolder(myTransaction.get());
}

Model::~Model() {
    // Objects first: their destructors may still reach their classes.  The
    // emptying nulls every registered pointer, which unregisters itself
    // through the model: the cache must still be reachable meanwhile.
    myCache->clear();
    myCache.reset();
    myClasses.clearAndDelete();
    myRetiredClasses.clearAndDelete();
    myAssociations.clearAndDelete();
    myRetiredAssociations.clearAndDelete();
    myTransaction.reset();
    // Applications close a model before destroying it; one still open loses
    // its driver without a close and without the driver cache.
    myDriver.reset();
}

Class* Model::addClass(const String& aName, int aVersion, Factory aFactory) {
    return addClass(new Class(aName, aVersion, this, aFactory));
}

Class* Model::addClass(Class* aClass) {
    if (aClass == nullptr) {
        raiseError("DEFERR", "Model::addClass", "No class to add");
        return nullptr;
    }
    Class* replaced = myClasses.set(aClass->getName(), aClass);
    if (replaced != nullptr && replaced != aClass) myRetiredClasses.add(replaced);
    // The home of the model the class names: its objects, selections and
    // undo steps reach that model through it.
    Model* owner = aClass->myModel != nullptr ? aClass->myModel : this;
    aClass->myHome = owner->myHome.get();
    std::unique_ptr<Instance> dummy = makeDummy(aClass, "Model::addClass");
    if (dummy) {
        AssociationHandler declare(aClass, *owner->myHome);
        dummy->handle(&declare);
    }
    return aClass;
}

bool Model::define() {
    if (myClasses.size() == 0) defineModel();
    ValPtrHashtableIterator<String, Class> classes(myClasses);
    while (classes.next()) {
        std::unique_ptr<Instance> dummy = makeDummy(classes.value(), "Model::defineModel");
        if (!dummy) return false;
        AssociationEndResolver settle(classes.value(), *myHome);
        dummy->handle(&settle);
    }
    String oneSided;
    ValPtrHashtableIterator<String, Association> associations(myAssociations);
    while (associations.next()) {
        Association* association = associations.value();
        if (association->isComplete()) continue;
        if (oneSided.size() > 0) oneSided += ", ";
        oneSided += association->getName() + " (class " + association->getOneClass()->getName() +
                    ", role " + association->getOneRole() + ")";
    }
    if (oneSided.size() > 0) {
        raiseError("DEFERR", "Model::defineModel",
                   "Associations declared by one class only: " + oneSided +
                       "; each partner class must declare its end too");
        return false;
    }
    // A table named as a store names something else would be taken for
    // that (a class Desk_kovn for the copy an upgrade of Desk makes), on
    // whichever store the model is opened.
    const String clash =
        StoreNames::tableClash(modelStoreDesign(myName, myClasses, myAssociations));
    if (clash.size() > 0) {
        raiseError("DEFERR", "Model::defineModel", clash);
        return false;
    }
    return true;
}

Instance* Model::get(unsigned long anObjectID) {
    return myCache->get(anObjectID);
}

void Model::set(Instance* anInstance) {
    myCache->set(anInstance);
}

Instance* Model::getInstance(unsigned long anObjectID, Class* aClass) {
    return findInstance(*myCache, anObjectID, aClass);
}

void Model::addPointer(PointerBase* aPointer) {
    myCache->addPointer(aPointer);
}

void Model::removePointer(PointerBase* aPointer) {
    myCache->removePointer(aPointer);
}

void Model::garbageCollect() {
    myThreadCheck.doit();
    myCache->garbageCollect();
}

}  // namespace Kov
