// Transaction.cpp: queueing and merging actions, running them at commit,
// repairing memory at rollback, telling the listeners, and the undo and
// redo history built from the actions' undo steps.
#include "core/engine/Transaction.h"

#include <db/DBDriver.h>
#include <db/Instance.h>
#include <db/Model.h>

#include <memory>
#include <vector>

#include "core/engine/Actions.h"
#include "core/engine/EngineErrors.h"
#include "core/engine/UndoActions.h"

namespace Kov {

namespace {

constexpr int kDefaultMaxUndoSize = 128;

// Deletes a copy of the queue however its walk ends (a listener may throw).
class ActionsDeleter {
public:
    explicit ActionsDeleter(PtrList<Action>& anActions) : myActions(anActions) {}
    ~ActionsDeleter() { myActions.clearAndDelete(); }

private:
    PtrList<Action>& myActions;
};

UndoAction* makeUndo(Action* anAction) {
    UndoAction* step;
    if (anAction->getType() == Action::ObjectType) {
        step = new InstanceUndoAction();
    } else {
        step = new AssociationUndoAction();
    }
    step->record(*anAction);
    return step;
}

}  // namespace

Transaction::Transaction()
    : myActive(false), myLastCommitted(false), myMaxUndoSize(kDefaultMaxUndoSize) {}

Transaction::~Transaction() {
    myActions.clearAndDelete();
    deleteGroups(myUndoStack);
    deleteGroups(myRedoStack);
}

void Transaction::start() {
    myActive = true;
    deleteGroups(myRedoStack);
    trim(myMaxUndoSize);
    if (myUndoStack.size() == 0 || myUndoStack.at(0)->size() > 0) {
        myUndoStack.insert(new UndoGroup(), 0);
    }
}

Transaction::UndoGroup* Transaction::newestGroup() {
    // Actions queued before any transaction was ever started have no group
    // to join: they get one of their own.
    if (myUndoStack.size() == 0) myUndoStack.insert(new UndoGroup(), 0);
    return myUndoStack.at(0);
}

UndoAction* Transaction::takeUndo(Action* anAction) {
    UndoAction* step = anAction->getUndo();
    if (step == nullptr) return nullptr;
    anAction->setUndo(nullptr);
    PtrListIterator<UndoGroup> groups(myUndoStack);
    while (groups.next()) {
        if (groups.value()->remove(step) != nullptr) return step;
    }
    return nullptr;
}

void Transaction::add(Action* anAction) {
    std::unique_ptr<Action> incoming(anAction);
    std::vector<Action*> dropped;
    bool cancelled = false;
    PtrListIterator<Action> queued(myActions);
    while (queued.next()) {
        Action* earlier = queued.value();
        earlier->relate(*anAction);
        if (!earlier->isSame(*anAction)) continue;
        int was = earlier->getKind();
        int now = anAction->getKind();
        if (now == Action::Change && (was == Action::Add || was == Action::Change ||
                                      was == Action::Remove)) {
            // The queued action writes the latest values anyway; its undo
            // step keeps the values from before the first change.
            return;
        }
        if ((was == Action::Add && now == Action::Remove) ||
            (was == Action::Remove && now == Action::Add)) {
            // The two cancel out: nothing of either reaches the store.
            delete takeUndo(earlier);
            dropped.push_back(earlier);
            cancelled = true;
            break;
        }
        if (was == Action::Change && now == Action::Remove) {
            // Only the removal is written; undoing it brings the object
            // back with its values from before the change.
            UndoAction* step = takeUndo(earlier);
            if (step != nullptr) {
                static_cast<InstanceUndoAction*>(step)->setInverseKind(Action::Add);
                anAction->setUndo(step);
            }
            dropped.push_back(earlier);
        }
    }
    for (Action* gone : dropped) {
        myActions.remove(gone);
        gone->release();
    }
    if (cancelled) {
        anAction->release();
    } else {
        if (anAction->getUndo() == nullptr) anAction->setUndo(makeUndo(anAction));
        newestGroup()->insert(anAction->getUndo(), 0);
        myActions.add(incoming.release());
    }
    if (!dropped.empty()) {
        // Released flags of instances that queued actions still refer to
        // are set again.
        PtrListIterator<Action> remaining(myActions);
        while (remaining.next()) remaining.value()->claim();
    }
    for (Action* gone : dropped) delete gone;
}

bool Transaction::commit(DBDriver* aDriver) {
    PtrListIterator<Action> queued(myActions);
    while (queued.next()) {
        if (!queued.value()->execute(aDriver)) return false;
    }
    return true;
}

void Transaction::revertQueued(DBDriver* aDriver) {
    RevertContext context(aDriver);
    std::vector<Action*> newestFirst;
    PtrListIterator<Action> queued(myActions);
    while (queued.next()) {
        Action* action = queued.value();
        newestFirst.insert(newestFirst.begin(), action);
        if (action->getType() == Action::ObjectType && action->getKind() == Action::Add) {
            context.noteInserted(static_cast<ObjectAction*>(action)->getInstance());
        }
    }
    for (Action* action : newestFirst) action->revert(context);
}

void Transaction::rollback(DBDriver* aDriver) {
    revertQueued(aDriver);
    PtrListIterator<Action> queued(myActions);
    while (queued.next()) delete takeUndo(queued.value());
    // The transaction's own group goes too once it holds nothing; without a
    // transaction the newest group is a committed one and stays.
    if (myActive && myUndoStack.size() > 0 && myUndoStack.at(0)->size() == 0) {
        delete myUndoStack.removeAt(0);
    }
}

void Transaction::end(bool aCommitted) {
    PtrList<Action> ended(myActions);
    ActionsDeleter deleter(ended);
    myActions.clear();
    myActive = false;
    myLastCommitted = aCommitted;
    PtrListIterator<Action> releasing(ended);
    while (releasing.next()) releasing.value()->release();
    if (!aCommitted) return;
    PtrListIterator<Action> notifying(ended);
    while (notifying.next()) notifying.value()->notify();
}

void Transaction::discard() {
    PtrListIterator<Action> queued(myActions);
    while (queued.next()) {
        Action* action = queued.value();
        action->release();
        delete takeUndo(action);
    }
    myActions.clearAndDelete();
    if (myActive && myUndoStack.size() > 0 && myUndoStack.at(0)->size() == 0) {
        delete myUndoStack.removeAt(0);
    }
    myActive = false;
}

bool Transaction::isActive() const {
    return myActive;
}

bool Transaction::hasQueuedActions() const {
    return myActions.size() > 0;
}

void Transaction::deleteGroup(UndoGroup* aGroup) {
    PtrListIterator<Action> queued(myActions);
    while (queued.next()) {
        Action* action = queued.value();
        if (action->getUndo() != nullptr && aGroup->contains(action->getUndo())) {
            action->setUndo(nullptr);
        }
    }
    aGroup->clearAndDelete();
    delete aGroup;
}

void Transaction::deleteGroups(UndoStack& aStack) {
    while (aStack.size() > 0) deleteGroup(aStack.removeAt(0));
}

void Transaction::trim(int aSize) {
    if (aSize < 0) aSize = 0;
    while (myUndoStack.size() > aSize) deleteGroup(myUndoStack.removeAt(aSize));
}

void Transaction::clearHistory() {
    deleteGroups(myUndoStack);
    deleteGroups(myRedoStack);
}

bool Transaction::isUndoable() const {
    return myUndoStack.size() > 0;
}

bool Transaction::isRedoable() const {
    return myRedoStack.size() > 0;
}

void Transaction::setMaxUndoSize(int aSize) {
    myMaxUndoSize = aSize;
    // A running transaction keeps its own group, which its queued actions
    // still add their steps to.
    trim(myActive && aSize < 1 ? 1 : aSize);
}

int Transaction::getMaxUndoSize() const {
    return myMaxUndoSize;
}

void Transaction::undo(Model* aModel) {
    if (myActive) {
        // Undo while a transaction is open takes back that transaction.
        aModel->rollback();
        return;
    }
    replay(myUndoStack, myRedoStack, aModel);
}

void Transaction::redo(Model* aModel) {
    replay(myRedoStack, myUndoStack, aModel);
}

void Transaction::replay(UndoStack& aFrom, UndoStack& anInto, Model* aModel) {
    if (aFrom.size() == 0) return;
    myActive = true;
    UndoGroup* replayed = aFrom.at(0);
    std::unique_ptr<UndoGroup> steps(new UndoGroup());
    const char* failure = nullptr;
    try {
        PtrListIterator<UndoAction> undoing(*replayed);
        while (undoing.next()) {
            Action* inverse = undoing.value()->perform(aModel);
            if (inverse == nullptr) {
                failure = "Somebody else has removed or changed one of the objects you want "
                          "to undo or redo, Transaction is aborted";
                break;
            }
            // Replayed actions are neither merged nor related, and their
            // steps go to the new group only.
            myActions.add(inverse);
            steps->insert(inverse->getUndo(), 0);
        }
    } catch (...) {
        revertQueued(aModel->getDriver());
        end(false);
        steps->clearAndDelete();
        throw;
    }
    if (failure != nullptr) {
        // Nothing has reached the store; both histories keep their groups.
        revertQueued(aModel->getDriver());
        end(false);
        steps->clearAndDelete();
        raiseError("UNDOREDO", "Transaction::undo/redo", failure);
        return;
    }
    try {
        aModel->commit();
    } catch (...) {
        steps->clearAndDelete();
        clearHistory();
        throw;
    }
    if (!myLastCommitted) {
        // An installed handler returned from the failed commit.
        steps->clearAndDelete();
        clearHistory();
        return;
    }
    anInto.insert(steps.release(), 0);
    // A listener may have started a transaction meanwhile and changed the
    // history: the replayed group is looked for, not assumed first.
    if (aFrom.remove(replayed) != nullptr) {
        deleteGroup(replayed);
    }
}

}  // namespace Kov
