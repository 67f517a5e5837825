// Transaction.h: a model's queue of changes and its undo and redo history.
//
// Every change to persistent objects is queued here as an action and
// reaches the store only when the model commits.  A new action is merged
// with a queued one on the same object or link (add+change keeps the add,
// add+remove drops both, ...), and gets an undo step in the newest undo
// group.  commit() runs the queue on the driver in order and stops at the
// first refusal; rollback() repairs the objects in memory after the driver
// rolled back; end() releases the actions and, after a successful commit,
// tells the listeners in queue order.  commitOn() and rollBackOn() are the
// whole of the model's commit and rollback on its driver.  undo() and redo()
// replay the newest group backwards or forwards as a new committed
// transaction.
//
// Internal to the engine; only Model uses it.
//
// Thread-safety: none; used on the thread that owns the model.
//
// The transactions folder (core/engine/transactions/) owns change: the
// queue of actions, their commit, rollback and notification, the undo and
// redo steps and groups.  It sits above query/ (finding an undo step's
// objects again), objects/ (links, the cache, the engine's tables), schema/
// and common/ (errors); only model/ includes it.
#ifndef KOV_CORE_ENGINE_TRANSACTION_H
#define KOV_CORE_ENGINE_TRANSACTION_H

#include <db/HeapPages.h>

#include "core/engine/objects/Cache.h"
#include "core/engine/objects/SmallList.h"
#include "core/engine/transactions/UndoGroup.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <span>
#include <vector>

namespace Kov {

class Action;
class DBDriver;
class Instance;
class UndoAction;

// The model hands the transaction to its cache as the holder of the objects
// its queued actions change (Cache::Holder): they survive collection while
// queued, without a registered pointer per action.
class Transaction : public Cache::Holder {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Begins a transaction: clears redo, trims undo, opens an undo group.
    void start();
    // Queues, merges or drops the action.
    void add(std::unique_ptr<Action> anAction);
    // What add() does with a change of anInstance that a queued insert,
    // update or removal of it already writes, without an action being made
    // for it: true when there is such a queued action, false (nothing done)
    // when the change needs an action of its own.
    bool absorbChange(Instance* anInstance);
    // Whether a removal of anInstance is queued.
    bool queuesRemovalOf(Instance* anInstance);
    // Whether the insert of anInstance is queued: the store holds nothing
    // of it until the commit.
    bool queuesInsertOf(Instance* anInstance);
    // Runs the queue on the driver; false at the first refusal.
    bool commit(DBDriver* aDriver);
    // Repairs memory after the driver rolled back, without events (the
    // versions a failed commit stepped go back first, and the new objects
    // leave their ids, before any object is read again; the new objects
    // are marked removed); takes the undo steps of the queued actions out
    // of the history, and the transaction's own undo group with them.  A
    // committed transaction's group is never touched.
    void rollback(DBDriver* aDriver);
    // Ends the transaction; tells the listeners when committed.
    void end(bool aCommitted);
    // Commits on aDriver: runs the queue, commits the driver and ends the
    // transaction.  At a refusal it reads the driver's text, rolls back
    // (rollBackOn) and raises COMFAIL in "Model::commit" with that text.
    void commitOn(DBDriver* aDriver);
    // Rolls back on aDriver: the driver first, then memory (rollback), then
    // the end, which comes also when repairing memory throws (a driver's
    // read failing with an exception).  A driver that refuses ends the
    // transaction and raises the FATAL ROLLFAIL in "Model::rollback":
    // memory and store may differ.
    void rollBackOn(DBDriver* aDriver);
    // Ends a transaction without running or reverting anything: discards
    // the queued actions and their undo steps (used when a model closes in
    // the middle of a transaction).
    void discard();

    // The instances of every queued action, in queue order.
    void forEachHeld(const std::function<void(Instance*)>& aReach) const override;
    // The instances the transaction involves (a few may be held no
    // more, their actions merged away).
    std::size_t heldCount() const override { return myInvolved.size(); }

    bool isActive() const;
    // Whether actions wait for the next commit (also outside a transaction).
    bool hasQueuedActions() const;

    void clearHistory();
    bool isUndoable() const;
    bool isRedoable() const;
    void setMaxUndoSize(int aSize);
    int getMaxUndoSize() const;
    // Replay the newest undo or redo group as a transaction committed on
    // aDriver; outside a transaction only (the model rolls a running one
    // back instead).
    void undo(DBDriver* aDriver);
    void redo(DBDriver* aDriver);

private:
    // Newest first.
    typedef std::deque<std::unique_ptr<UndoGroup>> UndoStack;
    // The queue in slots: a slot emptied by a merge stays null until the
    // transaction ends, so that every action keeps its slot.
    typedef std::vector<std::unique_ptr<Action>, HeapPages::ArrayAllocator<std::unique_ptr<Action>>>
        Queue;

    // The group new undo steps go to; made when the history is empty.
    UndoGroup* newestGroup();
    // Takes anAction's undo step out of whichever undo group holds it;
    // null when none does.
    std::unique_ptr<UndoAction> takeUndo(Action* anAction);
    // Deletes a group and its steps; queued actions pointing to one of them
    // forget it first.
    void deleteGroup(std::unique_ptr<UndoGroup> aGroup);
    void deleteGroups(UndoStack& aStack);
    // Deletes the newest group of the history when it holds no step.
    void dropEmptyNewestGroup();
    // Keeps the aSize newest groups.
    void trim(int aSize);
    // What the queue holds about one instance, in queue order: the object
    // actions on it, the link actions whose one instance it is, and every
    // link action it takes part in.  Nearly every instance has one object
    // action and no link (every object of a bulk insert): that action is
    // held in place, and the lists are made only for more.  There is an
    // entry per instance, and a fresh process pays for every page of them.
    class Involvement {
    public:
        Involvement() = default;
        ~Involvement();
        Involvement(Involvement&& anOther) noexcept;
        Involvement& operator=(Involvement&& anOther) noexcept;

        std::span<Action* const> objects() const;
        const SmallList<Action*>& linksHeld() const;
        const SmallList<Action*>& allLinks() const;
        void addObject(Action* anAction);
        void addLinkHeld(Action* anAction);
        void addLink(Action* anAction);
        // Each takes out anAction where it is listed, if it is.
        void eraseObject(Action* anAction);
        void eraseLinkHeld(Action* anAction);
        void eraseLink(Action* anAction);

    private:
        struct Lists {
            SmallList<Action*> objects;
            SmallList<Action*> held;
            SmallList<Action*> all;
        };
        Lists& lists();
        // The lists, or null while there are none.
        Lists* listsIfAny() const;

        // One word, so that an entry is 16 bytes: the one object
        // action while there are no lists (or null), else the lists with
        // the low bit set (both are aligned, so that bit is free).
        Action* myWord = nullptr;
    };
    // An instance's entry.
    struct Involved {
        explicit Involved(Instance* anInstance) : instance(anInstance) {}

        Instance* instance;
        Involvement involvement;
    };
    // The entry of anInstance, made when there is none; valid until the
    // next entry is made.
    Involvement& involvementOf(Instance* anInstance);
    // The entry of anInstance, or null.
    Involvement* findInvolvement(Instance* anInstance);
    // Whether an object action of aKind (Action::Kind) on anInstance is
    // queued.
    bool queuesObjectAction(Instance* anInstance, int aKind);

    // The queued actions, oldest first.
    std::vector<Action*> queued() const;
    // Appends to the queue and the entries.
    void append(std::unique_ptr<Action> anAction);
    // Takes a queued action out of the queue and its entries.
    std::unique_ptr<Action> unqueue(Action* anAction);
    // Empties the queue and the entries; answers the queue's slots, oldest
    // first (null where an action went in a merge).
    Queue takeQueue();
    // The queued actions on the same instance or link as anAction, oldest
    // first.
    std::vector<Action*> sameAs(Action* anAction);
    // Marks the links that anAction's record writes, or marks anAction
    // when it is such a link.
    void relate(Action* anAction);
    // Sets the in-transaction flag of anInstance from the queue again.
    void reclaim(Instance* anInstance);
    // Reverts every queued action in memory, newest first.  After the
    // store rolled back (aDetachInserted), the new objects of the queue
    // leave their ids first (Cache::detach): no lookup of an id during the
    // repair finds one of them in place of the stored object.
    void revertQueued(DBDriver* aDriver, bool aDetachInserted);
    // Replays the newest group of aFrom as a new committed transaction whose
    // steps go to the front of anInto.
    void replay(UndoStack& aFrom, UndoStack& anInto, DBDriver* aDriver);

    bool myActive;
    // Committed ends so far: replay learns from it whether its commit went
    // through.  A count, not a flag of the last
    // end, because a listener told of the replay's changes may commit or
    // fail a transaction of its own before the model's commit returns.
    unsigned long myCommittedCount;
    Queue myActions;
    std::size_t myQueuedCount;
    // The slots whose actions the last commit ran (each stepped the version
    // of the record it writes), until the queue is reverted or taken.
    std::size_t myRunSlots = 0;
    // Every instance the queue refers to, so that merging a new action
    // looks at the actions on the same instance only, in the order they
    // were first involved.  An instance names its entry
    // (Instance::myTransactionEntry): finding it is two reads, where a
    // table keyed by address cost a cache miss or more for every object of
    // a bulk insert, in an array that doubles and spreads its entries over
    // every page.  Entries are only ever added, and all emptied together,
    // so a place once given stays the instance's until the end.
    std::vector<Involved, HeapPages::ArrayAllocator<Involved>> myInvolved;
    UndoStack myUndoStack;
    UndoStack myRedoStack;
    int myMaxUndoSize;
};

}  // namespace Kov

#endif
