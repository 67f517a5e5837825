// Tests of the allocator for large tables' arrays: small arrays as usual,
// arrays of 2 MiB or more aligned to 2 MiB, contents kept across growth,
// over-aligned entries keeping their alignment either way, and arrays of a
// table that starts early taking a whole huge page.
#include "core/foundation/LargeTableAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Kov::LargeTableAllocator;
using Kov::LargeTables::kHugePage;

std::uintptr_t addressOf(const void* aPointer) { return reinterpret_cast<std::uintptr_t>(aPointer); }

TEST(LargeTableAllocator, ArraysFromTwoMegabytesAreAlignedToThem) {
    const struct {
        std::size_t entries;
        bool huge;
    } cases[] = {{1, false}, {kHugePage / 8 - 1, false}, {kHugePage / 8, true}, {kHugePage / 4 + 3, true}};
    for (const auto& c : cases) {
        std::vector<std::uint64_t, LargeTableAllocator<std::uint64_t>> table(c.entries, 7);
        EXPECT_EQ(Kov::LargeTables::huge(c.entries * 8), c.huge) << c.entries;
        if (c.huge) {
            EXPECT_EQ(addressOf(table.data()) % kHugePage, 0u) << c.entries;
        }
        EXPECT_EQ(addressOf(table.data()) % alignof(std::max_align_t), 0u) << c.entries;
        EXPECT_EQ(table.front(), 7u);
        EXPECT_EQ(table.back(), 7u);
    }
}

TEST(LargeTableAllocator, GrowthAcrossTheThresholdKeepsTheEntries) {
    std::vector<std::uint32_t, LargeTableAllocator<std::uint32_t>> table;
    const std::uint32_t count = kHugePage / 4 * 3;
    for (std::uint32_t i = 0; i < count; ++i) table.push_back(i * 2654435761u);
    for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(table[i], i * 2654435761u) << i;
    table.clear();
    table.shrink_to_fit();
    EXPECT_EQ(table.capacity(), 0u);
}

struct alignas(64) Line {
    std::uint64_t words[8];
};

TEST(LargeTableAllocator, OverAlignedEntriesKeepTheirAlignment) {
    for (std::size_t entries : {std::size_t{3}, kHugePage / sizeof(Line) + 1}) {
        std::vector<Line, LargeTableAllocator<Line>> table(entries);
        EXPECT_EQ(addressOf(table.data()) % 64, 0u) << entries;
    }
}

TEST(LargeTableAllocator, ArraysFromAnEarlySizeOnTakeAWholeHugePage) {
    struct Case {
        std::size_t bytes;
        std::size_t hugeFrom;
        std::size_t taken;
    };
    const Case cases[] = {
        {0, 4096, 0},
        {4095, 4096, 4095},
        {4096, 4096, kHugePage},
        {kHugePage - 1, 4096, kHugePage},
        {kHugePage, 4096, kHugePage},
        // From one huge page on an array is as large as asked, early or not.
        {kHugePage + 1, 4096, kHugePage + 1},
        {kHugePage - 1, kHugePage, kHugePage - 1},
        {3 * kHugePage - 5, kHugePage, 3 * kHugePage - 5},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(Kov::LargeTables::takenFor(each.bytes, each.hugeFrom), each.taken)
            << each.bytes << " from " << each.hugeFrom;
    }
}

// The sanitizer reports a write past the block, so the whole huge page
// must be what was allocated, and it must start on a huge page.
TEST(LargeTableAllocator, AnEarlyArrayIsAlignedAndUsableToItsHugePageEnd) {
    LargeTableAllocator<std::uint64_t, 1024> allocator;
    const std::size_t count = 200;
    std::uint64_t* array = allocator.allocate(count);
    EXPECT_EQ(addressOf(array) % kHugePage, 0u);
    std::memset(array, 0xA5, kHugePage);
    allocator.deallocate(array, count);
}

}  // namespace
