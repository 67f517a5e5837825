// Tests of undo and redo of committed transactions through a store: what
// each takes back and brings back, how merged actions undo, how the history
// is trimmed, and the errors.
#include <gtest/gtest.h>

#include <string>

#include "tests/core/engine/GardenStore.h"

using namespace GardenTest;

namespace {

using UndoTest = GardenStoreTest;

// Undoing the adding transaction marks the cached object removed and deletes it from the store.
// Redo stores it again under the same id and class name.
TEST_F(UndoTest, AnAddedObjectIsTakenBackAndBroughtBackUnderItsId) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(2));
    unsigned long treeID = tree->getObjectID();
    myModel.commit();
    myModel.undo();
    EXPECT_TRUE(tree->isRemoved());
    EXPECT_EQ(stored().object(treeID), nullptr);
    EXPECT_TRUE(myModel.isRedoable());
    myModel.redo();
    EXPECT_FALSE(tree->isRemoved());
    ASSERT_NE(stored().object(treeID), nullptr);
    EXPECT_EQ(stored().object(treeID)->className, "Tree");
}

// Height goes 2 → 5 → 6 in one transaction. Undo restores 2, the value before the first set, not
// 5; redo restores the last values, 6 and "elm".
TEST_F(UndoTest, AChangeIsUndoneToTheValuesBeforeTheFirstChange) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(2));
    myModel.commit();
    myModel.startTransaction();
    tree->setHeight(5);
    tree->setHeight(6);
    tree->setSpecies("elm");
    myModel.commit();
    // Read after commit, so the undo's own change can be seen as exactly one more version.
    unsigned long version = tree->getVersion();
    myModel.undo();
    EXPECT_EQ(tree->getHeight(), 2);
    EXPECT_EQ(tree->getSpecies(), "oak");
    // Identity and version are never restored: the undo is a new change.
    EXPECT_EQ(tree->getVersion(), version + 1);
    myModel.redo();
    EXPECT_EQ(tree->getHeight(), 6);
    EXPECT_EQ(tree->getSpecies(), "elm");
}

// The plot is renamed and removed in the same transaction, so undo must recreate it with the label
// from before the rename.
TEST_F(UndoTest, AChangedThenRemovedObjectComesBackAsItWasBefore) {
    myModel.startTransaction();
    Pointer<Plot> plot(newPlot("north"));
    myModel.commit();
    myModel.startTransaction();
    plot->setLabel("renamed");
    plot->remove();
    myModel.commit();
    unsigned long plotID = plot->getObjectID();
    // Dropping the last Pointer and collecting takes the plot out of the cache, so undo cannot
    // reuse the old object.
    plot = nullptr;
    myModel.garbageCollect();
    ASSERT_EQ(myModel.get(plotID), nullptr);
    myModel.undo();
    // Made again from the factory, with the values from before the change.
    Plot* back = static_cast<Plot*>(myModel.get(plotID));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getLabel(), "north");
    EXPECT_FALSE(back->isRemoved());
    EXPECT_EQ(std::get<String>(*stored().object(plotID)->find("Label")), "north");
}

TEST_F(UndoTest, AStepMergedAcrossTwoUndoGroupsIsKeptOnce) {
    myModel.startTransaction();
    Pointer<Plot> plot(newPlot("north"));
    myModel.commit();
    // A second start opens a second group; the removal merges with the
    // change recorded in the first.
    myModel.startTransaction();
    plot->setLabel("renamed");
    myModel.startTransaction();
    plot->remove();
    myModel.commit();
    // The first undo takes back both the removal and the rename recorded in the first group.
    myModel.undo();
    EXPECT_FALSE(plot->isRemoved());
    EXPECT_EQ(plot->getLabel(), "north");
    // The first group is left empty; undoing it changes nothing.
    myModel.undo();
    EXPECT_FALSE(plot->isRemoved());
}

TEST_F(UndoTest, LinksAreTakenBackWithTheirObjects) {
    myModel.startTransaction();
    Pointer<Plot> plot(newPlot("north"));
    Pointer<Tree> tree(newTree());
    tree->setPlot(plot);
    myModel.commit();
    myModel.startTransaction();
    tree->setPlot(nullptr);
    myModel.commit();
    EXPECT_EQ(tree->getPlot(), nullptr);
    myModel.undo();
    // The link is checked in three places: the one end, the plot's many end in the cache, and the
    // partners the store holds.
    EXPECT_EQ(tree->getPlot(), plot);
    EXPECT_EQ(partnersOf(*manyMember(plot, "Planting", "Trees")),
              std::vector<Instance*>({tree}));
    EXPECT_EQ(stored().partners("Planting", tree->getObjectID(), "Plot"),
              std::vector<unsigned long>({plot->getObjectID()}));
}

TEST_F(UndoTest, NothingToUndoOrRedoIsAnError) {
    KovTest::Raised undo = KovTest::expectThrown([&] { myModel.undo(); }, "MDLUNDO");
    EXPECT_EQ(undo.context, "Model::undo");
    EXPECT_EQ(undo.message, "Nothing to undo");
    KovTest::Raised redo = KovTest::expectThrown([&] { myModel.redo(); }, "MDLREDO");
    EXPECT_EQ(redo.context, "Model::redo");
    EXPECT_EQ(redo.message, "Nothing to redo");
}

// An undo while a transaction is open rolls that transaction back and leaves the committed history
// alone.
TEST_F(UndoTest, UndoDuringATransactionRollsItBack) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(2));
    myModel.commit();
    myModel.startTransaction();
    tree->setHeight(4);
    myModel.undo();
    EXPECT_FALSE(myModel.transactionStarted());
    EXPECT_EQ(tree->getHeight(), 2);
    // The committed transaction is still there to undo.
    myModel.undo();
    EXPECT_TRUE(tree->isRemoved());
}

// Starting a transaction after an undo drops what could be redone.
TEST_F(UndoTest, ANewTransactionEndsRedo) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(2));
    myModel.commit();
    myModel.undo();
    ASSERT_TRUE(myModel.isRedoable());
    myModel.startTransaction();
    EXPECT_FALSE(myModel.isRedoable());
    myModel.commit();
}

// With a limit of 2, trees 0, 1 and 2 are committed as three groups. When the fourth starts, only
// the groups for trees 1 and 2 are kept; the fourth adds tree 3. So three undos remove trees 3, 2
// and 1, and tree 0 stays.
TEST_F(UndoTest, TheHistoryIsTrimmedWhenATransactionStarts) {
    myModel.setMaxUndoSize(2);
    EXPECT_EQ(myModel.getMaxUndoSize(), 2);
    Pointer<Tree> trees[4];
    for (int i = 0; i < 3; ++i) {
        myModel.startTransaction();
        trees[i] = newTree(i);
        myModel.commit();
    }
    myModel.startTransaction();
    trees[3] = newTree(3);
    myModel.commit();
    // Two finished groups were kept when the fourth started.
    for (int undone = 0; undone < 3; ++undone) myModel.undo();
    EXPECT_FALSE(myModel.isUndoable());
    EXPECT_FALSE(trees[0]->isRemoved());
    EXPECT_TRUE(trees[1]->isRemoved());
    myModel.setMaxUndoSize(0);
    EXPECT_FALSE(myModel.isUndoable());
}

TEST_F(UndoTest, AnObjectGoneFromCacheAndStoreAbortsTheUndo) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(2));
    unsigned long treeID = tree->getObjectID();
    myModel.commit();
    myModel.startTransaction();
    tree->setHeight(3);
    myModel.commit();
    // Another model removes the tree from the store, and the local copy is then collected, so the
    // undo finds the object in neither place.
    elsewhere([&](GardenModel& anOther) {
        reread<Tree>(anOther, anOther.getTreeClass(), treeID)->remove();
    });
    tree = nullptr;
    myModel.garbageCollect();
    KovTest::Raised raised = KovTest::expectThrown([&] { myModel.undo(); }, "UNDOREDO");
    EXPECT_EQ(raised.message,
              "Somebody else has removed or changed one of the objects you want to undo or "
              "redo, Transaction is aborted");
    EXPECT_EQ(raised.context, "Transaction::undo/redo");
    // The failed undo aborts its transaction but keeps the history, so it can still be tried
    // again.
    EXPECT_FALSE(myModel.transactionStarted());
    EXPECT_TRUE(myModel.isUndoable());
}

TEST_F(UndoTest, AnUndoTheStoreRefusesEmptiesTheHistory) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(2));
    myModel.commit();
    myModel.startTransaction();
    tree->setHeight(3);
    myModel.commit();
    // The driver refuses the update the undo sends. Both undo and redo history are then emptied,
    // and the cached height keeps its committed value.
    driver().failOn("update", KovTest::MemoryFailure());
    KovTest::expectThrown([&] { myModel.undo(); }, "COMFAIL");
    EXPECT_FALSE(myModel.isUndoable());
    EXPECT_FALSE(myModel.isRedoable());
    EXPECT_EQ(tree->getHeight(), 3);
}

}  // namespace
