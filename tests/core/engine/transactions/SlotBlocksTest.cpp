// Tests of the list of slots in blocks that never move: entries keep their
// index, order and address across the block boundaries, with large blocks
// of a huge page (the queue's) and of a smaller size.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/engine/transactions/SlotBlocks.h"

namespace {

using Entry = std::unique_ptr<std::size_t>;

template <class Slots>
void fill(Slots& aSlots, std::size_t aFrom, std::size_t aTo) {
    for (std::size_t i = aFrom; i < aTo; ++i) aSlots.push_back(std::make_unique<std::size_t>(i));
}

// Every entry is where it was put and forEach visits them in order.
template <class Slots>
void expectInOrder(Slots& aSlots, std::size_t aCount) {
    ASSERT_EQ(aSlots.size(), aCount);
    for (std::size_t i = 0; i < aCount; ++i) ASSERT_EQ(*aSlots[i], i) << i;
    std::size_t next = 0;
    static_cast<const Slots&>(aSlots).forEach([&next](const Entry& anEntry) {
        EXPECT_EQ(*anEntry, next);
        ++next;
    });
    EXPECT_EQ(next, aCount);
}

// Counts on both sides of each block boundary: an 8-byte slot's blocks
// hold 512, then 16384, then aLarge slots each.
template <class Slots>
void keepIndexAndOrder(std::size_t aLarge) {
    const std::size_t first = 512;
    const std::size_t small = first + 16384;
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, first - 1, first, first + 1, small,
                              small + 1, small + aLarge, small + 2 * aLarge + 1}) {
        Slots slots;
        fill(slots, 0, count);
        expectInOrder(slots, count);
        // Taken off the end, then appended again.
        slots.truncate(count / 2);
        expectInOrder(slots, count / 2);
        fill(slots, count / 2, count);
        expectInOrder(slots, count);
        // Taken over whole by another list.
        Slots taken(std::move(slots));
        EXPECT_TRUE(slots.empty());
        expectInOrder(taken, count);
        taken.clear();
        EXPECT_TRUE(taken.empty());
        EXPECT_EQ(taken.capacity(), 0u);
    }
}

TEST(SlotBlocksTest, EntriesKeepTheirIndexAndOrderAcrossHugeBlocks) {
    keepIndexAndOrder<Kov::SlotBlocks<Entry>>(262144);
}

TEST(SlotBlocksTest, EntriesKeepTheirIndexAndOrderAcrossSmallerLargeBlocks) {
    keepIndexAndOrder<Kov::SlotBlocks<Entry, 4096>>(512);
}

TEST(SlotBlocksTest, EntriesStayWhereTheyAreWhileTheListGrows) {
    Kov::SlotBlocks<Entry, 4096> slots;
    fill(slots, 0, 520);
    const Entry* first = &slots[0];
    const Entry* second = &slots[515];
    fill(slots, 520, 20000);
    EXPECT_EQ(&slots[0], first);
    EXPECT_EQ(&slots[515], second);
    EXPECT_EQ(*slots[515], 515u);
}

}  // namespace
