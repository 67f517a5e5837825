// Tests of transactions on a store: what reaches the driver at commit once
// queued actions are merged, the written flag of links, failed commits and
// rollbacks (memory repaired, no events, the history kept straight, the
// transaction ended and its new objects gone from their ids however the
// repair ends), and the events of a committed transaction in queue order.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/engine/GardenStore.h"

using namespace garden;
using kovtest::MemoryFailure;

namespace {

using TransactionTest = GardenStoreTest;

struct MergeCase {
    const char* name;
    // Runs inside a transaction on a committed tree and two plots (the
    // tree stands on the first); answers the calls expected at commit.
    std::function<Calls(TransactionTest&, Tree*, Plot*, Plot*)> run;
};

class MergeTest : public TransactionTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTest, OnlyWhatSurvivesTheMergeReachesTheStore) {
    myModel.startTransaction();
    Tree* tree = newTree();
    Plot* first = newPlot("north");
    Plot* second = newPlot("south");
    tree->setPlot(first);
    myModel.commit();
    Pointer<Instance> hold[] = {tree, first, second};
    myModel.startTransaction();
    Calls expected = GetParam().run(*this, tree, first, second);
    record();
    myModel.commit();
    expected.push_back("commit()");
    EXPECT_EQ(recorded(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MergeTest,
    ::testing::Values(
        MergeCase{"ChangedTwice",
                  [](TransactionTest&, Tree* t, Plot*, Plot*) {
                      t->setHeight(2);
                      t->setHeight(3);
                      return Calls{"update(Tree#" + id(t) + ")"};
                  }},
        MergeCase{"ChangedThenRemoved",
                  [](TransactionTest&, Tree* t, Plot* p, Plot*) {
                      t->setHeight(2);
                      t->remove();
                      // The removal alone, at the end; the unlinking from
                      // the plot is queued before it.
                      return Calls{"removeLink(Planting," + id(t) + ".Plot," + id(p) + ".Trees)",
                                   "remove(Tree#" + id(t) + ")"};
                  }},
        MergeCase{"RemovedTwice",
                  [](TransactionTest&, Tree* t, Plot* p, Plot*) {
                      t->remove();
                      t->remove();
                      return Calls{"removeLink(Planting," + id(t) + ".Plot," + id(p) + ".Trees)",
                                   "remove(Tree#" + id(t) + ")"};
                  }},
        MergeCase{"MovedAndMovedBack",
                  [](TransactionTest&, Tree* t, Plot* p, Plot* q) {
                      t->setPlot(q);
                      t->setPlot(p);
                      // Each move queues the old link's removal and the new
                      // link; moving back cancels both pairs.
                      return Calls{};
                  }},
        MergeCase{"MovedAndCleared",
                  [](TransactionTest&, Tree* t, Plot* p, Plot* q) {
                      t->setPlot(q);
                      t->setPlot(nullptr);
                      // The stored link to the first plot goes too.
                      return Calls{"removeLink(Planting," + id(t) + ".Plot," + id(p) + ".Trees)"};
                  }},
        MergeCase{"MovedFromThePlotsSide",
                  [](TransactionTest&, Tree* t, Plot* p, Plot* q) {
                      q->addTrees(t);
                      return Calls{"removeLink(Planting," + id(t) + ".Plot," + id(p) + ".Trees)",
                                   "addLink(Planting," + id(t) + ".Plot," + id(q) + ".Trees)"};
                  }},
        MergeCase{"LinkedAndUnlinked",
                  [](TransactionTest& aTest, Tree*, Plot* p, Plot* q) {
                      Pointer<Gardener> g(aTest.newGardener("Ada"));
                      g->addPlots(p);
                      g->addPlots(q);
                      p->removeGardeners(g);
                      return Calls{"add(Gardener#" + id(g) + ")",
                                   "addLink(Tending," + id(q) + ".Gardeners," + id(g) + ".Plots)"};
                  }},
        MergeCase{"SetToThePartnerHeld",
                  [](TransactionTest&, Tree* t, Plot* p, Plot*) {
                      t->setPlot(p);
                      return Calls{};
                  }},
        MergeCase{"ManyToManyLinkedTwice",
                  [](TransactionTest& aTest, Tree*, Plot* p, Plot*) {
                      Gardener* g = aTest.newGardener("Ada");
                      g->addPlots(p);
                      g->addPlots(p);
                      std::string link = "addLink(Tending," + id(p) + ".Gardeners," + id(g) +
                                         ".Plots)";
                      return Calls{"add(Gardener#" + id(g) + ")", link, link};
                  }},
        MergeCase{"CreatedAndChanged",
                  [](TransactionTest& aTest, Tree*, Plot*, Plot*) {
                      Tree* fresh = aTest.newTree();
                      fresh->setHeight(5);
                      fresh->setRings(3);
                      return Calls{"add(Tree#" + id(fresh) + ")"};
                  }},
        MergeCase{"ChangedMovedAndChangedAgain",
                  [](TransactionTest&, Tree* t, Plot* p, Plot* q) {
                      t->setHeight(2);
                      t->setPlot(q);
                      t->setRings(9);
                      return Calls{"update(Tree#" + id(t) + ")",
                                   "removeLink(Planting," + id(t) + ".Plot," + id(p) + ".Trees)",
                                   "addLink(Planting," + id(t) + ".Plot," + id(q) + ".Trees)"};
                  }},
        MergeCase{"RemovedThenChanged",
                  [](TransactionTest&, Tree* t, Plot* p, Plot*) {
                      t->remove();
                      t->setHeight(4);
                      return Calls{"removeLink(Planting," + id(t) + ".Plot," + id(p) + ".Trees)",
                                   "remove(Tree#" + id(t) + ")"};
                  }},
        MergeCase{"CreatedAndRemoved",
                  [](TransactionTest& aTest, Tree*, Plot* p, Plot*) {
                      Tree* fresh = aTest.newTree();
                      fresh->setPlot(p);
                      fresh->remove();
                      EXPECT_FALSE(fresh->inTransaction());
                      return Calls{};
                  }}),
    [](const ::testing::TestParamInfo<MergeCase>& anInfo) { return anInfo.param.name; });

TEST_F(TransactionTest, ChangesQueuedOutsideATransactionGoWithTheNextCommit) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree());
    myModel.commit();
    tree->setHeight(7);
    EXPECT_TRUE(tree->inTransaction());
    record();
    myModel.commit();
    EXPECT_EQ(recorded(), Calls({"update(Tree#" + id(tree) + ")", "commit()"}));
    EXPECT_FALSE(tree->inTransaction());
    // An empty queue still commits the driver.
    record();
    myModel.commit();
    EXPECT_EQ(recorded(), Calls({"commit()"}));
}

// An object remembers where the transaction keeps what it queued on it;
// in the next transaction that place may be another object's, and each
// change must still be queued for its own object.
TEST_F(TransactionTest, EachTransactionKeepsItsObjectsApartFromTheLastOnesPlaces) {
    myModel.startTransaction();
    Pointer<Tree> first(newTree(1.0));
    Pointer<Tree> second(newTree(1.0));
    myModel.commit();
    myModel.startTransaction();
    second->setHeight(2.0);
    first->setHeight(2.0);
    record();
    myModel.commit();
    EXPECT_EQ(recorded(), Calls({"update(Tree#" + id(second) + ")", "update(Tree#" + id(first) + ")",
                                 "commit()"}));
    EXPECT_EQ(std::get<double>(*stored().object(first->getObjectID())->find("Height")), 2.0);
    EXPECT_EQ(std::get<double>(*stored().object(second->getObjectID())->find("Height")), 2.0);
}

TEST_F(TransactionTest, LaterChangesOfAQueuedObjectWriteTheLatestValuesAndUndoToTheFirst) {
    myModel.startTransaction();
    Pointer<Tree> fresh(newTree(1.0));
    fresh->setHeight(2.0);
    fresh->setHeight(3.0);
    EXPECT_TRUE(fresh->inTransaction());
    myModel.commit();
    EXPECT_FALSE(fresh->inTransaction());
    EXPECT_EQ(std::get<double>(*stored().object(fresh->getObjectID())->find("Height")), 3.0);

    myModel.startTransaction();
    fresh->setHeight(4.0);
    fresh->setRings(7);
    fresh->setHeight(5.0);
    EXPECT_TRUE(fresh->inTransaction());
    myModel.commit();
    const kovtest::MemoryObject& written = *stored().object(fresh->getObjectID());
    EXPECT_EQ(std::get<double>(*written.find("Height")), 5.0);
    EXPECT_EQ(std::get<unsigned int>(*written.find("Rings")), 7u);
    // One update, one version step.
    EXPECT_EQ(fresh->getVersion(), 1u);

    // Undo brings back the values from before the transaction's first
    // change, not from between its changes.
    myModel.undo();
    const kovtest::MemoryObject& undone = *stored().object(fresh->getObjectID());
    EXPECT_EQ(std::get<double>(*undone.find("Height")), 3.0);
    EXPECT_EQ(std::get<unsigned int>(*undone.find("Rings")), 0u);
}

TEST_F(TransactionTest, ALinkHeldInARecordWrittenAnywayStepsNoVersion) {
    myModel.startTransaction();
    Pointer<Plot> plot(newPlot("north"));
    Pointer<Tree> fresh(newTree());
    fresh->setPlot(plot);
    myModel.commit();
    EXPECT_EQ(fresh->getVersion(), 0u);
    // A changed and linked tree steps once, for its own update.
    myModel.startTransaction();
    fresh->setHeight(4);
    fresh->setPlot(nullptr);
    myModel.commit();
    EXPECT_EQ(fresh->getVersion(), 1u);
    // A link alone steps the version of the record holding it.
    myModel.startTransaction();
    fresh->setPlot(plot);
    myModel.commit();
    EXPECT_EQ(fresh->getVersion(), 2u);
    EXPECT_EQ(std::get<unsigned long>(*stored().object(fresh->getObjectID())->find("KovVersion")),
              2u);
}

TEST_F(TransactionTest, EventsArriveAfterTheCommitInQueueOrder) {
    listen();
    myModel.startTransaction();
    Plot* plot = newPlot("north");
    Tree* tree = newTree();
    tree->setPlot(plot);
    EXPECT_TRUE(myJournal.lines.empty());
    myModel.commit();
    EXPECT_EQ(myJournal.lines,
              Calls({"added Plot#" + id(plot), "added Tree#" + id(tree),
                     "linked Planting " + id(tree) + "-" + id(plot)}));
    EXPECT_FALSE(tree->inTransaction() || plot->inTransaction());
}

TEST_F(TransactionTest, AFailedCommitRevertsMemoryQuietlyAndRaisesTheDriversText) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    Pointer<Plot> south(newPlot("south"));
    Pointer<Tree> tree(newTree(1));
    tree->setPlot(north);
    myModel.commit();
    listen();

    myModel.startTransaction();
    tree->setHeight(9);
    tree->setPlot(south);
    Pointer<Tree> sapling(newTree());
    sapling->setPlot(south);
    MemoryFailure refused;
    refused.skip = 1;
    refused.message = "MEMORY DRIVER: no more links today";
    driver().failOn("addLink", refused);
    record();
    kovtest::Raised raised = kovtest::expectThrown([&] { myModel.commit(); }, "COMFAIL");
    // The text of the refusal, not what the rollback's reading left.
    EXPECT_EQ(raised.message, "MEMORY DRIVER: no more links today");
    EXPECT_EQ(raised.context, "Model::commit");
    EXPECT_FALSE(myModel.transactionStarted());
    EXPECT_TRUE(myJournal.lines.empty());
    // The new tree is gone; the committed one has its stored values and
    // partner back; nobody asked the store about the new one.
    EXPECT_TRUE(sapling->isRemoved());
    EXPECT_EQ(tree->getHeight(), 1);
    EXPECT_EQ(tree->getPlot(), north);
    EXPECT_EQ(partnersOf(*manyMember(south, "Planting", "Trees")), std::vector<Instance*>());
    for (const std::string& call : recorded()) {
        EXPECT_NE(call, "refresh(Tree#" + id(sapling) + ")");
    }
    EXPECT_FALSE(tree->inTransaction() || sapling->inTransaction());
}

// A failed commit has stepped the versions of the objects it wrote; its
// rollback takes the steps back before it reads those objects again, so
// that one the store cannot give back keeps the version it was read at.
// Left stepped, that version could be the one another model committed
// meanwhile, and the object's next commit would write over that model's
// change.  It is refused as stale instead.
TEST_F(TransactionTest, AnObjectTheRollbackCannotReadAgainKeepsTheVersionItWasReadAt) {
    struct Case {
        const char* label;
        std::function<void(Tree*, Plot*)> write;
    };
    const std::vector<Case> cases = {
        {"a change", [](Tree* aTree, Plot*) { aTree->setHeight(3); }},
        {"a link kept in its record", [](Tree* aTree, Plot* aPlot) { aTree->setPlot(aPlot); }},
        {"a removal", [](Tree* aTree, Plot*) { aTree->remove(); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        myModel.startTransaction();
        Pointer<Tree> tree(newTree(1));
        Pointer<Plot> plot(newPlot("north"));
        myModel.commit();
        const unsigned long version = tree->getVersion();
        elsewhere([&](GardenModel& anOther) {
            reread<Tree>(anOther, anOther.getTreeClass(), tree->getObjectID())->setHeight(8);
        });

        myModel.startTransaction();
        each.write(tree, plot);
        driver().failOn("refresh", MemoryFailure());
        kovtest::expectThrown([&] { myModel.commit(); }, "COMFAIL");
        EXPECT_EQ(tree->getVersion(), version);
        EXPECT_FALSE(tree->isRemoved());

        myModel.startTransaction();
        tree->setRings(7);
        kovtest::expectThrown([&] { myModel.commit(); }, "COMFAIL");
        const kovtest::MemoryObject* stored = this->stored().object(tree->getObjectID());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(std::get<double>(*stored->find("Height")), 8.0);
        EXPECT_EQ(std::get<unsigned int>(*stored->find("Rings")), 0u);
    }
}

// A new object whose insert was rolled back (by a failed commit or by the
// application) stands for nothing stored, and gives up its id: a store
// whose next id went back below its ids may have handed it a stored
// object's, which every lookup must find instead.  A change of it queues
// nothing, and it can be neither added again nor linked.  It stays, removed,
// for as long as a pointer holds it, and goes with a collection after that.
TEST_F(TransactionTest, ANewObjectWhoseInsertWasRolledBackHasNoIDAndNothingToWrite) {
    myModel.startTransaction();
    Pointer<Plot> plot(newPlot("north"));
    myModel.commit();
    for (const bool byFailedCommit : {true, false}) {
        SCOPED_TRACE(byFailedCommit ? "a failed commit" : "a rollback");
        myModel.startTransaction();
        Pointer<Tree> tree(newTree(2));
        tree->setPlot(plot);
        const unsigned long id = tree->getObjectID();
        if (byFailedCommit) {
            driver().failOn("add", MemoryFailure());
            kovtest::expectThrown([&] { myModel.commit(); }, "COMFAIL");
        } else {
            myModel.rollback();
        }
        EXPECT_EQ(tree->getObjectID(), 0u);
        EXPECT_TRUE(tree->isRemoved());
        EXPECT_EQ(myModel.get(id), nullptr);
        EXPECT_EQ(myModel.getInstance(id, myModel.getTreeClass()), nullptr);
        EXPECT_EQ(partnersOf(*manyMember(plot, "Planting", "Trees")), std::vector<Instance*>());

        record();
        myModel.startTransaction();
        tree->setHeight(5);
        kovtest::expectThrown([&] { tree->add(); }, "ADDERR");
        kovtest::expectThrown([&] { tree->setPlot(plot); }, "LINKERR");
        kovtest::expectThrown([&] { plot->addTrees(tree); }, "LINKERR");
        myModel.commit();
        EXPECT_EQ(recorded(), Calls{"commit()"});
        EXPECT_EQ(partnersOf(*manyMember(plot, "Planting", "Trees")), std::vector<Instance*>());
        myModel.garbageCollect();
        EXPECT_EQ(tree->getHeight(), 5);
        tree = nullptr;
        myModel.garbageCollect();
    }
}

// A one-to-one link is kept in both records (the database stores write
// the partner's column too): the engine steps both versions before the
// driver writes, the store steps its own, and a failed commit takes both
// steps back.  An unlink from a partner that the same commit removes steps
// only the first record: the partner's goes later in the commit, stepped
// by its removal.
TEST_F(TransactionTest, AOneToOneLinkStepsBothRecordsAndAFailedOneNeither) {
    myModel.startTransaction();
    Pointer<Gardener> ada(newGardener("Ada"));
    Pointer<Plot> plot(newPlot("north"));
    myModel.commit();
    auto storedVersion = [&](Instance* anObject) {
        return stored().object(anObject->getObjectID())->version();
    };

    myModel.startTransaction();
    ada->setWard(plot);
    myModel.commit();
    EXPECT_EQ(ada->getVersion(), 1u);
    EXPECT_EQ(plot->getVersion(), 1u);
    EXPECT_EQ(storedVersion(ada), 1u);
    EXPECT_EQ(storedVersion(plot), 1u);

    myModel.startTransaction();
    ada->setWard(nullptr);
    driver().failOn("commit", MemoryFailure());
    kovtest::expectThrown([&] { myModel.commit(); }, "COMFAIL");
    EXPECT_EQ(ada->getVersion(), 1u);
    EXPECT_EQ(plot->getVersion(), 1u);

    myModel.startTransaction();
    ada->setWard(nullptr);
    plot->remove();
    myModel.commit();
    EXPECT_EQ(ada->getVersion(), 2u);
    EXPECT_EQ(plot->getVersion(), 2u);
    EXPECT_EQ(storedVersion(ada), 2u);
    EXPECT_EQ(stored().object(plot->getObjectID()), nullptr);
}

TEST_F(TransactionTest, ARollbackOnlyDropsItsOwnUndoGroup) {
    EXPECT_FALSE(myModel.isUndoable());
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(1));
    myModel.commit();
    ASSERT_TRUE(myModel.isUndoable());

    // A rollback without a transaction of its own keeps the committed one.
    myModel.rollback();
    EXPECT_TRUE(myModel.isUndoable());
    // So does a refused lock outside a transaction.
    driver().failOn("lock", MemoryFailure());
    kovtest::expectThrown([&] { tree->lock(); }, "LOCKFAIL");
    EXPECT_TRUE(myModel.isUndoable());

    // A transaction's own rollback drops its group and reverts memory.
    myModel.startTransaction();
    tree->setHeight(5);
    myModel.rollback();
    EXPECT_EQ(tree->getHeight(), 1);
    myModel.undo();
    EXPECT_TRUE(tree->isRemoved());
    EXPECT_FALSE(myModel.isUndoable());
}

TEST_F(TransactionTest, ALockRefusedInsideATransactionRollsItBack) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(1));
    myModel.commit();
    myModel.startTransaction();
    tree->setHeight(3);
    driver().failOn("lock", MemoryFailure());
    kovtest::Raised raised = kovtest::expectThrown([&] { tree->lock(); }, "LOCKFAIL");
    EXPECT_EQ(raised.context, "Instance::lock");
    EXPECT_FALSE(myModel.transactionStarted());
    EXPECT_EQ(tree->getHeight(), 1);
}

// A rollback whose repair throws (a driver's read failing with an
// exception) still ends the transaction, and the new objects have left
// their ids before anything is read again: no lookup finds one of them in
// place of a stored object.  The model goes on working.
TEST_F(TransactionTest, ARollbackWhoseRepairThrowsStillEndsTheTransactionWithoutItsNewObjects) {
    const std::vector<std::pair<const char*, bool>> endings = {{"a failed commit", true},
                                                               {"a rollback", false}};
    for (const auto& [what, byFailedCommit] : endings) {
        SCOPED_TRACE(what);
        myModel.startTransaction();
        Pointer<Tree> tree(newTree(1));
        myModel.commit();
        myModel.startTransaction();
        tree->setHeight(3);
        Pointer<Tree> sapling(newTree(2));
        const unsigned long saplingID = sapling->getObjectID();
        if (byFailedCommit) driver().failOn("commit", MemoryFailure());
        driver().failOn("refresh", MemoryFailure{.mode = MemoryFailure::ThrowStd});
        EXPECT_THROW(byFailedCommit ? myModel.commit() : myModel.rollback(), std::runtime_error);
        EXPECT_FALSE(myModel.transactionStarted());
        EXPECT_EQ(sapling->getObjectID(), 0u);
        EXPECT_TRUE(sapling->isRemoved());
        EXPECT_EQ(myModel.get(saplingID), nullptr);

        myModel.startTransaction();
        tree->setHeight(4);
        myModel.commit();
        const kovtest::MemoryObject* stored = this->stored().object(tree->getObjectID());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(std::get<double>(*stored->find("Height")), 4.0);
    }
}

// A many-member another read made stale keeps its partners, the link to a
// new object among them; a rollback takes that link back: no member lists
// an object without an id.
TEST_F(TransactionTest, ARollbackTakesALinkToANewObjectBackFromAStaleMember) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    Pointer<Tree> oak(newTree());
    oak->setPlot(north);
    myModel.commit();
    const AssociatedList<Tree>& trees = north->getTrees();
    north->refresh();
    myModel.startTransaction();
    Pointer<Tree> sapling(newTree());
    north->addTrees(sapling);
    driver().failOn("commit", MemoryFailure());
    kovtest::expectThrown([&] { myModel.commit(); }, "COMFAIL");
    std::vector<Instance*> held;
    PtrListIterator<Tree> each(trees);
    while (each.next()) held.push_back(each.value());
    EXPECT_EQ(held, std::vector<Instance*>({oak}));
}

// A store whose next id went back hands a new plot the id of a stored one,
// and a tree that names that id fetches the new plot from the cache.  The
// commit is refused; after the rollback the tree's member no longer holds
// the new plot (which gave its id up) but loads the stored one, and a link
// taken back from it names the stored plot.
TEST_F(TransactionTest, AMemberThatFetchedARefusedNewObjectLoadsTheStoredOneAfterTheRollback) {
    unsigned long northID = 0;
    unsigned long oakID = 0;
    elsewhere([&](GardenModel& anOther) {
        Plot* north = make<Plot>(anOther.getPlotClass());
        north->setLabel("north");
        Tree* oak = make<Tree>(anOther.getTreeClass());
        oak->setPlot(north);
        northID = north->getObjectID();
        oakID = oak->getObjectID();
    });
    Pointer<Tree> oak(reread<Tree>(myModel, myModel.getTreeClass(), oakID));
    ASSERT_NE(oak, nullptr);
    ASSERT_EQ(myModel.get(northID), nullptr);
    driver().databases["garden"].nextObjectID = northID;
    myModel.startTransaction();
    Pointer<Plot> fresh(newPlot("fresh"));
    ASSERT_EQ(fresh->getObjectID(), northID);
    ASSERT_EQ(oak->getPlot(), fresh);
    // Refused at the insert by a store that checks its ids, at the commit
    // by one that does not.
    driver().failOn("commit", MemoryFailure());
    kovtest::expectThrown([&] { myModel.commit(); }, "COMFAIL");
    driver().failures.clear();
    EXPECT_EQ(fresh->getObjectID(), 0u);
    Plot* stored = oak->getPlot();
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, fresh);
    EXPECT_EQ(stored->getObjectID(), northID);
    EXPECT_EQ(std::string(stored->getLabel()), "north");

    record();
    myModel.startTransaction();
    oak->setPlot(nullptr);
    myModel.commit();
    EXPECT_EQ(driver().callsStartingWith({"removeLink"}),
              Calls({"removeLink(Planting," + id(oak) + ".Plot," + std::to_string(northID) +
                     ".Trees)"}));
}

TEST_F(TransactionTest, RefreshTurnsWhatAnotherModelDidIntoEvents) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(1));
    Pointer<Tree> doomed(newTree(2));
    myModel.commit();
    listen();
    elsewhere([&](GardenModel& anOther) {
        reread<Tree>(anOther, anOther.getTreeClass(), tree->getObjectID())->setHeight(8);
        reread<Tree>(anOther, anOther.getTreeClass(), doomed->getObjectID())->remove();
    });
    tree->refresh();
    doomed->refresh();
    EXPECT_EQ(tree->getHeight(), 8);
    EXPECT_EQ(myJournal.lines,
              Calls({"changed Tree#" + id(tree), "removed Tree#" + id(doomed)}));
    EXPECT_FALSE(tree->isRemoved());
    EXPECT_TRUE(doomed->isRemoved());
    // Unchanged: nothing to tell.
    tree->refresh();
    EXPECT_EQ(myJournal.lines.size(), 2u);
}

// An object whose insert the running transaction queues is not stored
// yet: a refresh has nothing to read, and the store's "gone" would have
// marked it removed while the commit still inserted it, with links to
// objects the same commit removed.
TEST_F(TransactionTest, ARefreshOfAnObjectTheTransactionAddsReadsNothing) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    myModel.commit();
    myModel.startTransaction();
    Pointer<Gardener> ann(newGardener("ann"));
    north->setWarden(ann);
    record();
    ann->refresh();
    EXPECT_TRUE(driver().callsStartingWith({"refresh"}).empty());
    EXPECT_FALSE(ann->isRemoved());
    EXPECT_EQ(ann->getWard(), north);
    north->remove();
    EXPECT_EQ(ann->getWard(), nullptr);
    myModel.commit();
    ASSERT_NE(stored().object(ann->getObjectID()), nullptr);
    EXPECT_EQ(stored().partners("Stewardship", ann->getObjectID(), "Ward"),
              std::vector<unsigned long>{});
}

TEST_F(TransactionTest, ARefreshTheDriverCannotDoIsAnErrorNotARemoval) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree(1));
    myModel.commit();
    listen();
    // Any status but "changed" (1) and "gone" (2) is a failure: the object
    // may still be stored.
    for (int status : {0, 3, -1}) {
        SCOPED_TRACE(status);
        driver().failOn("refresh", MemoryFailure{.message = "MEMORY DRIVER: disk gone", .status = status});
        kovtest::Raised raised = kovtest::expectThrown([&] { tree->refresh(); }, "REFRFAIL");
        EXPECT_EQ(raised.context, "Instance::refresh");
        EXPECT_EQ(raised.message, "MEMORY DRIVER: disk gone");
        EXPECT_FALSE(tree->isRemoved());
    }
    EXPECT_TRUE(myJournal.lines.empty());
}

TEST_F(TransactionTest, LookupsFindCachedAndStoredObjectsOnly) {
    myModel.startTransaction();
    Tree* tree = newTree(3);
    unsigned long treeID = tree->getObjectID();
    myModel.commit();
    // Cached: found through its class and its ancestors, never through an
    // unrelated class (callers cast the answer to the class they asked for).
    EXPECT_EQ(myModel.getInstance(treeID, myModel.getTreeClass()), tree);
    EXPECT_EQ(myModel.getInstance(treeID, myModel.getPlantClass()), tree);
    EXPECT_EQ(myModel.getInstance(treeID, myModel.getPlotClass()), nullptr);
    EXPECT_EQ(myModel.getInstance(999, myModel.getTreeClass()), nullptr);
    myModel.garbageCollect();
    EXPECT_EQ(myModel.get(treeID), nullptr);
    // Read again from the store, through the abstract root.
    Instance* again = myModel.getInstance(treeID, myModel.getPlantClass());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getClass(), myModel.getTreeClass());
    EXPECT_EQ(static_cast<Tree*>(again)->getHeight(), 3);
    EXPECT_EQ(myModel.get(treeID), again);
}

}  // namespace
