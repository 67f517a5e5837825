// Tests of undo and redo of committed transactions through a store: what
// each takes back and brings back, how merged actions undo, how the history
// is trimmed, the errors and what they leave behind, and collections while
// an undo works.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/core/engine/GardenImage.h"
#include "tests/core/engine/GardenStore.h"

using namespace garden;

namespace {

using UndoTest = GardenStoreTest;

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
    // The redo recorded an insert step of its own: undone, it takes the
    // object back once more.
    myModel.undo();
    EXPECT_TRUE(tree->isRemoved());
    EXPECT_EQ(stored().object(treeID), nullptr);
}

TEST_F(UndoTest, AChangeIsUndoneToTheValuesBeforeTheFirstChange) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(2));
    myModel.commit();
    myModel.startTransaction();
    tree->setHeight(5);
    tree->setHeight(6);
    tree->setSpecies("elm");
    myModel.commit();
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

TEST_F(UndoTest, AChangedThenRemovedObjectComesBackAsItWasBefore) {
    myModel.startTransaction();
    Pointer<Plot> plot(newPlot("north"));
    myModel.commit();
    myModel.startTransaction();
    plot->setLabel("renamed");
    plot->remove();
    myModel.commit();
    unsigned long plotID = plot->getObjectID();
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
    myModel.undo();
    EXPECT_FALSE(plot->isRemoved());
    EXPECT_EQ(plot->getLabel(), "north");
    // The first group is left empty; undoing it changes nothing.
    myModel.undo();
    EXPECT_FALSE(plot->isRemoved());
}

TEST_F(UndoTest, ManyStepsCancelledInOneTransactionLeaveTheRestToUndoInOrder) {
    // 100 plots made, then most of them (every one but each third) removed
    // in the same transaction: their steps leave the group, which closes
    // the gaps once half its slots are empty.  The survivors' steps stay,
    // in order.
    myModel.startTransaction();
    std::vector<Pointer<Plot>> plots;
    for (int i = 0; i < 100; ++i) plots.emplace_back(newPlot(std::to_string(i).c_str()));
    std::vector<unsigned long> kept;
    for (int i = 0; i < 100; ++i) {
        if (i % 3 == 0) {
            kept.push_back(plots[i]->getObjectID());
        } else {
            plots[i]->remove();
        }
    }
    myModel.commit();
    EXPECT_EQ(stored().objects.size(), kept.size());
    myModel.undo();
    EXPECT_TRUE(stored().objects.empty());
    myModel.redo();
    ASSERT_EQ(stored().objects.size(), kept.size());
    for (unsigned long id : kept) {
        ASSERT_NE(stored().object(id), nullptr) << id;
        EXPECT_EQ(stored().object(id)->className, "Plot");
    }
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
    EXPECT_EQ(tree->getPlot(), plot);
    EXPECT_EQ(partnersOf(*manyMember(plot, "Planting", "Trees")),
              std::vector<Instance*>({tree}));
    EXPECT_EQ(stored().partners("Planting", tree->getObjectID(), "Plot"),
              std::vector<unsigned long>({plot->getObjectID()}));
}

TEST_F(UndoTest, NothingToUndoOrRedoIsAnError) {
    kovtest::Raised undo = kovtest::expectThrown([&] { myModel.undo(); }, "MDLUNDO");
    EXPECT_EQ(undo.context, "Model::undo");
    EXPECT_EQ(undo.message, "Nothing to undo");
    kovtest::Raised redo = kovtest::expectThrown([&] { myModel.redo(); }, "MDLREDO");
    EXPECT_EQ(redo.context, "Model::redo");
    EXPECT_EQ(redo.message, "Nothing to redo");
}

TEST_F(UndoTest, UndoDuringATransactionRollsItBackAndLeavesTheFinishedGroups) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(2));
    myModel.commit();
    std::vector<std::string> committed = storeImage(stored());
    myModel.startTransaction();
    tree->setHeight(4);
    Pointer<Tree> sapling(newTree(1));
    myModel.undo();
    EXPECT_FALSE(myModel.transactionStarted());
    EXPECT_EQ(tree->getHeight(), 2);
    EXPECT_TRUE(sapling->isRemoved());
    EXPECT_EQ(storeImage(stored()), committed);
    EXPECT_FALSE(myModel.isRedoable());
    // The committed transaction is still there to undo.
    myModel.undo();
    EXPECT_TRUE(tree->isRemoved());
    EXPECT_EQ(stored().object(tree->getObjectID()), nullptr);
    EXPECT_FALSE(myModel.isUndoable());
}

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

struct LimitCase {
    const char* name;
    int limitFirst;   // set before the transactions
    int transactions;  // each adds one tree
    int limitAfter;   // set after them; -1: left alone
    int undoable;     // groups left to undo
};

class UndoLimitTest : public UndoTest, public ::testing::WithParamInterface<LimitCase> {};

// Trimming happens only when a transaction starts or the limit is set; it
// keeps the newest groups.  Each undone group takes back the newest tree
// still stored.
TEST_P(UndoLimitTest, TheHistoryKeepsTheNewestGroupsTheLimitAllows) {
    const LimitCase& c = GetParam();
    myModel.setMaxUndoSize(c.limitFirst);
    EXPECT_EQ(myModel.getMaxUndoSize(), c.limitFirst);
    std::vector<unsigned long> trees;
    for (int i = 0; i < c.transactions; ++i) {
        myModel.startTransaction();
        trees.push_back(newTree(i)->getObjectID());
        myModel.commit();
    }
    if (c.limitAfter >= 0) myModel.setMaxUndoSize(c.limitAfter);
    int undone = 0;
    while (myModel.isUndoable()) {
        myModel.undo();
        ++undone;
    }
    EXPECT_EQ(undone, c.undoable);
    for (int i = 0; i < c.transactions; ++i) {
        bool takenBack = i >= c.transactions - c.undoable;
        EXPECT_EQ(stored().object(trees[i]) == nullptr, takenBack) << "tree " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UndoLimitTest,
    ::testing::Values(LimitCase{"ThreeCommitsUnderALimitOfTwoStayThree", 2, 3, -1, 3},
                      LimitCase{"TheFourthStartDropsTheOldest", 2, 4, -1, 3},
                      LimitCase{"ALimitOfZeroKeepsTheLastTransaction", 0, 3, -1, 1},
                      LimitCase{"LoweringTheLimitTrimsAtOnce", 128, 4, 1, 1},
                      LimitCase{"ZeroEmptiesTheHistory", 128, 3, 0, 0},
                      LimitCase{"RaisingTheLimitBringsNothingBack", 1, 4, 10, 2}),
    [](const ::testing::TestParamInfo<LimitCase>& anInfo) { return anInfo.param.name; });

// The running transaction keeps its own group: its later actions still
// record their steps, and it is undone as a whole.
TEST_F(UndoTest, ALimitOfZeroSetDuringATransactionKeepsThatTransactionsGroup) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(1));
    myModel.commit();
    std::vector<std::string> first = storeImage(stored());

    myModel.startTransaction();
    tree->setHeight(2);
    myModel.setMaxUndoSize(0);
    tree->setHeight(3);
    Pointer<Tree> cancelled(newTree(7));
    cancelled->remove();
    Pointer<Tree> kept(newTree(8));
    myModel.commit();
    EXPECT_EQ(std::get<double>(*stored().object(tree->getObjectID())->find("Height")), 3);
    ASSERT_TRUE(myModel.isUndoable());
    myModel.undo();
    EXPECT_EQ(storeImage(stored()), first);
    // The first transaction's group went with the limit.
    EXPECT_FALSE(myModel.isUndoable());
    myModel.redo();
    EXPECT_EQ(tree->getHeight(), 3);
    EXPECT_NE(stored().object(kept->getObjectID()), nullptr);

    // Rolled back instead, the transaction leaves no group behind.
    myModel.startTransaction();
    tree->setHeight(4);
    myModel.setMaxUndoSize(0);
    tree->setHeight(5);
    myModel.rollback();
    EXPECT_EQ(tree->getHeight(), 3);
    EXPECT_FALSE(myModel.isUndoable());
}

// Outside a transaction the newest group is a committed one: a limit of
// zero takes it, together with the step of a change still waiting for the
// next commit; the change merges and commits all the same.
TEST_F(UndoTest, ALimitOfZeroWhileChangesWaitForACommitLosesOnlyHistory) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(1));
    myModel.commit();
    tree->setHeight(5);
    myModel.setMaxUndoSize(0);
    EXPECT_FALSE(myModel.isUndoable());
    tree->remove();
    myModel.commit();
    EXPECT_EQ(stored().object(tree->getObjectID()), nullptr);
    myModel.undo();
    ASSERT_NE(stored().object(tree->getObjectID()), nullptr);
    EXPECT_EQ(std::get<double>(*stored().object(tree->getObjectID())->find("Height")), 5);
}

// The newest group changes two trees; the older of the two changes cannot
// be undone because another program removed that tree and it is no longer
// cached.  The undo of the newer one has already been built in memory by
// then: it is taken back, nothing reaches the store, nobody hears of it,
// and both histories keep their groups.
TEST_F(UndoTest, AnObjectGoneFromCacheAndStoreAbortsTheUndoAndChangesNothing) {
    myModel.startTransaction();
    Pointer<Tree> gone(newTree(2));
    Pointer<Tree> staying(newTree(3));
    unsigned long goneID = gone->getObjectID();
    myModel.commit();
    myModel.startTransaction();
    gone->setHeight(4);
    staying->setHeight(5);
    myModel.commit();
    myModel.startTransaction();
    Pointer<Tree> last(newTree(9));
    myModel.commit();
    myModel.undo();
    ASSERT_TRUE(myModel.isRedoable());

    elsewhere([&](GardenModel& anOther) {
        reread<Tree>(anOther, anOther.getTreeClass(), goneID)->remove();
    });
    gone = nullptr;
    myModel.garbageCollect();
    std::vector<std::string> before = storeImage(stored());
    listen();
    record();
    kovtest::Raised raised = kovtest::expectThrown([&] { myModel.undo(); }, "UNDOREDO");
    EXPECT_EQ(raised.message,
              "Somebody else has removed or changed one of the objects you want to undo or "
              "redo, Transaction is aborted");
    EXPECT_EQ(raised.context, "Transaction::undo/redo");
    EXPECT_EQ(raised.severity, Exception::Error);
    EXPECT_FALSE(myModel.transactionStarted());
    EXPECT_EQ(storeImage(stored()), before);
    for (const std::string& call : recorded()) {
        EXPECT_TRUE(call.rfind("refresh(", 0) == 0 || call.rfind("defineSelection(", 0) == 0 ||
                    call.rfind("fetch(", 0) == 0 || call.rfind("next(", 0) == 0 ||
                    call.rfind("delete", 0) == 0)
            << "the store was asked to " << call;
    }
    EXPECT_EQ(staying->getHeight(), 5);
    EXPECT_FALSE(staying->inTransaction());
    EXPECT_TRUE(myJournal.lines.empty());
    // Both groups are still there: the aborted one aborts again, and the
    // redo group still redoes.
    kovtest::expectThrown([&] { myModel.undo(); }, "UNDOREDO");
    myModel.redo();
    EXPECT_FALSE(last->isRemoved());
    EXPECT_NE(stored().object(last->getObjectID()), nullptr);
}

// The driver refuses the undo's update: the undo transaction is rolled
// back, the store keeps what it had, and both histories are emptied.
TEST_F(UndoTest, AnUndoTheStoreRefusesEmptiesBothHistories) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(2));
    myModel.commit();
    myModel.startTransaction();
    tree->setHeight(3);
    myModel.commit();
    myModel.startTransaction();
    Pointer<Tree> last(newTree(9));
    myModel.commit();
    myModel.undo();
    ASSERT_TRUE(myModel.isRedoable());
    std::vector<std::string> before = storeImage(stored());
    listen();
    kovtest::MemoryFailure refused;
    refused.message = "MEMORY DRIVER: the record was changed meanwhile";
    driver().failOn("update", refused);
    kovtest::Raised raised = kovtest::expectThrown([&] { myModel.undo(); }, "COMFAIL");
    EXPECT_EQ(raised.message, "MEMORY DRIVER: the record was changed meanwhile");
    EXPECT_FALSE(myModel.isUndoable());
    EXPECT_FALSE(myModel.isRedoable());
    EXPECT_FALSE(myModel.transactionStarted());
    EXPECT_EQ(tree->getHeight(), 3);
    EXPECT_FALSE(tree->inTransaction());
    EXPECT_EQ(storeImage(stored()), before);
    EXPECT_TRUE(myJournal.lines.empty());
}

// A listener told of the undo's changes commits a transaction of its own,
// which the store refuses, and the installed handler returns from the
// error.  The undo itself went through and stays redoable.
TEST_F(UndoTest, AListenersFailedCommitDoesNotUndoTheUndosHistory) {
    myModel.startTransaction();
    Pointer<Plot> plot(newPlot("north"));
    myModel.commit();
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(2));
    myModel.commit();

    struct Meddler : Listener {
        Model* model = nullptr;
        Plot* plot = nullptr;
        void instanceRemoved(const InstanceEvent&) override {
            model->startTransaction();
            plot->setLabel("meddled");
            model->commit();
        }
    } meddler;
    meddler.model = &myModel;
    meddler.plot = plot;
    myModel.getTreeClass()->addListener(&meddler);
    kovtest::MemoryFailure second;
    second.skip = 1;
    driver().failOn("commit", second);
    {
        kovtest::RaisedLog log(true);
        myModel.undo();
        EXPECT_EQ(log.codes(), std::vector<std::string>({"COMFAIL"}));

    }
    myModel.getTreeClass()->removeListener(&meddler);
    EXPECT_EQ(stored().object(tree->getObjectID()), nullptr);
    EXPECT_EQ(plot->getLabel(), "north");
    EXPECT_TRUE(myModel.isRedoable());
    myModel.redo();
    EXPECT_NE(stored().object(tree->getObjectID()), nullptr);
}

// The garden with a cache of one object: nearly every object entering the
// cache counts towards the next collection.
class TinyGarden : public Model {
public:
    TinyGarden() : Model("GardenModel", 1) {}
    void defineModel() override {
        setVersion(1);
        Class* plants = addClass("Plant", 1, Plant::getInstance);
        plants->setAbstract();
        addClass("Tree", 1, Tree::getInstance)->subclassOf(plants);
        addClass("FruitTree", 2, FruitTree::getInstance)->subclassOf(getClass("Tree"));
        addClass("Gardener", 1, Gardener::getInstance);
        addClass("Plot", 1, Plot::getInstance);
        addClass("Sample", 1, Sample::getInstance);
    }
};

struct TinyCacheCase {
    const char* name;
    // Runs on the committed plot and its trees, in the transaction that
    // is then undone with everything collected.
    std::function<void(Plot*, std::vector<Pointer<Tree>>&)> change;
};

class TinyCacheUndoTest : public UndoTest, public ::testing::WithParamInterface<TinyCacheCase> {};

// Undo re-creates or reads again some sixty objects, so collections run
// while it works.  What it made or read so far must survive them (a freed
// object would be reported by AddressSanitizer); an object nobody holds,
// read just before the undo, shows that collections did run.
TEST_P(TinyCacheUndoTest, CollectionsDuringTheUndoKeepWhatItWorksOn) {
    TinyGarden model;
    open(model);
    model.startTransaction();
    Pointer<Plot> plot(static_cast<Plot*>(model.getClass("Plot")->newInstance()));
    plot->setLabel("north");
    std::vector<Pointer<Tree>> trees;
    for (int i = 0; i < 60; ++i) {
        Tree* tree = static_cast<Tree*>(model.getClass("Tree")->newInstance());
        tree->setSpecies("oak");
        tree->setPlanted(1990 + i);
        tree->setHeight(i);
        tree->setRings(static_cast<unsigned int>(i));
        tree->setPlot(plot);
        trees.emplace_back(tree);
    }
    Pointer<Gardener> loner(static_cast<Gardener*>(model.getClass("Gardener")->newInstance()));
    loner->setName("loner");
    unsigned long lonerID = loner->getObjectID();
    model.commit();
    std::vector<std::string> before = storeImage(stored());

    model.startTransaction();
    GetParam().change(plot, trees);
    model.commit();
    plot = nullptr;
    trees.clear();
    loner = nullptr;
    model.garbageCollect();
    ASSERT_EQ(model.get(lonerID), nullptr);
    ASSERT_NE(model.getInstance(lonerID, model.getClass("Gardener")), nullptr);

    model.undo();
    EXPECT_EQ(model.get(lonerID), nullptr) << "no collection ran during the undo";
    EXPECT_EQ(storeImage(stored()), before);
    std::set<unsigned long> ids = storedIDs(stored());
    GardenModel fresh;
    open(fresh);
    EXPECT_EQ(modelImage(model, stored(), ids), modelImage(fresh, stored(), ids));
    fresh.close();
    model.close();
}

INSTANTIATE_TEST_SUITE_P(
    Table, TinyCacheUndoTest,
    ::testing::Values(
        // Undo re-creates the plot and every tree from the factory.
        TinyCacheCase{"CascadingRemoval",
                      [](Plot* aPlot, std::vector<Pointer<Tree>>&) { aPlot->remove(); }},
        // Undo reads every tree again from the store.
        TinyCacheCase{"ChangedTrees",
                      [](Plot*, std::vector<Pointer<Tree>>& aTrees) {
                          for (Pointer<Tree>& tree : aTrees) tree->setHeight(100);
                      }}),
    [](const ::testing::TestParamInfo<TinyCacheCase>& anInfo) { return anInfo.param.name; });

}  // namespace
