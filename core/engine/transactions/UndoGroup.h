// UndoGroup.h: the undo steps of one transaction, newest first.
//
// A transaction records an undo step for every action it queues, and a
// merge takes a step out again (an insert and a removal of one object
// cancel out); a rollback takes out every step of the transaction.  The
// group owns its steps and deletes those it still holds when it goes.
// The steps are a list threaded through themselves: each knows its group
// and its two neighbours, so adding and taking out a step cost the same
// however large the group is, and a group needs no storage of its own (a
// bulk insert records a step per object, and a group stays in the
// history long after its transaction).
//
// Internal to the engine; only Transaction uses it.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_UNDO_GROUP_H
#define KOV_CORE_ENGINE_UNDO_GROUP_H

#include <cstddef>
#include <memory>
#include <vector>

namespace Kov {

class UndoAction;

class UndoGroup {
public:
    UndoGroup() = default;
    ~UndoGroup();
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

    // The step becomes the newest.
    void addNewest(std::unique_ptr<UndoAction> aStep);
    // Hands over a step this group holds; null for another's.
    std::unique_ptr<UndoAction> take(UndoAction* aStep);
    bool contains(const UndoAction* aStep) const;
    int size() const { return static_cast<int>(myCount); }
    // The steps, newest first.
    std::vector<UndoAction*> newestFirst() const;

private:
    UndoAction* myNewest = nullptr;
    std::size_t myCount = 0;
};

}  // namespace Kov

#endif
