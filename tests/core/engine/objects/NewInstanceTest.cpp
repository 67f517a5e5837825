// A new object starts with empty values (generated classes do not
// initialise their attributes, and their setters read the old value first)
// and with its association members counting as fetched: the store has no
// partners of an object it has never seen.
#include <db/lib.h>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace garden
