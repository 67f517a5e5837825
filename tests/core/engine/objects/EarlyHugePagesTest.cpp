// Tests of the arrays that take whole huge pages from a size below one:
// the rounding, and that a rounded block is aligned and usable to its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/engine/objects/EarlyHugePages.h"

namespace {

constexpr std::size_t kHuge = Kov::LargeTables::kHugePage;

TEST(EarlyHugePagesTest, ArraysFromTheEarlySizeOnTakeWholeHugePages) {
    struct Case {
        std::size_t bytes;
        std::size_t early;
        std::size_t taken;
    };
    const Case cases[] = {
        {0, 4096, 0},
        {4095, 4096, 4095},
        {4096, 4096, kHuge},
        {kHuge - 1, 4096, kHuge},
        {kHuge, 4096, kHuge},
        {kHuge + 1, 4096, 2 * kHuge},
        // LargeTables' own threshold: below one huge page, as asked.
        {kHuge - 1, kHuge, kHuge - 1},
        {3 * kHuge - 5, kHuge, 3 * kHuge},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(Kov::EarlyHugePages::takenFor(each.bytes, each.early), each.taken)
            << each.bytes << " from " << each.early;
    }
}

// The sanitizer reports a write past the block, so the whole rounded size
// must be what was allocated, and it must start on a huge page.
TEST(EarlyHugePagesTest, AnEarlyArrayIsAlignedAndUsableToItsRoundedEnd) {
    Kov::EarlyHugeAllocator<std::uint64_t, 1024> allocator;
    const std::size_t count = 200;
    std::uint64_t* array = allocator.allocate(count);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array) % kHuge, 0u);
    std::memset(array, 0xA5, Kov::EarlyHugePages::takenFor(count * sizeof(std::uint64_t), 1024));
    allocator.deallocate(array, count);
}

}  // namespace
