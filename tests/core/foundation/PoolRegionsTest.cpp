// Tests of the regions the block pools cut their slices from: where
// slices lie, which slice comes next, and when an emptied region stays as
// a spare.
#include "core/foundation/PoolRegions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using Kov::PoolRegions;

std::uintptr_t regionOf(const char* aSlice) {
    return reinterpret_cast<std::uintptr_t>(aSlice) / PoolRegions::kRegion;
}

std::vector<char*> takeSlices(PoolRegions& aRegions, std::size_t aCount) {
    std::vector<char*> slices;
    for (std::size_t i = 0; i < aCount; ++i) slices.push_back(aRegions.takeSlice());
    return slices;
}

// Each slice is written whole and read back after all were taken: the
// slices of a region are distinct, aligned and do not overlap, and the
// next one opens a second region.
TEST(PoolRegions, ARegionHoldsItsSlicesAndTheNextOneOpensAnother) {
    PoolRegions regions;
    std::vector<char*> slices = takeSlices(regions, PoolRegions::kSlicesPerRegion);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slices[i]) % PoolRegions::kSlice, 0u);
        EXPECT_EQ(regionOf(slices[i]), regionOf(slices.front()));
        std::memset(slices[i], static_cast<int>(i + 1), PoolRegions::kSlice);
    }
    for (std::size_t i = 0; i < slices.size(); ++i) {
        EXPECT_EQ(slices[i][0], static_cast<char>(i + 1));
        EXPECT_EQ(slices[i][PoolRegions::kSlice - 1], static_cast<char>(i + 1));
    }
    EXPECT_EQ(std::set<char*>(slices.begin(), slices.end()).size(), slices.size());
    EXPECT_EQ(regions.regionsInUse(), 1u);
    EXPECT_EQ(regions.slicesOut(), PoolRegions::kSlicesPerRegion);

    char* another = regions.takeSlice();
    EXPECT_NE(regionOf(another), regionOf(slices.front()));
    EXPECT_EQ(regions.regionsInUse(), 2u);
    EXPECT_EQ(regions.slicesOut(), PoolRegions::kSlicesPerRegion + 1);
    regions.giveSlice(another, false);
    for (char* slice : slices) regions.giveSlice(slice, false);
    EXPECT_EQ(regions.regionsInUse(), 0u);
    EXPECT_EQ(regions.spareRegions(), 0u);
}

// A slice given back is handed out again before any region is added, from
// the region of lowest address with room, so that higher ones can empty.
TEST(PoolRegions, AGivenSliceIsTakenAgainFromTheLowestRegionWithRoom) {
    PoolRegions regions;
    std::vector<char*> slices = takeSlices(regions, 2 * PoolRegions::kSlicesPerRegion);
    ASSERT_EQ(regions.regionsInUse(), 2u);
    char* low = slices.front();
    char* high = slices.back();
    if (regionOf(high) < regionOf(low)) std::swap(low, high);
    regions.giveSlice(high, true);
    regions.giveSlice(low, true);
    EXPECT_EQ(regions.takeSlice(), low);
    EXPECT_EQ(regions.takeSlice(), high);
    EXPECT_EQ(regions.regionsInUse(), 2u);
    for (char* slice : slices) regions.giveSlice(slice, false);
}

// An emptied region stays only when its last giver lets it, and never more
// than kSpareRegions; the next region needed is a spare.
TEST(PoolRegions, EmptiedRegionsStayAsSparesOnlyWhenLetAndOnlyAFew) {
    const struct {
        bool mayKeep;
        std::size_t regions;
        std::size_t spares;
    } cases[] = {
        {false, 1, 0},
        {true, 1, 1},
        {true, PoolRegions::kSpareRegions + 2, PoolRegions::kSpareRegions},
    };
    for (const auto& c : cases) {
        PoolRegions regions;
        std::vector<char*> slices = takeSlices(regions, c.regions * PoolRegions::kSlicesPerRegion);
        ASSERT_EQ(regions.regionsInUse(), c.regions);
        for (char* slice : slices) regions.giveSlice(slice, c.mayKeep);
        EXPECT_EQ(regions.regionsInUse(), 0u) << c.regions;
        EXPECT_EQ(regions.spareRegions(), c.spares) << c.regions;
        if (c.spares == 0) continue;
        std::set<std::uintptr_t> before;
        for (char* slice : slices) before.insert(regionOf(slice));
        char* again = regions.takeSlice();
        EXPECT_EQ(before.count(regionOf(again)), 1u) << "a spare region is used again";
        EXPECT_EQ(regions.spareRegions(), c.spares - 1);
        std::memset(again, 3, PoolRegions::kSlice);
        regions.giveSlice(again, false);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The slices no pool holds are poisoned, so a pool's use of a chunk it
// gave back is reported.
TEST(PoolRegions, SlicesNotOutArePoisoned) {
    PoolRegions regions;
    char* slice = regions.takeSlice();
    EXPECT_TRUE(__asan_address_is_poisoned(slice + PoolRegions::kSlice)) << "the next slice is not out";
    regions.giveSlice(regions.takeSlice(), true);
    regions.giveSlice(slice, true);
    EXPECT_TRUE(__asan_address_is_poisoned(slice));
    EXPECT_TRUE(__asan_address_is_poisoned(slice + PoolRegions::kSlice - 1));
}
#endif

}  // namespace
