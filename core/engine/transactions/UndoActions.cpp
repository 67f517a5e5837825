// UndoActions.cpp: recording what inverts a queued action, and building the
// inverse change when a transaction is undone or redone.
#include "core/engine/transactions/UndoActions.h"

#include <db/Association.h>
#include <db/Class.h>
#include <db/InitAssocHandler.h>
#include <db/Instance.h>
#include <db/Pointer.h>
#include <db/TypedHandler.h>

#include "core/engine/objects/Cache.h"
#include "core/engine/objects/Links.h"
#include "core/engine/objects/ObjectHome.h"
#include "core/engine/query/InstanceFetch.h"
#include "core/engine/transactions/Actions.h"
#include "core/engine/transactions/UndoGroup.h"

namespace Kov {

namespace {

// Matches the two attribute names by exact text; only the unsigned long overloads below consult
// it, so an attribute of any other type is backed up and restored whatever its name.
bool isSystemAttribute(const String& aName) {
    return aName == "KovObjectID" || aName == "KovVersion";
}

// Copies an object's attribute values into a backup.  Object id and version
// are never backed up: an undone change keeps the object's identity and its
// current version.
class BackupHandler : public TypedHandler<BackupHandler> {
public:
    explicit BackupHandler(InstanceBackup& aBackup) : myBackup(aBackup) {}

    // Any attribute type but unsigned long is backed up unconditionally; for an unsigned long&
    // argument the non-template overload below is an exact match and is chosen over this template.
    template <class T>
    void onAttribute(const String&, T& aValue) {
        myBackup.add(aValue);
    }
    void onAttribute(const String& aName, unsigned long& aValue) {
        if (!isSystemAttribute(aName)) myBackup.add(aValue);
    }

private:
    InstanceBackup& myBackup;
};

// Writes the backed-up values back, in the order they were taken.
class RestoreHandler : public TypedHandler<RestoreHandler> {
public:
    explicit RestoreHandler(InstanceBackup& aBackup) : myBackup(aBackup) {}

    template <class T>
    void onAttribute(const String&, T& aValue) {
        // next() moves past a slot even when its type differs, so a mismatch leaves this attribute
        // as it is but keeps later values aligned: a backup of int 5 then String "a", restored
        // onto an object reporting a double then a String, leaves the double unchanged and sets
        // the String to "a".
        if (const T* saved = myBackup.next<T>()) aValue = *saved;
    }
    void onAttribute(const String& aName, unsigned long& aValue) {
        // The system attributes are skipped without using up a slot, since BackupHandler never
        // added one for them; the explicit template argument calls the generic version instead of
        // recursing into this overload.
        if (!isSystemAttribute(aName)) onAttribute<unsigned long>(aName, aValue);
    }

private:
    InstanceBackup& myBackup;
};

}  // namespace

UndoAction::~UndoAction() {}

std::unique_ptr<UndoAction> recordUndo(Action& anAction) {
    // The step class follows the action: an object insert gets the backup-free InsertUndoAction,
    // any other object action an InstanceUndoAction, and every non-object action a link step.
    std::unique_ptr<UndoAction> step;
    if (anAction.getType() == Action::ObjectType && anAction.getKind() == Action::Add) {
        step = std::make_unique<InsertUndoAction>();
    } else if (anAction.getType() == Action::ObjectType) {
        step = std::make_unique<InstanceUndoAction>();
    } else {
        step = std::make_unique<AssociationUndoAction>();
    }
    step->record(anAction);
    return step;
}

void recordUndoInto(Action& anAction, UndoGroup& aGroup) {
    std::unique_ptr<UndoAction> step = recordUndo(anAction);
    // The action keeps a plain pointer to its step, which stays valid while the group owns the
    // step, that is until a take() or the group's deletion.
    anAction.setUndo(step.get());
    aGroup.addNewest(std::move(step));
}

InstanceUndoAction::InstanceUndoAction()
    : UndoAction(InstanceType), myInverseKind(Action::Remove), myObjectID(0),
      myClass(nullptr) {}

void InstanceUndoAction::record(Action& anAction) {
    Instance* instance = static_cast<ObjectAction&>(anAction).getInstance();
    myObjectID = instance->getObjectID();
    myClass = instance->getClass();
    // Cleared first so that recording again does not append to an older backup.
    myBackup.clear();
    switch (anAction.getKind()) {
        case Action::Add:
            myInverseKind = Action::Remove;
            return;
        case Action::Change:
            myInverseKind = Action::Change;
            break;
        // Any kind other than Add or Change, a removal among them, is inverted by adding the
        // object back with the values backed up below.
        default:
            myInverseKind = Action::Add;
            break;
    }
    // The values are taken before the action applies to the instance, so they are the ones an undo
    // restores.
    BackupHandler backup(myBackup);
    instance->handle(&backup);
}

std::unique_ptr<Action> InstanceUndoAction::perform(UndoGroup& aSteps) {
    Cache& cache = myClass->getHome()->getCache();
    Pointer<Instance> instance(findInstance(cache, myObjectID, myClass));
    if (myInverseKind == Action::Add) {
        if (instance == nullptr) {
            // Gone from cache and store: made again, with no partners; the
            // link steps of the same group restore its links.
            Instance* made = myClass->getDummy();
            if (made == nullptr) return nullptr;
            made->setObjectID(myObjectID);
            InitAssocHandler fetched;
            made->handle(&fetched);
            // Held before it enters the cache: entering may collect, and
            // nothing else reaches the new object yet.
            instance = made;
            cache.set(made);
        } else {
            instance->setRemoved(false);
        }
    }
    if (instance == nullptr) return nullptr;
    auto action = std::make_unique<ObjectAction>(myInverseKind, instance);
    // The inverse action's own step is recorded before the instance changes below, so it captures
    // the state that a redo brings back.
    recordUndoInto(*action, aSteps);
    if (myInverseKind == Action::Remove) {
        instance->setRemoved(true);
    } else {
        // The backup is read from its start on every perform; without the rewind a second replay
        // of this step would find the position at the end and restore nothing.
        myBackup.rewind();
        RestoreHandler restore(myBackup);
        instance->handle(&restore);
    }
    return action;
}

InsertUndoAction::InsertUndoAction()
    : UndoAction(InstanceType), myObjectID(0), myClass(nullptr) {}

void InsertUndoAction::record(Action& anAction) {
    Instance* instance = static_cast<ObjectAction&>(anAction).getInstance();
    myObjectID = instance->getObjectID();
    myClass = instance->getClass();
}

std::unique_ptr<Action> InsertUndoAction::perform(UndoGroup& aSteps) {
    Pointer<Instance> instance(
        findInstance(myClass->getHome()->getCache(), myObjectID, myClass));
    if (instance == nullptr) return nullptr;
    auto action = std::make_unique<ObjectAction>(Action::Remove, instance);
    // Recorded before the removal: the new Remove action gets an InstanceUndoAction with inverse
    // Add and a backup of the current values, which is what lets a redo bring the object back.
    recordUndoInto(*action, aSteps);
    instance->setRemoved(true);
    return action;
}

AssociationUndoAction::AssociationUndoAction()
    : UndoAction(LinkType), myInverseKind(Action::Remove), myOneObjectID(0),
      myOneClass(nullptr), myOtherObjectID(0), myOtherClass(nullptr),
      myAssociation(nullptr) {}

void AssociationUndoAction::record(Action& anAction) {
    AssociationAction& link = static_cast<AssociationAction&>(anAction);
    // Only Add maps to Remove; every other kind is inverted by adding the link.
    myInverseKind = anAction.getKind() == Action::Add ? Action::Remove : Action::Add;
    myOneObjectID = link.getOne()->getObjectID();
    myOneClass = link.getOne()->getClass();
    myOneRole = link.getOneRole();
    myOtherObjectID = link.getOther()->getObjectID();
    myOtherClass = link.getOther()->getClass();
    myOtherRole = link.getOtherRole();
    myAssociation = link.getAssociation();
}

// Both partners must be found, else nothing is queued or changed; then the link is changed from
// each side with that side's role, so both objects see the same change.
std::unique_ptr<Action> AssociationUndoAction::perform(UndoGroup& aSteps) {
    Pointer<Instance> one(
        findInstance(myOneClass->getHome()->getCache(), myOneObjectID, myOneClass));
    if (one == nullptr) return nullptr;
    Pointer<Instance> other(
        findInstance(myOtherClass->getHome()->getCache(), myOtherObjectID, myOtherClass));
    if (other == nullptr) return nullptr;
    auto action = std::make_unique<AssociationAction>(myInverseKind, one, myOneRole, other,
                                                     myOtherRole, myAssociation);
    recordUndoInto(*action, aSteps);
    bool add = myInverseKind == Action::Add;
    changeLinkEnd(one, myAssociation->getName(), myOneRole, other, add);
    changeLinkEnd(other, myAssociation->getName(), myOtherRole, one, add);
    return action;
}

}  // namespace Kov
