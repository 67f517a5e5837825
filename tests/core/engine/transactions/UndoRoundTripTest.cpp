// Undo and redo round trips of whole transactions, judged by what the store
// holds: after undo it holds exactly what it held before the transaction,
// after redo exactly what the transaction left, and the undoing model's
// objects in memory read the same as a freshly opened model reads them from
// the store.  Each change runs once with its objects kept in the cache and
// once with everything collected before the undo and the redo, so that both
// undo from cached objects and undo that has to read or re-create them
// from the factory are covered.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/core/engine/GardenImage.h"
#include "tests/core/engine/GardenStore.h"

using namespace garden;

namespace {

// What every change starts from, committed: plots north (oak and elm on
// it, tended by Ada, Ada's ward) and south; Bob cares for oak and is Ada's
// apprentice; a sample with a value of every type.
struct Scene {
    Pointer<Plot> north, south;
    Pointer<Tree> oak, elm;
    Pointer<Gardener> ada, bob;
    Pointer<Sample> sample;

    void drop() {
        north = south = nullptr;
        oak = elm = nullptr;
        ada = bob = nullptr;
        sample = nullptr;
    }
};

class UndoRoundTripTest;

struct RoundTrip {
    const char* name;
    // Runs inside the transaction that is then undone and redone.
    std::function<void(UndoRoundTripTest&, Scene&)> change;
};

void PrintTo(const RoundTrip& aCase, std::ostream* anOut) { *anOut << aCase.name; }

class UndoRoundTripTest : public GardenStoreTest,
                          public ::testing::WithParamInterface<std::tuple<RoundTrip, bool>> {
public:
    Sample* newSample(unsigned long aCount, const char* aLabel, double anAmount) {
        Sample* sample = make<Sample>(myModel.getSampleClass());
        fillSample(sample, aCount, aLabel, anAmount);
        return sample;
    }
    static void fillSample(Sample* aSample, unsigned long aCount, const char* aLabel,
                           double anAmount) {
        const unsigned char bytes[] = {1, 2, static_cast<unsigned char>(aCount)};
        aSample->setCount(aCount);
        aSample->setDelta(-static_cast<long>(aCount));
        aSample->setLabel(aLabel);
        aSample->setRank(static_cast<int>(aCount) * 2);
        aSample->setFlags(static_cast<unsigned int>(aCount) | 0x100u);
        aSample->setActive(aCount % 2 == 1);
        aSample->setRatio(static_cast<float>(anAmount) / 4);
        aSample->setAmount(anAmount);
        aSample->setStamp(Timestamp(2001, 3, 5, 14, 7, static_cast<int>(aCount % 60)));
        aSample->setPayload(Blob(bytes, sizeof bytes));
    }

protected:
    void buildScene() {
        myModel.startTransaction();
        myScene.north = newPlot("north");
        myScene.south = newPlot("south");
        myScene.oak = newTree(2);
        myScene.elm = newTree(3);
        myScene.elm->setSpecies("elm");
        myScene.oak->setPlot(myScene.north);
        myScene.elm->setPlot(myScene.north);
        myScene.ada = newGardener("Ada");
        myScene.bob = newGardener("Bob");
        myScene.ada->addPlots(myScene.north);
        myScene.ada->setWard(myScene.north);
        myScene.bob->addPlants(myScene.oak);
        myScene.ada->addApprentices(myScene.bob);
        myScene.sample = newSample(7, "seven", 7.25);
        myModel.commit();
    }

    // The store as text, and whether this model's objects read the same as
    // a fresh model reads them from the store.
    std::vector<std::string> storeNow() { return storeImage(stored()); }
    void expectMemoryMatchesStore(const char* aWhen) {
        std::set<unsigned long> ids = storedIDs(stored());
        GardenModel fresh;
        open(fresh);
        EXPECT_EQ(modelImage(myModel, stored(), ids), modelImage(fresh, stored(), ids)) << aWhen;
        fresh.close();
    }
    // Objects that left the store are removed in memory, if still cached.
    void expectGoneAreRemoved(const std::vector<unsigned long>& anIDs, const char* aWhen) {
        for (unsigned long id : anIDs) {
            if (stored().object(id) != nullptr) continue;
            Instance* cached = myModel.get(id);
            if (cached != nullptr) {
                EXPECT_TRUE(cached->isRemoved()) << aWhen << " #" << id;
            }
        }
    }
    void collectIfAsked() {
        if (!std::get<1>(GetParam())) return;
        myScene.drop();
        myModel.garbageCollect();
    }

    Scene myScene;
};

TEST_P(UndoRoundTripTest, UndoGivesBackTheStoreAsItWasAndRedoAsTheChangeLeftIt) {
    buildScene();
    std::vector<std::string> before = storeNow();
    std::set<unsigned long> beforeIDs = storedIDs(stored());

    myModel.startTransaction();
    std::get<0>(GetParam()).change(*this, myScene);
    myModel.commit();
    std::vector<std::string> after = storeNow();
    std::set<unsigned long> touched = storedIDs(stored());
    touched.insert(beforeIDs.begin(), beforeIDs.end());
    std::vector<unsigned long> all(touched.begin(), touched.end());
    ASSERT_NE(before, after) << "the change changes nothing";

    collectIfAsked();
    myModel.undo();
    EXPECT_EQ(storeNow(), before);
    expectMemoryMatchesStore("after undo");
    expectGoneAreRemoved(all, "after undo");
    EXPECT_FALSE(myModel.transactionStarted());
    ASSERT_TRUE(myModel.isRedoable());

    collectIfAsked();
    myModel.redo();
    EXPECT_EQ(storeNow(), after);
    expectMemoryMatchesStore("after redo");
    expectGoneAreRemoved(all, "after redo");

    // The redo is undone like any transaction.
    collectIfAsked();
    myModel.undo();
    EXPECT_EQ(storeNow(), before);
    expectMemoryMatchesStore("after the second undo");
}

std::string roundTripName(const ::testing::TestParamInfo<std::tuple<RoundTrip, bool>>& anInfo) {
    return std::string(std::get<0>(anInfo.param).name) +
           (std::get<1>(anInfo.param) ? "Collected" : "Cached");
}

INSTANTIATE_TEST_SUITE_P(
    Table, UndoRoundTripTest,
    ::testing::Combine(
        ::testing::Values(
            RoundTrip{"NewObjectsWithLinks",
                      [](UndoRoundTripTest& aTest, Scene& s) {
                          Plot* east = aTest.newPlot("east");
                          Tree* ash = aTest.newTree(1);
                          ash->setSpecies("ash");
                          east->addTrees(ash);
                          s.ada->addPlots(east);
                          s.bob->setWard(east);
                      }},
            RoundTrip{"EveryAttributeChanged",
                      [](UndoRoundTripTest&, Scene& s) {
                          UndoRoundTripTest::fillSample(s.sample, 12, "twelve", -3.5);
                          UndoRoundTripTest::fillSample(s.sample, 13, "thirteen", 99.125);
                          s.oak->setHeight(4.5);
                          s.north->setLabel("far north");
                      }},
            RoundTrip{"CascadingRemoval",
                      [](UndoRoundTripTest&, Scene& s) { s.north->remove(); }},
            RoundTrip{"ChangedThenRemoved",
                      [](UndoRoundTripTest&, Scene& s) {
                          s.elm->setHeight(9);
                          s.elm->setSpecies("beech");
                          s.elm->remove();
                      }},
            RoundTrip{"RemovedWithItsLinks",
                      [](UndoRoundTripTest&, Scene& s) {
                          // Bob cares for oak and is Ada's apprentice.
                          s.oak->setGardener(nullptr);
                          s.ada->removeApprentices(s.bob);
                          s.bob->remove();
                      }},
            RoundTrip{"TreeMovedToAnotherPlot",
                      [](UndoRoundTripTest&, Scene& s) { s.oak->setPlot(s.south); }},
            RoundTrip{"TreeMovedFromThePlotsSide",
                      [](UndoRoundTripTest&, Scene& s) { s.south->addTrees(s.elm); }},
            RoundTrip{"WardTakenOver",
                      [](UndoRoundTripTest&, Scene& s) { s.bob->setWard(s.north); }},
            RoundTrip{"ManyToManyRelinked",
                      [](UndoRoundTripTest&, Scene& s) {
                          s.ada->removePlots(s.north);
                          s.ada->addPlots(s.south);
                          s.bob->addPlots(s.north);
                      }},
            RoundTrip{"UnlinkedEverywhere",
                      [](UndoRoundTripTest&, Scene& s) {
                          s.oak->setPlot(nullptr);
                          s.ada->setWard(nullptr);
                          s.bob->setMentor(nullptr);
                      }}),
        ::testing::Bool()),
    roundTripName);

}  // namespace
