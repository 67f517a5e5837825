// Tests of the list of slots in blocks that never move: entries keep their
// index, order and address across the block boundaries, and a compacted
// list gives back its spare huge block and grows again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/engine/transactions/SlotBlocks.h"

namespace {

using Slots = Kov::SlotBlocks<std::unique_ptr<std::size_t>>;

// Blocks of an 8-byte slot: 4 KiB, 64 KiB, then 2 MiB each.
constexpr std::size_t kFirst = 512;
constexpr std::size_t kSmall = kFirst + 8192;
constexpr std::size_t kHuge = 262144;

void fill(Slots& aSlots, std::size_t aFrom, std::size_t aTo) {
    for (std::size_t i = aFrom; i < aTo; ++i) aSlots.push_back(std::make_unique<std::size_t>(i));
}

// Every entry is where it was put and forEach visits them in order.
void expectInOrder(Slots& aSlots, std::size_t aCount) {
    ASSERT_EQ(aSlots.size(), aCount);
    for (std::size_t i = 0; i < aCount; ++i) ASSERT_EQ(*aSlots[i], i) << i;
    std::size_t next = 0;
    static_cast<const Slots&>(aSlots).forEach([&next](const std::unique_ptr<std::size_t>& anEntry) {
        EXPECT_EQ(*anEntry, next);
        ++next;
    });
    EXPECT_EQ(next, aCount);
}

TEST(SlotBlocksTest, EntriesKeepTheirIndexAndOrderAcrossBlocks) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, kFirst - 1, kFirst, kFirst + 1, kSmall,
                              kSmall + 1, kSmall + kHuge + 1}) {
        Slots slots;
        fill(slots, 0, count);
        expectInOrder(slots, count);
        // Taken off the end, then appended again.
        slots.truncate(count / 2);
        expectInOrder(slots, count / 2);
        fill(slots, count / 2, count);
        expectInOrder(slots, count);
        slots.clear();
        EXPECT_TRUE(slots.empty());
        EXPECT_EQ(slots.capacity(), 0u);
    }
}

TEST(SlotBlocksTest, EntriesStayWhereTheyAreWhileTheListGrows) {
    Slots slots;
    fill(slots, 0, kFirst + 10);
    const std::unique_ptr<std::size_t>* first = &slots[0];
    const std::unique_ptr<std::size_t>* second = &slots[kFirst + 5];
    fill(slots, kFirst + 10, kSmall + 100);
    EXPECT_EQ(&slots[0], first);
    EXPECT_EQ(&slots[kFirst + 5], second);
    EXPECT_EQ(*slots[kFirst + 5], kFirst + 5);
}

TEST(SlotBlocksTest, CompactGivesBackASparselyUsedHugeBlockOnly) {
    struct Case {
        std::size_t count;
        std::size_t capacityAfter;
    };
    const Case cases[] = {
        // Small blocks only: nothing to give back.
        {kSmall, kSmall},
        {100, kFirst},
        // A huge block used to less than a quarter shrinks to its entries.
        {kSmall + 1000, kSmall + 1000},
        // ... to at least a quarter stays.
        {kSmall + kHuge / 4, kSmall + kHuge},
    };
    for (const Case& each : cases) {
        Slots slots;
        fill(slots, 0, each.count);
        slots.compact();
        EXPECT_EQ(slots.capacity(), each.capacityAfter) << each.count;
        expectInOrder(slots, each.count);
        // Growing again brings the block back to its full size first.
        fill(slots, each.count, each.count + 2000);
        expectInOrder(slots, each.count + 2000);
    }
}

TEST(SlotBlocksTest, CompactDropsAnEmptyHugeBlock) {
    Slots slots;
    fill(slots, 0, kSmall + 10);
    slots.truncate(kSmall);
    slots.compact();
    EXPECT_EQ(slots.capacity(), kSmall);
    expectInOrder(slots, kSmall);
    fill(slots, kSmall, kSmall + 10);
    expectInOrder(slots, kSmall + 10);
}

}  // namespace
