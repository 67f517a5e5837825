// Tests of what an object read again from the store does with its links,
// beyond what the conformance suite shows on every store: a transaction's
// own links survive a selection that meets their objects, a stale
// many-member stays safe to walk until it is asked for again and reads
// none of the partners it held over when it is, and an
// object that is its own partner reads its partners again like any other.
#include <db/Pointer.h>
#include <db/Selection.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/core/engine/GardenStore.h"

using namespace garden;

namespace {

using Objects = std::vector<Instance*>;

Objects all(Class* aClass) {
    Objects found;
    Selection selection(aClass);
    while (selection.next()) found.push_back(selection.value());
    return found;
}

Objects partnersHeld(const AssociatedList<Tree>& aTrees) {
    Objects held;
    PtrListIterator<Tree> each(aTrees);
    while (each.next()) held.push_back(each.value());
    return held;
}

class StoredLinksTest : public GardenStoreTest {};

// The links a transaction made or took back are in the members at both of
// their ends until the commit stores them; a selection that meets those
// objects meanwhile reads none of them over.
TEST_F(StoredLinksTest, ASelectionDuringATransactionKeepsTheLinksItMadeAtBothEnds) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    Pointer<Plot> south(newPlot("south"));
    Pointer<Gardener> ann(newGardener("ann"));
    Pointer<Tree> oak(newTree());
    oak->setPlot(south);
    myModel.commit();

    myModel.startTransaction();
    oak->setPlot(north);
    north->setWarden(ann);
    all(myModel.getPlotClass());
    all(myModel.getGardenerClass());
    all(myModel.getTreeClass());
    EXPECT_EQ(oak->getPlot(), north);
    EXPECT_EQ(partnersHeld(north->getTrees()), Objects({oak}));
    EXPECT_EQ(partnersHeld(south->getTrees()), Objects());
    EXPECT_EQ(north->getWarden(), ann);
    EXPECT_EQ(ann->getWard(), north);
    myModel.commit();
    EXPECT_EQ(partnersHeld(north->getTrees()), Objects({oak}));
    EXPECT_EQ(ann->getWard(), north);
}

// A selection that meets a plot whose trees are being walked leaves the
// walk on the trees it held; asked for again, the trees are the stored
// ones, and a tree the plot let go names its stored plot.
TEST_F(StoredLinksTest, AStaleManyMemberIsWalkedSafelyUntilItIsAskedForAgain) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    Pointer<Plot> south(newPlot("south"));
    Pointer<Tree> oak(newTree());
    Pointer<Tree> elm(newTree());
    oak->setPlot(north);
    elm->setPlot(north);
    myModel.commit();
    const unsigned long elmID = elm->getObjectID();
    const unsigned long southID = south->getObjectID();
    elsewhere([&](GardenModel& anOther) {
        reread<Tree>(anOther, anOther.getTreeClass(), elmID)
            ->setPlot(reread<Plot>(anOther, anOther.getPlotClass(), southID));
    });

    Objects walked;
    PtrListIterator<Tree> trees(north->getTrees());
    while (trees.next()) {
        walked.push_back(trees.value());
        all(myModel.getPlotClass());
    }
    EXPECT_EQ(walked, Objects({oak, elm}));
    EXPECT_EQ(partnersHeld(north->getTrees()), Objects({oak}));
    EXPECT_EQ(elm->getPlot(), south);
    EXPECT_EQ(partnersHeld(south->getTrees()), Objects({elm}));
}

// A plot read again asks the store for its trees when they are next asked
// for; a tree it held, which another program changed meanwhile, keeps the
// values this program read (its own refresh or selection reads it over),
// so that a change made from them is still checked against that reading.
TEST_F(StoredLinksTest, ReadingAStaleManyMemberAgainLeavesThePartnersItHeldAsRead) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    Pointer<Tree> oak(newTree());
    oak->setHeight(2.0);
    oak->setPlot(north);
    myModel.commit();
    ASSERT_EQ(partnersHeld(north->getTrees()), Objects({oak}));
    const unsigned long oakID = oak->getObjectID();
    const unsigned long oakRead = oak->getVersion();
    elsewhere([&](GardenModel& anOther) {
        reread<Tree>(anOther, anOther.getTreeClass(), oakID)->setHeight(3.0);
    });

    north->refresh();
    EXPECT_EQ(partnersHeld(north->getTrees()), Objects({oak}));
    EXPECT_EQ(oak->getHeight(), 2.0);
    EXPECT_EQ(oak->getVersion(), oakRead);
}

// A gardener among its own apprentices: reading them again, the selection
// meets the gardener itself, whose member is the one being read.
TEST_F(StoredLinksTest, AnObjectAmongItsOwnPartnersReadsThemAgainWhole) {
    myModel.startTransaction();
    Pointer<Gardener> ann(newGardener("ann"));
    Pointer<Gardener> bob(newGardener("bob"));
    ann->addApprentices(ann);
    ann->addApprentices(bob);
    myModel.commit();
    const unsigned long annID = ann->getObjectID();
    unsigned long cyID = 0;
    elsewhere([&](GardenModel& anOther) {
        Gardener* cy = make<Gardener>(anOther.getGardenerClass());
        cy->setName("cy");
        cy->setMentor(reread<Gardener>(anOther, anOther.getGardenerClass(), annID));
        cyID = cy->getObjectID();
    });
    ASSERT_EQ(ann->getApprentices().size(), 2);
    ann->refresh();
    const AssociatedList<Gardener>& apprentices = ann->getApprentices();
    std::vector<unsigned long> ids;
    for (int i = 0; i < apprentices.size(); ++i) ids.push_back(apprentices.at(i)->getObjectID());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<unsigned long>{annID, bob->getObjectID(), cyID}));
}

}  // namespace
