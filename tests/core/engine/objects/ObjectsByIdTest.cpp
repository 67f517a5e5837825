// Tests of the cache's table of objects by id: whatever order and spread
// the ids come in, and however many a collection takes out, every look-up
// agrees with a reference map; the table stays a plain array while the
// ids are dense and turns to a hash table when they are not.
#include <gtest/gtest.h>

#include <db/Instance.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "core/engine/objects/ObjectsById.h"

namespace {

using Kov::Instance;
using Kov::ObjectsById;

// Objects with the ids given, and the table they are entered into.
class ObjectsByIdTest : public ::testing::Test {
protected:
    Instance* objectWith(unsigned long anID) {
        myObjects.push_back(std::make_unique<Instance>(nullptr));
        myObjects.back()->setObjectID(anID);
        return myObjects.back().get();
    }

    // Every id of the reference is found with its object, no other id of
    // aProbes is, and a pass visits each object once.
    void expectAgreement(const std::vector<unsigned long>& aProbes) {
        ASSERT_EQ(myTable.size(), myReference.size());
        for (unsigned long id : aProbes) {
            auto expected = myReference.find(id);
            ASSERT_EQ(myTable.find(id), expected == myReference.end() ? nullptr : expected->second)
                << id;
        }
        std::map<unsigned long, Instance*> visited;
        myTable.forEach([&visited](Instance* anObject) {
            EXPECT_TRUE(visited.emplace(anObject->getObjectID(), anObject).second);
        });
        EXPECT_EQ(visited, myReference);
    }

    void enter(unsigned long anID) {
        Instance* object = objectWith(anID);
        Instance* held = myTable.insert(anID, object);
        auto [known, isNew] = myReference.emplace(anID, object);
        ASSERT_EQ(held, known->second) << anID;
    }

    std::vector<std::unique_ptr<Instance>> myObjects;
    ObjectsById myTable;
    std::map<unsigned long, Instance*> myReference;
};

// The shapes the ids of a store come in, and whether the table keeps them
// in its array.
struct IdShape {
    const char* name;
    unsigned long (*idOf)(int anIndex, int aCount);
    bool dense;
};

const IdShape kShapes[] = {
    {"ascending from 1", [](int i, int) { return static_cast<unsigned long>(i) + 1; }, true},
    {"descending", [](int i, int n) { return static_cast<unsigned long>(n - i) + 5000; }, true},
    {"ascending past 32 bits", [](int i, int) { return (1ul << 40) + i; }, true},
    {"every other id", [](int i, int) { return 100 + 2ul * i; }, true},
    // The first few ids already span far more than their number.
    {"shuffled over a range",
     [](int i, int n) { return static_cast<unsigned long>((i * 7919) % n) + 1; }, false},
    {"one in a thousand", [](int i, int) { return 1000ul * i + 3; }, false},
    {"at the top of the range",
     [](int i, int) { return std::numeric_limits<unsigned long>::max() - i; }, false},
};

TEST_F(ObjectsByIdTest, EveryShapeOfIdsAgreesWithAReference) {
    constexpr int kCount = 5000;
    for (const IdShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        myTable.clear();
        myReference.clear();
        std::vector<unsigned long> probes;
        for (int i = 0; i < kCount; ++i) {
            const unsigned long id = shape.idOf(i, kCount);
            enter(id);
            probes.push_back(id);
            probes.push_back(id + 1);
            if (id > 0) probes.push_back(id - 1);
        }
        expectAgreement(probes);
        EXPECT_EQ(myTable.dense(), shape.dense);
        // Entering a held id again finds the object held.
        const unsigned long first = shape.idOf(0, kCount);
        EXPECT_EQ(myTable.insert(first, objectWith(first)), myReference.at(first));
        EXPECT_EQ(myTable.size(), myReference.size());
    }
}

// Inserts and removals at random within a range that widens, the way
// objects enter the cache and a collection takes them out.
TEST_F(ObjectsByIdTest, RandomInsertionsAndRemovalsAgreeWithAReference) {
    std::mt19937 random(23);
    std::vector<unsigned long> probes;
    for (int step = 1; step <= 20000; ++step) {
        const unsigned long id = 1 + random() % static_cast<unsigned long>(100 + step / 4);
        if (random() % 3 == 0) {
            EXPECT_EQ(myTable.erase(id), myReference.erase(id) == 1) << step;
        } else {
            enter(id);
        }
        if (step % 997 == 0) {
            probes.clear();
            for (unsigned long each = 0; each <= 200ul + step / 4; ++each) probes.push_back(each);
            expectAgreement(probes);
        }
    }
}

// A collection that leaves few objects, again and again while new ones
// come in ascending order (a load through a small cache): the survivors
// stay found, and the ids stay in the array however far they go.
TEST_F(ObjectsByIdTest, CollectionsThatLeaveTheNewestKeepTheArray) {
    unsigned long next = 1;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 3000; ++i) enter(next++);
        const unsigned long oldestKept = next - 100;
        myTable.retainIf([oldestKept](Instance* anObject) {
            return anObject->getObjectID() >= oldestKept;
        });
        std::erase_if(myReference, [oldestKept](const auto& anEntry) {
            return anEntry.first < oldestKept;
        });
        ASSERT_EQ(myTable.size(), 100u) << round;
    }
    expectAgreement({1, next - 101, next - 100, next - 1, next});
    EXPECT_TRUE(myTable.dense());
}

// An object kept from long ago makes the ids held too sparse for the
// array: the table turns to a hash table holding every object, and stays
// one.
TEST_F(ObjectsByIdTest, AnOldSurvivorTurnsTheTableIntoAHashTable) {
    for (unsigned long id = 1; id <= 2000; ++id) enter(id);
    myTable.retainIf([](Instance* anObject) { return anObject->getObjectID() % 1000 == 1; });
    std::erase_if(myReference, [](const auto& anEntry) { return anEntry.first % 1000 != 1; });
    for (unsigned long id = 100000; id < 100010; ++id) enter(id);
    EXPECT_FALSE(myTable.dense());
    expectAgreement({1, 2, 1001, 1002, 100000, 100009, 100010});
    myTable.retainIf([](Instance* anObject) { return anObject->getObjectID() != 1001; });
    myReference.erase(1001);
    EXPECT_TRUE(myTable.erase(100005));
    EXPECT_FALSE(myTable.erase(100005));
    myReference.erase(100005);
    expectAgreement({1, 1001, 100005, 100006});
    // Emptied, it keeps ids in the array again.
    myTable.clear();
    myReference.clear();
    EXPECT_EQ(myTable.find(1), nullptr);
    EXPECT_FALSE(myTable.erase(1));
    for (unsigned long id = 10; id < 20; ++id) enter(id);
    EXPECT_TRUE(myTable.dense());
    expectAgreement({9, 10, 19, 20});
}

}  // namespace
