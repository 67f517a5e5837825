// Tests of the allocator for large tables' arrays: small arrays as usual,
// arrays of 2 MiB or more aligned to 2 MiB, contents kept across growth,
// and over-aligned entries keeping their alignment either way.
#include "core/foundation/LargeTableAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
