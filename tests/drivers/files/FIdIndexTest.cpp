// Tests of the id index under the flat-file tables: every id entered is
// found with its number through growth and through removals that move the
// entries after them back.
#include <drivers/files/FIdIndex.h>

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
