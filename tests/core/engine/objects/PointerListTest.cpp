// Tests of the list of registered pointers threaded through the pointers
// themselves: membership follows the links, removal anywhere keeps the
// rest linked in order, and a copied pointer never shares a registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/engine/objects/PointerList.h"

namespace {

using Kov::Instance;
using Kov::PointerBase;
using Kov::PointerList;

// A pointer that holds nothing: the list only links it.
class Probe : public PointerBase {
public:
    void makeNull() override {}
    Instance* getInstance() const override { return nullptr; }
};

std::vector<const PointerBase*> listed(const PointerList& aList) {
    std::vector<const PointerBase*> result;
    aList.forEach([&result](PointerBase* aPointer) { result.push_back(aPointer); });
    return result;
}

TEST(PointerListTest, RegistrationIsOncePerPointer) {
    Probe probe;
    PointerList list;
    EXPECT_FALSE(list.contains(&probe));
    EXPECT_FALSE(list.erase(&probe));
    EXPECT_TRUE(list.insert(&probe));
    EXPECT_FALSE(list.insert(&probe));
    EXPECT_TRUE(list.contains(&probe));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.first(), &probe);
    EXPECT_TRUE(list.erase(&probe));
    EXPECT_FALSE(list.erase(&probe));
    EXPECT_FALSE(list.contains(&probe));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.first(), nullptr);
    // Listed again after its removal, as a new pointer.
    EXPECT_TRUE(list.insert(&probe));
    EXPECT_EQ(listed(list), std::vector<const PointerBase*>{&probe});
}

TEST(PointerListTest, RemovalAnywhereKeepsTheOthersNewestFirst) {
    // The first, a middle and the last of five, then all but one, in the
    // orders a vector's old pointers, a stack and scattered holders leave.
    const std::vector<std::vector<int>> removals = {
        {0}, {2}, {4}, {0, 1, 2, 3}, {4, 3, 2, 1}, {1, 3, 0, 4}};
    for (const std::vector<int>& removed : removals) {
        PointerList list;
        std::vector<Probe> probes(5);
        for (Probe& probe : probes) list.insert(&probe);
        for (int index : removed) EXPECT_TRUE(list.erase(&probes[index]));
        std::vector<const PointerBase*> expected;
        for (int index = 4; index >= 0; --index) {
            if (std::find(removed.begin(), removed.end(), index) == removed.end()) {
                expected.push_back(&probes[index]);
            }
        }
        EXPECT_EQ(listed(list), expected) << "after removing " << removed.size();
        EXPECT_EQ(list.size(), expected.size());
        for (int index = 0; index < 5; ++index) {
            const bool kept = std::find(removed.begin(), removed.end(), index) == removed.end();
            EXPECT_EQ(list.contains(&probes[index]), kept) << index;
        }
        while (!list.empty()) list.erase(list.first());
    }
}

TEST(PointerListTest, ACopyStartsUnregisteredAndAssignmentKeepsRegistrations) {
    PointerList list;
    Probe registered;
    list.insert(&registered);
    Probe copy(registered);
    EXPECT_FALSE(list.contains(&copy));
    Probe assigned;
    assigned = registered;
    EXPECT_FALSE(list.contains(&assigned));
    registered = assigned;
    EXPECT_TRUE(list.contains(&registered));
    EXPECT_EQ(listed(list), std::vector<const PointerBase*>{&registered});
    list.erase(&registered);
}

TEST(PointerListTest, AListThatEndsLeavesItsPointersUnregistered) {
    std::vector<Probe> probes(3);
    {
        PointerList list;
        for (Probe& probe : probes) list.insert(&probe);
    }
    PointerList next;
    for (Probe& probe : probes) EXPECT_TRUE(next.insert(&probe));
    EXPECT_EQ(next.size(), 3u);
    while (!next.empty()) next.erase(next.first());
}

}  // namespace
