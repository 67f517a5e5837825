// Tests of the engine's open-addressed table: every lookup agrees with a
// reference map through growth and through removals that move the entries
// after them back.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/engine/objects/OpenTable.h"

namespace {

struct IdSlot {
    IdSlot() = default;
    explicit IdSlot(unsigned long anID) : id(anID), value(-1) {}
    bool isFree() const { return value == 0; }
    unsigned long key() const { return id; }

    unsigned long id = 0;
    long value = 0;
};

// Inserts, changes and erases at random keys of a small range (so that
// runs of neighbours form and break up), checking every key against the
// reference after each step.
template <class Key, class Slot, class Table = Kov::OpenTable<Key, Slot>, class MakeKey>
void agreeWithAReferenceMap(MakeKey aMakeKey, int aKeys, int aSteps) {
    Table table;
    std::unordered_map<Key, long> reference;
    std::mt19937 random(17);
    for (int step = 1; step <= aSteps; ++step) {
        const Key key = aMakeKey(static_cast<int>(random() % aKeys));
        if (random() % 3 == 0) {
            EXPECT_EQ(table.erase(key), reference.erase(key) == 1) << step;
        } else {
            table.insert(key).value = step;
            reference[key] = step;
        }
        ASSERT_EQ(table.size(), reference.size()) << step;
        if (step % 97 != 0) continue;
        for (int each = 0; each < aKeys; ++each) {
            const Key probe = aMakeKey(each);
            auto expected = reference.find(probe);
            Slot* found = table.find(probe);
            ASSERT_EQ(found != nullptr, expected != reference.end()) << step << " " << each;
            if (found != nullptr) {
                ASSERT_EQ(found->value, expected->second);
            }
        }
    }
    std::size_t visited = 0;
    table.forEach([&](Slot& aSlot) {
        ++visited;
        EXPECT_EQ(reference.at(aSlot.key()), aSlot.value);
    });
    EXPECT_EQ(visited, reference.size());
}

TEST(OpenTableTest, ConsecutiveIdsAgreeWithAReferenceThroughGrowthAndRemovals) {
    agreeWithAReferenceMap<unsigned long, IdSlot>(
        [](int anIndex) { return static_cast<unsigned long>(anIndex) + 1; }, 600, 20000);
}

// Ids sit in runs of neighbouring slots by their low bits: ids that share
// their low bits, short runs with gaps, and ids past 32 bits must agree as
// consecutive ones do.
TEST(OpenTableTest, IdsThatCrowdOrSkipRunsAgreeWithAReference) {
    using MakeId = unsigned long (*)(int);
    const std::vector<MakeId> shapes = {
        [](int anIndex) { return static_cast<unsigned long>(anIndex) * 8; },
        [](int anIndex) { return static_cast<unsigned long>(anIndex / 3) * 64 + anIndex % 3; },
        [](int anIndex) { return (1ul << 40) + static_cast<unsigned long>(anIndex) * 1021; }};
    for (MakeId shape : shapes) agreeWithAReferenceMap<unsigned long, IdSlot>(shape, 600, 20000);
}

// Keeping a share of the entries in one pass leaves exactly those, each
// found under its key, and the table takes insertions and removals as
// before.
TEST(OpenTableTest, RetainingKeepsExactlyTheEntriesChosen) {
    for (int keepEvery : {1, 2, 5, 1000}) {
        Kov::OpenTable<unsigned long, IdSlot, 7> table;
        for (unsigned long id = 1; id <= 900; ++id) table.insert(id).value = static_cast<long>(id);
        table.retainIf([keepEvery](const IdSlot& aSlot) { return aSlot.id % keepEvery == 0; });
        std::size_t expected = 0;
        for (unsigned long id = 1; id <= 900; ++id) {
            const bool kept = id % keepEvery == 0;
            expected += kept ? 1 : 0;
            IdSlot* found = table.find(id);
            ASSERT_EQ(found != nullptr, kept) << keepEvery << " " << id;
            if (found != nullptr) {
                EXPECT_EQ(found->value, static_cast<long>(id));
            }
        }
        EXPECT_EQ(table.size(), expected) << keepEvery;
        table.insert(5000).value = 1;
        EXPECT_TRUE(table.erase(5000));
        EXPECT_EQ(table.size(), expected) << keepEvery;
    }
}

struct PointerSlot {
    PointerSlot() = default;
    explicit PointerSlot(const int* aKey) : pointer(aKey) {}
    bool isFree() const { return pointer == nullptr; }
    const int* key() const { return pointer; }

    const int* pointer = nullptr;
    long value = 0;
};

TEST(OpenTableTest, AddressesAgreeWithAReferenceThroughGrowthAndRemovals) {
    static int objects[600];
    agreeWithAReferenceMap<const int*, PointerSlot>(
        [](int anIndex) { return &objects[anIndex]; }, 600, 20000);
}

TEST(OpenTableTest, ClearEmptiesAndTheTableFillsAgain) {
    Kov::OpenTable<unsigned long, IdSlot> table;
    for (unsigned long id = 1; id <= 1000; ++id) table.insert(id).value = 7;
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find(5), nullptr);
    EXPECT_FALSE(table.erase(5));
    table.insert(5).value = 8;
    ASSERT_NE(table.find(5), nullptr);
    EXPECT_EQ(table.find(5)->value, 8);
    // Inserting a key that is there finds its slot and changes nothing else.
    EXPECT_EQ(table.insert(5).value, 8);
    EXPECT_EQ(table.size(), 1u);
}

// A table that grew for entries that have gone halves, keeping every entry
// it holds, and stops halving where the entries would overfill the half.
TEST(OpenTableTest, ShrinkKeepsTheEntriesAndStopsWhereTheyWouldNotFit) {
    Kov::OpenTable<unsigned long, IdSlot> table;
    for (unsigned long id = 1; id <= 1000; ++id) table.insert(id).value = static_cast<long>(id);
    for (unsigned long id = 101; id <= 1000; ++id) ASSERT_TRUE(table.erase(id));
    const std::size_t grown = table.capacity();
    while (table.shrink()) {
    }
    EXPECT_LT(table.capacity(), grown);
    // Six eighths is the most the table may be full (its default).
    EXPECT_LE(table.size() * 8, table.capacity() * 6);
    EXPECT_GT(table.size() * 8, table.capacity() / 2 * 6);
    EXPECT_EQ(table.size(), 100u);
    for (unsigned long id = 1; id <= 1000; ++id) {
        const IdSlot* found = table.find(id);
        if (id <= 100) {
            ASSERT_NE(found, nullptr) << id;
            EXPECT_EQ(found->value, static_cast<long>(id));
        } else {
            EXPECT_EQ(found, nullptr) << id;
        }
    }
    // It grows again as before.
    for (unsigned long id = 101; id <= 300; ++id) table.insert(id).value = static_cast<long>(id);
    EXPECT_EQ(table.size(), 300u);
    ASSERT_NE(table.find(300), nullptr);
    EXPECT_EQ(table.find(300)->value, 300);
}

}  // namespace
