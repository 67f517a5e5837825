// Transaction.h: a model's queue of changes and its undo and redo history.
//
// Every change to persistent objects is queued here as an action and
// reaches the store only when the model commits.  A new action is merged
// with a queued one on the same object or link (add+change keeps the add,
// add+remove drops both, ...), and gets an undo step in the newest undo
// group.  commit() runs the queue on the driver in order and stops at the
// first refusal; rollback() repairs the objects in memory after the driver
// rolled back; end() releases the actions and, after a successful commit,
// tells the listeners in queue order.  undo() and redo() replay the newest
// group backwards or forwards as a new committed transaction.
//
// Internal to the engine; only Model uses it.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_TRANSACTION_H
#define KOV_CORE_ENGINE_TRANSACTION_H

#include <db/Lists.h>

namespace Kov {

class Action;
class DBDriver;
class Model;
class UndoAction;

class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Begins a transaction: clears redo, trims undo, opens an undo group.
    void start();
    // Takes ownership; queues, merges or drops the action.
    void add(Action* anAction);
    // Runs the queue on the driver; false at the first refusal.
    bool commit(DBDriver* aDriver);
    // Repairs memory after the driver rolled back; drops the newest group.
    void rollback(DBDriver* aDriver);
    // Ends the transaction; tells the listeners when committed.
    void end(bool aCommitted);
    // Ends a transaction without running or reverting anything: discards
    // the queued actions and the newest undo group (used when a model
    // closes in the middle of a transaction).
    void discard();

    bool isActive() const;

    void clearHistory();
    bool isUndoable() const;
    bool isRedoable() const;
    void setMaxUndoSize(int aSize);
    int getMaxUndoSize() const;
    void undo(Model* aModel);
    void redo(Model* aModel);

private:
    bool myActive;
    PtrList<Action> myActions;
    PtrList<PtrList<UndoAction>> myUndoStack;
    PtrList<PtrList<UndoAction>> myRedoStack;
    int myMaxUndoSize;
};

}  // namespace Kov

#endif
