// UndoGroup.h: the undo steps of one transaction, newest first.
//
// A transaction records an undo step for every action it queues, and a
// merge takes a step out again (an insert and a removal of one object
// cancel out).  The group owns its steps and deletes those it still holds
// when it goes.  Each step knows the group and the slot that hold it, so
// taking a step out costs the same however large the transaction is; the
// emptied slot stays until half the slots are empty, when the group closes
// the gaps.
//
// Internal to the engine; only Transaction uses it.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_UNDO_GROUP_H
#define KOV_CORE_ENGINE_UNDO_GROUP_H

#include <cstddef>
#include <memory>
#include <vector>

#include "core/engine/transactions/SlotBlocks.h"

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
    void closeGaps();

    // Oldest first; null where a step was taken out.  In blocks, as the
    // transaction's queue: a bulk insert records a step per object.  The
    // group stays in the history, so its large blocks are ordinary ones of
    // 512 KiB, holding memory only where written, not huge pages.
    SlotBlocks<std::unique_ptr<UndoAction>, std::size_t{512} << 10> mySteps;
    std::size_t myCount = 0;
};

}  // namespace Kov

#endif
