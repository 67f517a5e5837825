// Tests of what an object read from the store does with its links, beyond
// what the conformance suite shows on every store: a transaction's own
// links survive a selection that meets their objects, a stale many-member
// stays safe to walk until it is asked for again and reads none of the
// partners it held over when it is (nor loses a change made to one of
// them meanwhile, nor its partners when that read fails), an object that
// is its own partner reads its partners again like any other, a read marks
// the ends of the cached partners it shows to have moved and reads none
// of them over, a selection makes a member stale only where the store
// shows its links moved, the repair after a refused commit marks the
// ends its reads show to have moved, and undo and redo of a link keep
// stale members in step.
#include <db/Listener.h>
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

class StoredLinksTest : public GardenStoreTest {
protected:
    struct TwoTrees {
        Pointer<Plot> north;
        Pointer<Plot> south;
        Pointer<Tree> oak;
        Pointer<Tree> elm;
    };
    // North with oak and elm, and south, committed and read here, north's
    // trees fetched; then another program moves elm to south.
    TwoTrees elmMovedAway() {
        myModel.startTransaction();
        TwoTrees trees{newPlot("north"), newPlot("south"), newTree(), newTree()};
        trees.oak->setPlot(trees.north);
        trees.elm->setPlot(trees.north);
        myModel.commit();
        const unsigned long elmID = trees.elm->getObjectID();
        const unsigned long southID = trees.south->getObjectID();
        elsewhere([&](GardenModel& anOther) {
            reread<Tree>(anOther, anOther.getTreeClass(), elmID)
                ->setPlot(reread<Plot>(anOther, anOther.getPlotClass(), southID));
        });
        return trees;
    }
    // The selections of trees the driver was asked for since record().
    Calls treeFetches() {
        return driver().callsStartingWith({"fetch(Tree", "fetch(FruitTree"});
    }
    Gardener* gardenerNamed(const char* aName) {
        Selection gardeners(myModel.getGardenerClass());
        gardeners.where(gardeners["Name"] == aName);
        return gardeners.next() ? static_cast<Gardener*>(gardeners.value()) : nullptr;
    }
};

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
    auto [north, south, oak, elm] = elmMovedAway();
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

// A read that shows a link moved marks the end of the cached partner: the
// partner is not read over (its values and version stay as this program
// read them, its listeners hear nothing), and its end asks the store when
// it is next asked for.  By a refresh and by a selection alike.
TEST_F(StoredLinksTest, AReadMarksThePartnersEndAndReadsNoPartnerOver) {
    const std::vector<std::pair<const char*, std::function<void(Plot*)>>> reads = {
        {"a refresh", [](Plot* aPlot) { aPlot->refresh(); }},
        {"a selection", [this](Plot*) { all(myModel.getPlotClass()); }},
    };
    for (const auto& [what, read] : reads) {
        SCOPED_TRACE(what);
        myModel.startTransaction();
        Pointer<Plot> north(newPlot("north"));
        Pointer<Plot> south(newPlot("south"));
        Pointer<Gardener> ann(newGardener("ann"));
        north->setWarden(ann);
        myModel.commit();
        const unsigned long annRead = ann->getVersion();
        elsewhere([&](GardenModel& anOther) {
            Gardener* theirs = reread<Gardener>(anOther, anOther.getGardenerClass(), ann->getObjectID());
            theirs->setName("ann, moved");
            reread<Plot>(anOther, anOther.getPlotClass(), south->getObjectID())->setWarden(theirs);
        });
        listen();
        record();
        read(south);
        EXPECT_EQ(south->getWarden(), ann);
        for (const std::string& call : recorded()) {
            EXPECT_NE(call, "refresh(Gardener#" + id(ann) + ")");
        }
        for (const std::string& line : myJournal.lines) {
            EXPECT_EQ(line.find("Gardener#"), std::string::npos) << line;
        }
        EXPECT_EQ(std::string(ann->getName()), "ann");
        EXPECT_EQ(ann->getVersion(), annRead);
        // Asked for, the end asks the store, still without reading Ann.
        EXPECT_EQ(ann->getWard(), south);
        EXPECT_EQ(std::string(ann->getName()), "ann");
        EXPECT_EQ(ann->getVersion(), annRead);
        for (Class* listened : myListened) listened->removeListener(&myJournal);
        myListened.clear();
        myJournal.lines.clear();
    }
}

// While a stale member asks the store again for its partners, the read of
// a partner it gains tells a listener, which changes a partner the member
// holds.  The change stays queued, the held partner is left as the program
// changed it by every selection until the commit, and the commit stores
// it.
TEST_F(StoredLinksTest, AChangeOfAHeldPartnerMadeWhileTheMemberIsReadAgainIsStored) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    Pointer<Plot> south(newPlot("south"));
    Pointer<Tree> oak(newTree(2.0));
    oak->setPlot(north);
    Pointer<Tree> maple(newTree(1.0));
    maple->setPlot(south);
    myModel.commit();
    ASSERT_EQ(partnersHeld(north->getTrees()), Objects({oak}));
    elsewhere([&](GardenModel& anOther) {
        Tree* theirs = reread<Tree>(anOther, anOther.getTreeClass(), maple->getObjectID());
        theirs->setHeight(4.0);
        theirs->setPlot(reread<Plot>(anOther, anOther.getPlotClass(), north->getObjectID()));
    });
    struct GrowOak : Listener {
        Tree* maple;
        Tree* oak;
        void instanceChanged(const InstanceEvent& anEvent) override {
            if (anEvent.getInstance() == maple) oak->setHeight(5.0);
        }
    } grow;
    grow.maple = maple;
    grow.oak = oak;
    north->refresh();
    myModel.getTreeClass()->addListener(&grow);
    EXPECT_EQ(partnersHeld(north->getTrees()), Objects({oak, maple}));
    myModel.getTreeClass()->removeListener(&grow);
    EXPECT_EQ(maple->getHeight(), 4.0);
    EXPECT_EQ(oak->getHeight(), 5.0);
    all(myModel.getTreeClass());
    EXPECT_EQ(oak->getHeight(), 5.0);
    myModel.startTransaction();
    myModel.commit();
    const kovtest::MemoryObject* stored = this->stored().object(oak->getObjectID());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::get<double>(*stored->find("Height")), 5.0);
}

// A stale member whose read of its partners fails (an installed handler
// returns from the driver's error) is left as it was, partners and all,
// and stale: asked again, it reads them.
TEST_F(StoredLinksTest, AReadOfAStaleMemberThatFailsLeavesItStaleAndWhole) {
    auto [north, south, oak, elm] = elmMovedAway();
    north->refresh();
    {
        kovtest::RaisedLog log(true);
        driver().failOn("next", kovtest::MemoryFailure{.mode = kovtest::MemoryFailure::RaiseError});
        EXPECT_EQ(partnersHeld(north->getTrees()), Objects({oak, elm}));
        EXPECT_EQ(log.codes(), std::vector<std::string>{"MEMFAIL"});
    }
    EXPECT_EQ(partnersHeld(north->getTrees()), Objects({oak}));
}

// A selection that meets a plot whose trees the store holds as the member
// does leaves the member as it is: three rounds of "all plots, then one
// plot's trees" ask the store for the trees once.  Once another program
// plants a tree there, the next round asks again and finds it.
TEST_F(StoredLinksTest, ASelectionMakesAMemberStaleOnlyWhereTheStoreShowsItsLinksMoved) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    Pointer<Tree> oak(newTree());
    oak->setPlot(north);
    myModel.commit();
    ASSERT_EQ(partnersHeld(north->getTrees()), Objects({oak}));
    record();
    for (int round = 0; round < 3; ++round) {
        all(myModel.getPlotClass());
        EXPECT_EQ(partnersHeld(north->getTrees()), Objects({oak}));
    }
    EXPECT_EQ(treeFetches(), Calls());
    unsigned long birchID = 0;
    elsewhere([&](GardenModel& anOther) {
        Tree* birch = make<Tree>(anOther.getTreeClass());
        birch->setPlot(reread<Plot>(anOther, anOther.getPlotClass(), north->getObjectID()));
        birchID = birch->getObjectID();
    });
    all(myModel.getPlotClass());
    const Objects trees = partnersHeld(north->getTrees());
    EXPECT_EQ(trees, Objects({oak, myModel.get(birchID)}));
    EXPECT_EQ(treeFetches().size(), 2u) << "the trees and the fruit trees";
}

// An object a selection makes names a cached partner whose end names
// nothing (or another): that end asks the store when next asked for.
TEST_F(StoredLinksTest, AnObjectASelectionMakesMarksTheEndOfItsCachedPartner) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    myModel.commit();
    ASSERT_EQ(north->getWarden(), nullptr);
    elsewhere([&](GardenModel& anOther) {
        Gardener* bob = make<Gardener>(anOther.getGardenerClass());
        bob->setName("bob");
        reread<Plot>(anOther, anOther.getPlotClass(), north->getObjectID())->setWarden(bob);
    });
    Pointer<Gardener> bob(gardenerNamed("bob"));
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(north->getWarden(), bob);
}

// A refused commit is rolled back, and the objects it changed are read
// again: where a read shows a link moved (another program gave the plot
// Ann kept to Bob, whom this program was giving a new plot), the cached
// partners' ends are marked, so that memory holds what the store holds.
TEST_F(StoredLinksTest, TheRepairOfARefusedCommitMarksTheEndsItsReadsShowMoved) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    Pointer<Gardener> ann(newGardener("ann"));
    Pointer<Gardener> bob(newGardener("bob"));
    north->setWarden(ann);
    myModel.commit();
    ASSERT_EQ(ann->getWard(), north);
    ASSERT_EQ(bob->getWard(), nullptr);
    elsewhere([&](GardenModel& anOther) {
        reread<Plot>(anOther, anOther.getPlotClass(), north->getObjectID())
            ->setWarden(reread<Gardener>(anOther, anOther.getGardenerClass(), bob->getObjectID()));
    });
    myModel.startTransaction();
    newPlot("spare")->setWarden(bob);
    driver().failOn("commit", kovtest::MemoryFailure());
    kovtest::expectThrown([&] { myModel.commit(); }, "COMFAIL");
    EXPECT_EQ(bob->getWard(), north);
    EXPECT_EQ(north->getWarden(), bob);
    EXPECT_EQ(ann->getWard(), nullptr);
}

// The link a partner's end names is taken back when the partner gets
// another holder, whatever the former holder's end says in memory: the
// store checks the removal against what it holds (this store refuses it
// as written through a plot this program did not read again; after what
// the refusal advises, the change goes through).  Here Ann names the plot
// another program gave her, while the plot, read before, names nobody.
TEST_F(StoredLinksTest, TheLinkAPartnerNamesIsTakenBackWhateverTheFormerHoldersEndSays) {
    myModel.startTransaction();
    Pointer<Plot> north(newPlot("north"));
    Pointer<Plot> south(newPlot("south"));
    myModel.commit();
    ASSERT_EQ(north->getWarden(), nullptr);
    elsewhere([&](GardenModel& anOther) { make<Gardener>(anOther.getGardenerClass())->setName("ann"); });
    Pointer<Gardener> ann(gardenerNamed("ann"));
    ASSERT_NE(ann, nullptr);
    elsewhere([&](GardenModel& anOther) {
        reread<Plot>(anOther, anOther.getPlotClass(), north->getObjectID())
            ->setWarden(reread<Gardener>(anOther, anOther.getGardenerClass(), ann->getObjectID()));
    });
    // Ann's end was never asked for: reading her again tells nothing of
    // where it pointed before, so the plot's end is not marked.
    all(myModel.getGardenerClass());
    record();
    myModel.startTransaction();
    south->setWarden(ann);
    try {
        myModel.commit();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.getCode(), "COMFAIL");
        for (Instance* object : {(Instance*)north, (Instance*)south, (Instance*)ann}) {
            object->refresh();
        }
        myModel.startTransaction();
        south->setWarden(ann);
        myModel.commit();
    }
    const Calls links = driver().callsStartingWith({"removeLink", "addLink"});
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links.front(),
              "removeLink(Stewardship," + id(north) + ".Warden," + id(ann) + ".Ward)");
    EXPECT_EQ(ann->getWard(), south);
    EXPECT_EQ(north->getWarden(), nullptr);
    EXPECT_EQ(stored().partners("Stewardship", ann->getObjectID(), "Ward"),
              std::vector<unsigned long>{south->getObjectID()});
    EXPECT_EQ(stored().partners("Stewardship", north->getObjectID(), "Warden"),
              std::vector<unsigned long>{});
}

// Undo and redo of a link whose members went stale meanwhile: the link is
// taken back and brought back at both ends and in the store, and the
// stale member, asked for again, holds the stored partners, among them the
// one another program moved in, never the one it moved out.
TEST_F(StoredLinksTest, UndoAndRedoOfALinkKeepStaleMembersInStepWithTheStore) {
    auto [north, south, oak, elm] = elmMovedAway();
    myModel.startTransaction();
    Pointer<Tree> ash(newTree());
    myModel.commit();
    myModel.startTransaction();
    ash->setPlot(north);
    myModel.commit();
    all(myModel.getPlotClass());

    myModel.undo();
    EXPECT_EQ(ash->getPlot(), nullptr);
    EXPECT_EQ(partnersHeld(north->getTrees()), Objects({oak}));
    EXPECT_EQ(stored().partners("Planting", ash->getObjectID(), "Plot"),
              std::vector<unsigned long>{});

    all(myModel.getPlotClass());
    myModel.redo();
    EXPECT_EQ(ash->getPlot(), north);
    Objects held = partnersHeld(north->getTrees());
    std::sort(held.begin(), held.end());
    Objects wanted{oak, ash};
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(held, wanted);
    EXPECT_EQ(elm->getPlot(), south);
    EXPECT_EQ(stored().partners("Planting", ash->getObjectID(), "Plot"),
              std::vector<unsigned long>{north->getObjectID()});
}

}  // namespace
