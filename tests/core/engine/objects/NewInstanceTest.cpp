// A new object starts with empty values (generated classes do not
// initialise their attributes, and their setters read the old value first)
// and with its association members counting as fetched: the store has no
// partners of an object it has never seen.
#include <db/lib.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/engine/GardenStore.h"

namespace garden {
namespace {

using NewInstanceTest = GardenStoreTest;

TEST_F(NewInstanceTest, StartsWithEmptyValuesSoTheFirstSetterCompareIsDefined) {
    myModel.startTransaction();
    Sample* sample = make<Sample>(myModel.getSampleClass());
    EXPECT_EQ(sample->getCount(), 0ul);
    EXPECT_EQ(sample->getDelta(), 0l);
    EXPECT_EQ(sample->getLabel(), "");
    EXPECT_EQ(sample->getRank(), 0);
    EXPECT_EQ(sample->getFlags(), 0u);
    EXPECT_FALSE(sample->getActive());
    EXPECT_EQ(sample->getRatio(), 0.0f);
    EXPECT_EQ(sample->getAmount(), 0.0);
    EXPECT_NE(sample->getObjectID(), 0ul);

    sample->setActive(true);
    EXPECT_TRUE(sample->getActive());
    myModel.commit();
}

TEST_F(NewInstanceTest, AsksTheStoreForNoPartnersOfEitherPlurality) {
    myModel.startTransaction();
    Tree* tree = newTree();
    Plot* plot = newPlot("north");
    record();
    EXPECT_EQ(tree->getPlot(), nullptr);
    EXPECT_EQ(plot->getTrees().size(), 0);
    EXPECT_EQ(plot->getWarden(), nullptr);
    EXPECT_EQ(recorded(), Calls{});
    myModel.commit();
}

TEST_F(NewInstanceTest, EveryNewObjectOutlivesTheCollectionsOfASmallCache) {
    // Nothing but its queued insert holds a new object: the collections
    // that cache insertions start keep every one of them, and only the end
    // of the transaction lets them go.
    GardenModel small(10);
    open(small);
    small.startTransaction();
    std::vector<unsigned long> made;
    for (int n = 0; n < 200; ++n) {
        Instance* sample = small.getSampleClass()->newInstance();
        ASSERT_NE(sample, nullptr) << "object " << n;
        made.push_back(sample->getObjectID());
    }
    for (unsigned long id : made) EXPECT_NE(small.get(id), nullptr) << "id " << id;
    small.commit();
    small.garbageCollect();
    EXPECT_EQ(small.get(made.back()), nullptr);
    small.close();
}

}  // namespace
}  // namespace garden
