// Transaction.cpp: queueing and merging actions, running them at commit,
// repairing memory at rollback, telling the listeners, and the undo and
// redo history built from the actions' undo steps.
#include "core/engine/transactions/Transaction.h"

#include <db/Class.h>
#include <db/DBDriver.h>
#include <db/Instance.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/objects/ObjectHome.h"
#include "core/engine/transactions/Actions.h"
#include "core/engine/transactions/UndoActions.h"
#include "core/foundation/FatalError.h"

namespace Kov {

namespace {

constexpr int kDefaultMaxUndoSize = 128;

// The group at anIndex of aStack, taken out of it.
std::unique_ptr<UndoGroup> takeAt(std::deque<std::unique_ptr<UndoGroup>>& aStack,
                                  std::size_t anIndex) {
    std::unique_ptr<UndoGroup> group = std::move(aStack[anIndex]);
    aStack.erase(aStack.begin() + static_cast<std::ptrdiff_t>(anIndex));
    return group;
}

}  // namespace

Transaction::Transaction()
    : myActive(false), myCommittedCount(0), myQueuedCount(0),
      myMaxUndoSize(kDefaultMaxUndoSize) {
    // An entry: the instance and one word (see Involvement).
    static_assert(sizeof(Involved) == 2 * sizeof(void*));
}

Transaction::~Transaction() {
    takeQueue();
    deleteGroups(myUndoStack);
    deleteGroups(myRedoStack);
}

void Transaction::start() {
    myActive = true;
    deleteGroups(myRedoStack);
    trim(myMaxUndoSize);
    if (myUndoStack.empty() || myUndoStack.front()->size() > 0) {
        myUndoStack.push_front(std::make_unique<UndoGroup>());
    }
}

namespace {

const SmallList<Action*>& noLinks() {
    static const SmallList<Action*> none;
    return none;
}

}  // namespace

namespace {

constexpr std::uintptr_t kListsTag = 1;

}  // namespace

Transaction::Involvement::~Involvement() { delete listsIfAny(); }

Transaction::Involvement::Involvement(Involvement&& anOther) noexcept
    : myWord(std::exchange(anOther.myWord, nullptr)) {}

Transaction::Involvement& Transaction::Involvement::operator=(Involvement&& anOther) noexcept {
    if (this != &anOther) {
        delete listsIfAny();
        myWord = std::exchange(anOther.myWord, nullptr);
    }
    return *this;
}

Transaction::Involvement::Lists* Transaction::Involvement::listsIfAny() const {
    const auto word = reinterpret_cast<std::uintptr_t>(myWord);
    return (word & kListsTag) != 0 ? reinterpret_cast<Lists*>(word & ~kListsTag) : nullptr;
}

std::span<Action* const> Transaction::Involvement::objects() const {
    if (Lists* held = listsIfAny()) {
        return std::span<Action* const>(held->objects.begin(), held->objects.size());
    }
    if (myWord != nullptr) return std::span<Action* const>(&myWord, 1);
    return {};
}

const SmallList<Action*>& Transaction::Involvement::linksHeld() const {
    Lists* held = listsIfAny();
    return held != nullptr ? held->held : noLinks();
}

const SmallList<Action*>& Transaction::Involvement::allLinks() const {
    Lists* held = listsIfAny();
    return held != nullptr ? held->all : noLinks();
}

Transaction::Involvement::Lists& Transaction::Involvement::lists() {
    if (Lists* held = listsIfAny()) return *held;
    auto made = std::make_unique<Lists>();
    if (myWord != nullptr) made->objects.push_back(myWord);
    static_assert(alignof(Lists) > 1 && alignof(Action) > 1);
    myWord = reinterpret_cast<Action*>(reinterpret_cast<std::uintptr_t>(made.release()) | kListsTag);
    return *listsIfAny();
}

void Transaction::Involvement::addObject(Action* anAction) {
    if (myWord == nullptr) {
        myWord = anAction;
    } else {
        lists().objects.push_back(anAction);
    }
}

void Transaction::Involvement::addLinkHeld(Action* anAction) { lists().held.push_back(anAction); }

void Transaction::Involvement::addLink(Action* anAction) { lists().all.push_back(anAction); }

void Transaction::Involvement::eraseObject(Action* anAction) {
    if (Lists* held = listsIfAny()) {
        held->objects.erase(anAction);
    } else if (myWord == anAction) {
        myWord = nullptr;
    }
}

void Transaction::Involvement::eraseLinkHeld(Action* anAction) {
    if (Lists* held = listsIfAny()) held->held.erase(anAction);
}

void Transaction::Involvement::eraseLink(Action* anAction) {
    if (Lists* held = listsIfAny()) held->all.erase(anAction);
}

Transaction::Involvement& Transaction::involvementOf(Instance* anInstance) {
    if (Involvement* found = findInvolvement(anInstance)) return *found;
    // Queue positions are 32-bit too: four billion entries would not fit
    // in memory anyway.
    myInvolved.emplace_back(anInstance);
    anInstance->myTransactionEntry = static_cast<std::uint32_t>(myInvolved.size());
    return myInvolved.back().involvement;
}

Transaction::Involvement* Transaction::findInvolvement(Instance* anInstance) {
    const std::size_t entry = anInstance->myTransactionEntry;
    // A value left by an earlier transaction names no entry, or another
    // instance's.
    if (entry == 0 || entry > myInvolved.size()) return nullptr;
    Involved& involved = myInvolved[entry - 1];
    return involved.instance == anInstance ? &involved.involvement : nullptr;
}

UndoGroup* Transaction::newestGroup() {
    // Actions queued before any transaction was ever started have no group
    // to join: they get one of their own.
    if (myUndoStack.empty()) myUndoStack.push_front(std::make_unique<UndoGroup>());
    return myUndoStack.front().get();
}

std::unique_ptr<UndoAction> Transaction::takeUndo(Action* anAction) {
    UndoAction* step = anAction->getUndo();
    if (step == nullptr) return nullptr;
    anAction->setUndo(nullptr);
    for (std::unique_ptr<UndoGroup>& group : myUndoStack) {
        if (std::unique_ptr<UndoAction> taken = group->take(step)) return taken;
    }
    return nullptr;
}

std::vector<Action*> Transaction::queued() const {
    std::vector<Action*> live;
    live.reserve(myQueuedCount);
    for (const std::unique_ptr<Action>& action : myActions) {
        if (action != nullptr) live.push_back(action.get());
    }
    return live;
}

void Transaction::append(std::unique_ptr<Action> anOwned) {
    Action* anAction = anOwned.get();
    anAction->setPosition(myActions.size());
    myActions.push_back(std::move(anOwned));
    ++myQueuedCount;
    if (anAction->getType() == Action::ObjectType) {
        involvementOf(static_cast<ObjectAction*>(anAction)->getInstance()).addObject(anAction);
        return;
    }
    AssociationAction* link = static_cast<AssociationAction*>(anAction);
    Involvement& one = involvementOf(link->getOne());
    one.addLinkHeld(anAction);
    one.addLink(anAction);
    if (link->getOther() != link->getOne()) involvementOf(link->getOther()).addLink(anAction);
}

std::unique_ptr<Action> Transaction::unqueue(Action* anAction) {
    std::unique_ptr<Action> taken = std::move(myActions[anAction->getPosition()]);
    --myQueuedCount;
    if (anAction->getType() == Action::ObjectType) {
        Involvement* on = findInvolvement(static_cast<ObjectAction*>(anAction)->getInstance());
        if (on != nullptr) on->eraseObject(anAction);
        return taken;
    }
    AssociationAction* link = static_cast<AssociationAction*>(anAction);
    if (Involvement* one = findInvolvement(link->getOne())) {
        one->eraseLinkHeld(anAction);
        one->eraseLink(anAction);
    }
    if (Involvement* other = findInvolvement(link->getOther())) other->eraseLink(anAction);
    return taken;
}

Transaction::Queue Transaction::takeQueue() {
    Queue taken(std::move(myActions));
    myQueuedCount = 0;
    myRunSlots = 0;
    decltype(myInvolved)().swap(myInvolved);
    return taken;
}

std::vector<Action*> Transaction::sameAs(Action* anAction) {
    std::vector<Action*> same;
    if (anAction->getType() == Action::ObjectType) {
        Involvement* on = findInvolvement(static_cast<ObjectAction*>(anAction)->getInstance());
        if (on != nullptr) same.assign(on->objects().begin(), on->objects().end());
        return same;
    }
    // A link is looked for among the links of whichever of its two
    // instances takes part in fewer.
    AssociationAction* link = static_cast<AssociationAction*>(anAction);
    Involvement* one = findInvolvement(link->getOne());
    Involvement* other = findInvolvement(link->getOther());
    if (one == nullptr || other == nullptr) return same;
    const SmallList<Action*>& candidates =
        one->allLinks().size() <= other->allLinks().size() ? one->allLinks() : other->allLinks();
    for (Action* candidate : candidates) {
        if (static_cast<AssociationAction*>(candidate)->isSameLink(*link)) {
            same.push_back(candidate);
        }
    }
    return same;
}

void Transaction::relate(Action* anAction) {
    if (anAction->getType() == Action::ObjectType) {
        // Every queued link held in this instance's record is written by
        // this action's commit, whatever becomes of the action itself.
        Involvement* on = findInvolvement(static_cast<ObjectAction*>(anAction)->getInstance());
        if (on == nullptr) return;
        for (Action* link : on->linksHeld()) static_cast<AssociationAction*>(link)->setWritten();
        return;
    }
    AssociationAction* link = static_cast<AssociationAction*>(anAction);
    Involvement* one = findInvolvement(link->getOne());
    if (one != nullptr && !one->objects().empty()) link->setWritten();
}

void Transaction::reclaim(Instance* anInstance) {
    anInstance->setInTransaction(false);
    Involvement* on = findInvolvement(anInstance);
    if (on == nullptr) return;
    for (Action* action : on->objects()) action->claim();
    for (Action* action : on->allLinks()) action->claim();
}

void Transaction::add(std::unique_ptr<Action> incoming) {
    Action* anAction = incoming.get();
    if (anAction->getType() == Action::ObjectType) {
        // Nothing queued on the instance (every object of a bulk insert):
        // nothing to merge with and no link to mark written, so the action
        // goes straight to the queue, its entry found or made once.
        const Involvement& on = involvementOf(static_cast<ObjectAction*>(anAction)->getInstance());
        if (on.objects().empty() && on.linksHeld().empty()) {
            recordUndoInto(*anAction, *newestGroup());
            append(std::move(incoming));
            return;
        }
    }
    relate(anAction);
    std::vector<Action*> dropped;
    // The undo step of a change that a removal replaces, kept for the removal.
    std::unique_ptr<UndoAction> carried;
    bool cancelled = false;
    for (Action* earlier : sameAs(anAction)) {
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
            takeUndo(earlier);
            dropped.push_back(earlier);
            cancelled = true;
            break;
        }
        if (was == Action::Change && now == Action::Remove) {
            // Only the removal is written; undoing it brings the object
            // back with its values from before the change.
            carried = takeUndo(earlier);
            if (carried != nullptr) {
                static_cast<InstanceUndoAction*>(carried.get())->setInverseKind(Action::Add);
            }
            dropped.push_back(earlier);
        }
    }
    // Freed when add() returns, after the flags below are set again.
    std::vector<std::unique_ptr<Action>> unqueued;
    for (Action* gone : dropped) unqueued.push_back(unqueue(gone));
    if (!cancelled) {
        if (carried != nullptr) {
            anAction->setUndo(carried.get());
            newestGroup()->addNewest(std::move(carried));
        } else {
            recordUndoInto(*anAction, *newestGroup());
        }
        append(std::move(incoming));
    }
    // The in-transaction flags of the instances whose actions went are set
    // again from what stays queued.
    std::vector<Action*> gone(dropped);
    if (cancelled) gone.push_back(anAction);
    for (Action* action : gone) {
        if (action->getType() == Action::ObjectType) {
            reclaim(static_cast<ObjectAction*>(action)->getInstance());
        } else {
            reclaim(static_cast<AssociationAction*>(action)->getOne());
            reclaim(static_cast<AssociationAction*>(action)->getOther());
        }
    }
}

bool Transaction::queuesRemovalOf(Instance* anInstance) {
    return queuesObjectAction(anInstance, Action::Remove);
}

bool Transaction::queuesInsertOf(Instance* anInstance) {
    return queuesObjectAction(anInstance, Action::Add);
}

bool Transaction::queuesObjectAction(Instance* anInstance, int aKind) {
    Involvement* on = findInvolvement(anInstance);
    if (on == nullptr) return false;
    for (Action* action : on->objects()) {
        if (action->getKind() == aKind) return true;
    }
    return false;
}

bool Transaction::absorbChange(Instance* anInstance) {
    Involvement* on = findInvolvement(anInstance);
    if (on == nullptr || on->objects().empty()) return false;
    // As add() would do for a Change action on it: the links held in its
    // record are written with it, the merge keeps the queued action, and
    // the new action would have claimed the instance.
    for (Action* link : on->linksHeld()) {
        static_cast<AssociationAction*>(link)->setWritten();
    }
    anInstance->setInTransaction(true);
    return true;
}

// Walks the queue in place (a copy of it is a fresh block of a pointer
// per action); what was queued when the commit began is what runs.
bool Transaction::commit(DBDriver* aDriver) {
    const std::size_t queuedAtStart = myActions.size();
    for (std::size_t i = 0; i < queuedAtStart; ++i) {
        Action* action = myActions[i].get();
        myRunSlots = i + 1;
        if (action != nullptr && !action->execute(aDriver)) return false;
    }
    return true;
}

void Transaction::revertQueued(DBDriver* aDriver, bool aDetachInserted) {
    RevertContext context(aDriver);
    std::vector<Action*> actions = queued();
    std::vector<Instance*> inserted;
    for (Action* action : actions) {
        if (action->getType() == Action::ObjectType && action->getKind() == Action::Add) {
            inserted.push_back(static_cast<ObjectAction*>(action)->getInstance());
            context.noteInserted(inserted.back());
        }
        // Every step of a failed commit goes back before any object is read
        // again: one the store cannot give back keeps the version it was read
        // at.  Left stepped, its version might be what another program
        // committed meanwhile, and its next commit would write over that.
        if (action->getPosition() < myRunSlots) action->unstep();
    }
    myRunSlots = 0;
    if (aDetachInserted) {
        // A new object whose insert went back stands for nothing stored.
        // Left under its id, it would be what every lookup of that id finds
        // (the repair's own reads included), and a change of it would be
        // written as a change of the stored object: a store whose next id
        // went back (put back from an older copy) may have handed it a
        // stored object's id, which the refused commit was about.  The
        // object leaves its id; the cache keeps it while it is held.
        for (Instance* instance : inserted) {
            instance->getClass()->getHome()->getCache().detach(instance);
        }
    }
    for (auto newest = actions.rbegin(); newest != actions.rend(); ++newest) {
        (*newest)->revert(context);
    }
}

void Transaction::rollback(DBDriver* aDriver) {
    // The undo steps go however the repair ends.
    auto dropSteps = [this] {
        for (Action* action : queued()) takeUndo(action);
        dropEmptyNewestGroup();
    };
    try {
        revertQueued(aDriver, true);
    } catch (...) {
        dropSteps();
        throw;
    }
    dropSteps();
}

void Transaction::dropEmptyNewestGroup() {
    // The transaction's own group goes too once it holds nothing; without a
    // transaction the newest group is a committed one and stays.
    if (myActive && !myUndoStack.empty() && myUndoStack.front()->size() == 0) {
        myUndoStack.pop_front();
    }
}

void Transaction::end(bool aCommitted) {
    // Freed however the walks below end (a listener may throw); each
    // action lets its instances go as it is freed.
    Queue ended = takeQueue();
    myActive = false;
    for (std::unique_ptr<Action>& action : ended) {
        if (action != nullptr) action->release();
    }
    if (aCommitted) {
        ++myCommittedCount;
        for (std::unique_ptr<Action>& action : ended) {
            if (action != nullptr) action->notify();
        }
    }
}

void Transaction::commitOn(DBDriver* aDriver) {
    if (commit(aDriver) && aDriver->commit()) {
        end(true);
        return;
    }
    // Read before the rollback, which may leave a text of its own.
    String failure = aDriver->getErrorMessage();
    rollBackOn(aDriver);
    raiseError("COMFAIL", "Model::commit", failure);
}

void Transaction::rollBackOn(DBDriver* aDriver) {
    if (!aDriver->rollback()) {
        String failure = aDriver->getErrorMessage();
        end(false);
        raiseFatal("ROLLFAIL", "Model::rollback", failure);
    }
    try {
        rollback(aDriver);
    } catch (...) {
        end(false);
        throw;
    }
    end(false);
}

void Transaction::discard() {
    Queue discarded = takeQueue();
    for (std::unique_ptr<Action>& action : discarded) {
        if (action == nullptr) continue;
        action->release();
        takeUndo(action.get());
    }
    dropEmptyNewestGroup();
    myActive = false;
}

void Transaction::forEachHeld(const std::function<void(Instance*)>& aReach) const {
    // The actions are scattered over the heap: each is asked for this many
    // places ahead, so that their misses overlap.
    constexpr std::size_t kFetchAhead = 16;
    for (std::size_t i = 0; i < myActions.size(); ++i) {
        if (i + kFetchAhead < myActions.size() && myActions[i + kFetchAhead] != nullptr) {
            __builtin_prefetch(myActions[i + kFetchAhead].get());
        }
        const Action* action = myActions[i].get();
        if (action == nullptr) continue;
        if (action->getType() == Action::ObjectType) {
            aReach(static_cast<const ObjectAction*>(action)->getInstance());
        } else {
            const auto* link = static_cast<const AssociationAction*>(action);
            aReach(link->getOne());
            aReach(link->getOther());
        }
    }
}

bool Transaction::isActive() const {
    return myActive;
}

bool Transaction::hasQueuedActions() const {
    return myQueuedCount > 0;
}

void Transaction::deleteGroup(std::unique_ptr<UndoGroup> aGroup) {
    for (const std::unique_ptr<Action>& action : myActions) {
        if (action != nullptr && aGroup->contains(action->getUndo())) action->setUndo(nullptr);
    }
}

void Transaction::deleteGroups(UndoStack& aStack) {
    while (!aStack.empty()) deleteGroup(takeAt(aStack, 0));
}

void Transaction::trim(int aSize) {
    const std::size_t kept = aSize < 0 ? 0 : static_cast<std::size_t>(aSize);
    while (myUndoStack.size() > kept) deleteGroup(takeAt(myUndoStack, kept));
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

void Transaction::undo(DBDriver* aDriver) {
    replay(myUndoStack, myRedoStack, aDriver);
}

void Transaction::redo(DBDriver* aDriver) {
    replay(myRedoStack, myUndoStack, aDriver);
}

void Transaction::replay(UndoStack& aFrom, UndoStack& anInto, DBDriver* aDriver) {
    if (aFrom.empty()) return;
    myActive = true;
    UndoGroup* replayed = aFrom.front().get();
    auto steps = std::make_unique<UndoGroup>();
    const char* failure = nullptr;
    try {
        for (UndoAction* undoing : replayed->newestFirst()) {
            // Replayed actions are neither merged nor related, and their
            // steps go to the new group only.
            std::unique_ptr<Action> inverse = undoing->perform(*steps);
            if (inverse == nullptr) {
                failure = "Somebody else has removed or changed one of the objects you want "
                          "to undo or redo, Transaction is aborted";
                break;
            }
            append(std::move(inverse));
        }
    } catch (...) {
        revertQueued(aDriver, false);
        end(false);
        throw;
    }
    if (failure != nullptr) {
        // Nothing has reached the store; both histories keep their groups,
        // and an object brought back for the replay stays under its id for
        // the next one.
        revertQueued(aDriver, false);
        end(false);
        steps.reset();
        raiseError("UNDOREDO", "Transaction::undo/redo", failure);
        return;
    }
    unsigned long committedBefore = myCommittedCount;
    try {
        commitOn(aDriver);
    } catch (...) {
        steps.reset();
        clearHistory();
        throw;
    }
    if (myCommittedCount == committedBefore) {
        // An installed handler returned from the failed commit.
        steps.reset();
        clearHistory();
        return;
    }
    anInto.push_front(std::move(steps));
    // A listener may have started a transaction meanwhile and changed the
    // history: the replayed group is looked for, not assumed first.
    auto found = std::find_if(aFrom.begin(), aFrom.end(),
                              [replayed](const std::unique_ptr<UndoGroup>& group) {
                                  return group.get() == replayed;
                              });
    if (found != aFrom.end()) deleteGroup(takeAt(aFrom, found - aFrom.begin()));
}

}  // namespace Kov
