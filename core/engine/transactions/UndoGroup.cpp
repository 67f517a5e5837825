// UndoGroup.cpp: the steps of one undo group in slots that their steps
// remember.
#include "core/engine/transactions/UndoGroup.h"

#include "core/engine/transactions/UndoActions.h"

namespace Kov {

namespace {

// Below this many slots the gaps are left as they are.
constexpr std::size_t kFewSlots = 32;

}  // namespace

UndoGroup::~UndoGroup() = default;

void UndoGroup::addNewest(std::unique_ptr<UndoAction> aStep) {
    aStep->myGroup = this;
    aStep->mySlot = static_cast<std::uint32_t>(mySteps.size());
    mySteps.push_back(std::move(aStep));
    ++myCount;
}

std::unique_ptr<UndoAction> UndoGroup::take(UndoAction* aStep) {
    if (!contains(aStep)) return nullptr;
    std::unique_ptr<UndoAction> taken = std::move(mySteps[aStep->mySlot]);
    aStep->myGroup = nullptr;
    --myCount;
    if (mySteps.size() > kFewSlots && myCount * 2 < mySteps.size()) closeGaps();
    return taken;
}

bool UndoGroup::contains(const UndoAction* aStep) const {
    return aStep != nullptr && aStep->myGroup == this;
}

std::vector<UndoAction*> UndoGroup::newestFirst() const {
    std::vector<UndoAction*> steps;
    steps.reserve(myCount);
    for (std::size_t i = mySteps.size(); i-- > 0;) {
        if (mySteps[i] != nullptr) steps.push_back(mySteps[i].get());
    }
    return steps;
}

void UndoGroup::closeGaps() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < mySteps.size(); ++i) {
        if (mySteps[i] == nullptr) continue;
        mySteps[i]->mySlot = static_cast<std::uint32_t>(kept);
        if (kept != i) mySteps[kept] = std::move(mySteps[i]);
        ++kept;
    }
    mySteps.truncate(kept);
}

}  // namespace Kov
