// Tests of removing objects through a store: what the consistency rule of
// each association does to the partners, what the store refuses, and what
// may be done with an object once it is removed.
#include <gtest/gtest.h>

#include <string>

#include "tests/core/engine/GardenStore.h"

using namespace garden;

namespace {

using RemoveTest = GardenStoreTest;

TEST_F(RemoveTest, ACascadingOneSideTakesItsPartnersWithIt) {
    Pointer<Plot> plot(plantedPlot());
    // Read afresh, so that the removal has to fetch the partners.
    elsewhere([&](GardenModel& aReader) {
        reread<Plot>(aReader, aReader.getPlotClass(), plot->getObjectID())->remove();
    });
    EXPECT_EQ(stored().objects.size(), 0u);
    EXPECT_TRUE(stored().links.empty());
}

TEST_F(RemoveTest, ARestrictingOneSideIsLeftToTheStoreToRefuse) {
    myModel.startTransaction();
    Pointer<Gardener> ada(newGardener("Ada"));
    Pointer<Tree> oak(newTree());
    oak->setGardener(ada);
    myModel.commit();
    myModel.startTransaction();
    ada->remove();
    // The tree keeps its gardener; only the removal is queued.
    EXPECT_EQ(oak->getGardener(), ada);
    kovtest::Raised raised = kovtest::expectThrown([&] { myModel.commit(); }, "COMFAIL");
    EXPECT_EQ(raised.message,
              "MEMORY DRIVER: There are still associated objects stored, that restrict the "
              "removal of this object. The transaction will be aborted");
    EXPECT_FALSE(ada->isRemoved());
    EXPECT_EQ(stored().objects.size(), 2u);
}

TEST_F(RemoveTest, AManyToManyEndUnlinksWhateverTheRule) {
    myModel.startTransaction();
    Pointer<Gardener> ada(newGardener("Ada"));
    Pointer<Plot> north(newPlot("north"));
    Pointer<Plot> south(newPlot("south"));
    ada->addPlots(north);
    ada->addPlots(south);
    myModel.commit();
    myModel.startTransaction();
    ada->remove();
    ada->remove();
    record();
    myModel.commit();
    EXPECT_FALSE(north->isRemoved() || south->isRemoved());
    EXPECT_EQ(partnersOf(*manyMember(north, "Tending", "Gardeners")), std::vector<Instance*>());
    Calls calls = recorded();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "remove(Gardener#" + id(ada) + ")"), 1);
    EXPECT_EQ(stored().objects.size(), 2u);
    EXPECT_TRUE(stored().links.empty());
}

TEST_F(RemoveTest, AOneMemberAlwaysUnlinks) {
    myModel.startTransaction();
    Pointer<Plot> plot(newPlot("north"));
    Pointer<Tree> oak(newTree());
    oak->setPlot(plot);
    myModel.commit();
    myModel.startTransaction();
    oak->remove();
    EXPECT_EQ(partnersOf(*manyMember(plot, "Planting", "Trees")), std::vector<Instance*>());
    myModel.commit();
    EXPECT_EQ(stored().objects.size(), 1u);
    EXPECT_TRUE(stored().links.empty());
}

// An object another program removed is marked removed by its refresh.
// Linking to or from a removed object, and changing it, raise an error and
// queue nothing: the store holds no such object to write.  A change of an
// object whose removal this transaction queued is still taken in by the
// removal.
TEST_F(RemoveTest, ARemovedObjectIsNeitherLinkedNorChanged) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    Pointer<Plot> south(newPlot("south"));
    Pointer<Tree> oak(newTree());
    Pointer<Gardener> ann(newGardener("ann"));
    myModel.commit();
    elsewhere([&](GardenModel& anOther) {
        reread<Plot>(anOther, anOther.getPlotClass(), north->getObjectID())->remove();
    });
    north->refresh();
    EXPECT_TRUE(north->isRemoved());

    record();
    myModel.startTransaction();
    kovtest::expectThrown([&] { north->addTrees(oak); }, "LINKERR");
    kovtest::expectThrown([&] { oak->setPlot(north); }, "LINKERR");
    kovtest::expectThrown([&] { north->setWarden(ann); }, "LINKERR");
    kovtest::expectThrown([&] { ann->setWard(north); }, "LINKERR");
    kovtest::Raised raised = kovtest::expectThrown([&] { north->setLabel("east"); }, "CHGERR");
    EXPECT_EQ(raised.context, "Instance::change");
    myModel.commit();
    EXPECT_EQ(recorded(), Calls{"commit()"});

    myModel.startTransaction();
    south->remove();
    south->setLabel("gone anyway");
    myModel.commit();
    EXPECT_EQ(stored().object(south->getObjectID()), nullptr);
    kovtest::expectThrown([&] { south->setLabel("after"); }, "CHGERR");
}

}  // namespace
