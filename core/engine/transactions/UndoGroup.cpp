// UndoGroup.cpp: the steps of one undo group in a list threaded through
// them.
#include "core/engine/transactions/UndoGroup.h"

#include "core/engine/transactions/UndoActions.h"

namespace Kov {

// Deletes only the steps still linked here, walking from the newest towards older ones; a step
// handed out by take() is already unlinked and belongs to whoever took it.
UndoGroup::~UndoGroup() {
    while (myNewest != nullptr) {
        UndoAction* step = myNewest;
        myNewest = step->myOlder;
        delete step;
    }
}

// Ownership passes to the group as a raw pointer; the former newest step gets this one as its
// newer neighbour.
void UndoGroup::addNewest(std::unique_ptr<UndoAction> aStep) {
    UndoAction* step = aStep.release();
    step->myGroup = this;
    step->myNewer = nullptr;
    step->myOlder = myNewest;
    if (myNewest != nullptr) myNewest->myNewer = step;
    myNewest = step;
    ++myCount;
}

std::unique_ptr<UndoAction> UndoGroup::take(UndoAction* aStep) {
    // A null step, or one whose group field names another group, gives null and leaves both lists
    // untouched; the fields are cleared afterwards so contains() is false for the step.
    if (!contains(aStep)) return nullptr;
    if (aStep->myNewer != nullptr) {
        aStep->myNewer->myOlder = aStep->myOlder;
    } else {
        myNewest = aStep->myOlder;
    }
    if (aStep->myOlder != nullptr) aStep->myOlder->myNewer = aStep->myNewer;
    aStep->myGroup = nullptr;
    aStep->myNewer = nullptr;
    aStep->myOlder = nullptr;
    --myCount;
    return std::unique_ptr<UndoAction>(aStep);
}

bool UndoGroup::contains(const UndoAction* aStep) const {
    return aStep != nullptr && aStep->myGroup == this;
}

std::vector<UndoAction*> UndoGroup::newestFirst() const {
    std::vector<UndoAction*> steps;
    steps.reserve(myCount);
    for (UndoAction* step = myNewest; step != nullptr; step = step->myOlder) steps.push_back(step);
    return steps;
}

}  // namespace Kov
