// Tests of the id index under the flat-file tables: every id entered is
// found with its number through growth and through removals that move the
// entries after them back, whether the ids are dense enough for the plain
// array or not.
#include <drivers/files/FIdIndex.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kov::FIdIndex;

TEST(FIdIndex, EveryIdIsFoundThroughGrowthAndRemovals) {
    // Consecutive ids, ids of one class among others (every seventh, and
    // every eighth: all of one slot in their groups) and ids far apart, as a
    // store hands them out.
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; id <= 600; ++id) ids.push_back(id);
    for (uint32_t id = 1000; id < 8000; id += 7) ids.push_back(id);
    for (uint32_t id = 10000; id < 14000; id += 8) ids.push_back(id);
    for (uint32_t id = 1u << 20; id < (1u << 31); id += 1u << 24) ids.push_back(id);

    FIdIndex index;
    for (size_t i = 0; i < ids.size(); ++i) index.enter(ids[i]) = static_cast<uint32_t>(i);
    ASSERT_EQ(index.size(), ids.size());

    // Every third goes; the rest must still be found, wherever a removal
    // moved them.
    for (size_t i = 0; i < ids.size(); i += 3) EXPECT_TRUE(index.erase(ids[i])) << ids[i];
    for (size_t i = 0; i < ids.size(); ++i) {
        const uint32_t expected = i % 3 == 0 ? FIdIndex::kNone : static_cast<uint32_t>(i);
        EXPECT_EQ(index.find(ids[i]), expected) << ids[i];
    }
    EXPECT_FALSE(index.erase(ids[0])) << "an id is removed once";
    EXPECT_EQ(index.find(999999), FIdIndex::kNone);

    // Entering an id that is there gives its number; one that went comes
    // back as new.
    EXPECT_EQ(index.enter(ids[1]), 1u);
    EXPECT_EQ(index.enter(ids[0]), FIdIndex::kNone);
    index.enter(ids[0]) = 42;
    EXPECT_EQ(index.find(ids[0]), 42u);

    index.clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.find(ids[1]), FIdIndex::kNone);
}

// Ids as a store's classes have them: each case says whether the index
// stays a plain array.  Every id is found, removals leave the others, and
// an id not entered is not found, also just outside the ids entered.
TEST(FIdIndex, DenseIdsKeepThePlainArrayAndSparseOnesTurnItIntoAHashTable) {
    auto run = [](uint32_t aFirst, uint32_t aCount, int64_t aStep, size_t aReserve = 0) {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < aCount; ++i) {
            ids.push_back(static_cast<uint32_t>(aFirst + aStep * static_cast<int64_t>(i)));
        }
        return std::make_pair(ids, aReserve);
    };
    struct Case {
        std::string what;
        std::pair<std::vector<uint32_t>, size_t> ids;
        bool dense;
    };
    const Case cases[] = {
        {"ascending from 1, a bulk insert", run(1, 5000, 1), true},
        {"ascending, reserved first, a class file read", run(17, 5000, 1, 5000), true},
        {"descending", run(9000, 3000, -1), true},
        {"every second id", run(100, 3000, 2), true},
        {"every third id", run(100, 3000, 3), false},
        {"every eleventh id, reserved first", run(5, 3000, 11, 3000), false},
        {"up to the highest id", run(UINT32_MAX - 2999, 3000, 1), true},
        {"from id 0", run(0, 3000, 1), true},
        {"one id", run(42, 1, 1), true},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t>& ids = c.ids.first;
        FIdIndex index;
        index.reserve(c.ids.second);
        for (size_t i = 0; i < ids.size(); ++i) index.enter(ids[i]) = static_cast<uint32_t>(i);
        EXPECT_EQ(index.dense(), c.dense) << c.what;
        ASSERT_EQ(index.size(), ids.size()) << c.what;
        for (size_t i = 0; i < ids.size(); i += 2) EXPECT_TRUE(index.erase(ids[i])) << c.what;
        for (size_t i = 0; i < ids.size(); ++i) {
            const uint32_t expected = i % 2 == 0 ? FIdIndex::kNone : static_cast<uint32_t>(i);
            ASSERT_EQ(index.find(ids[i]), expected) << c.what << ": " << ids[i];
        }
        const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
        if (*low > 0) {
            EXPECT_EQ(index.find(*low - 1), FIdIndex::kNone) << c.what;
        }
        if (*high < UINT32_MAX) {
            EXPECT_EQ(index.find(*high + 1), FIdIndex::kNone) << c.what;
        }
        EXPECT_FALSE(index.erase(ids[0])) << c.what;
        // Entering again after the removals: the ids that went come back
        // as new, and an id far off still finds its place.
        for (size_t i = 0; i < ids.size(); i += 2) {
            uint32_t& number = index.enter(ids[i]);
            ASSERT_EQ(number, FIdIndex::kNone) << c.what;
            number = static_cast<uint32_t>(i);
        }
        index.enter(ids[0] ^ 0x80000000u) = 7;
        EXPECT_EQ(index.size(), ids.size() + 1) << c.what;
        EXPECT_EQ(index.find(ids[0] ^ 0x80000000u), 7u) << c.what;
        for (size_t i = 0; i < ids.size(); ++i) {
            ASSERT_EQ(index.find(ids[i]), static_cast<uint32_t>(i)) << c.what << ": " << ids[i];
        }
    }
}

}  // namespace
