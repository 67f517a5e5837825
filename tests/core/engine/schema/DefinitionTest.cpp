// Tests of what opening a model checks and settles in its declarations,
// and of links whose queueing only a store shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/engine/GardenStore.h"

using namespace garden;

namespace {

// The garden with its subclasses declared before their superclasses.
class SubclassesFirst : public Model {
public:
    SubclassesFirst() : Model("SubclassesFirst") {}
    void defineModel() override {
        Class* fruitTree = addClass("FruitTree", 2, FruitTree::getInstance);
        Class* tree = addClass("Tree", 1, Tree::getInstance);
        addClass("Gardener", 1, Gardener::getInstance);
        Class* plant = addClass("Plant", 1, Plant::getInstance);
        plant->setAbstract();
        addClass("Plot", 1, Plot::getInstance);
        tree->subclassOf(plant);
        fruitTree->subclassOf(tree);
    }
};

// Plots without the trees and gardeners their members name.
class PlotsAlone : public Model {
public:
    PlotsAlone() : Model("PlotsAlone") {}
    void defineModel() override { addClass("Plot", 1, Plot::getInstance); }
};

using DefinitionTest = GardenStoreTest;

TEST_F(DefinitionTest, OpeningSettlesEveryEndOnItsMostGeneralClass) {
    SubclassesFirst model;
    model.defineModel();
    // As declared, the first reporters hold the ends.
    EXPECT_EQ(model.getAssociation("Care")->getClassFor("Gardener"), model.getClass("FruitTree"));
    model.close();
    SubclassesFirst opened;
    open(opened);
    EXPECT_EQ(opened.getAssociation("Care")->getClassFor("Gardener"), opened.getClass("Plant"));
    EXPECT_EQ(opened.getAssociation("Planting")->getClassFor("Plot"), opened.getClass("Tree"));
    EXPECT_EQ(opened.getAssociation("Care")->getClassFor("Plants"), opened.getClass("Gardener"));
    EXPECT_EQ(opened.getAssociation("Planting")->getConsistencyRule(), Association::Cascading);
    // A plant of any kind can now be cared for.
    opened.startTransaction();
    Pointer<Gardener> ada(static_cast<Gardener*>(opened.getClass("Gardener")->newInstance()));
    Pointer<Tree> tree(static_cast<Tree*>(opened.getClass("Tree")->newInstance()));
    ada->addPlants(tree);
    opened.commit();
    EXPECT_EQ(tree->getGardener(), ada);
    opened.close();
}

TEST_F(DefinitionTest, AnAssociationOnlyOneClassDeclaresKeepsTheModelClosed) {
    PlotsAlone model;
    kovtest::Raised raised = kovtest::expectThrown([&] { open(model); }, "DEFERR");
    EXPECT_NE(raised.message.find("Planting"), std::string::npos);
    EXPECT_FALSE(model.isOpen());
    // And every later attempt says so again.
    kovtest::expectThrown([&] { open(model); }, "DEFERR");
}

TEST_F(DefinitionTest, AOneToOnePartnerTakenFromItsHolderIsUnlinkedInTheStore) {
    myModel.startTransaction();
    Pointer<Gardener> ada(newGardener("Ada"));
    Pointer<Gardener> bob(newGardener("Bob"));
    Pointer<Plot> plot(newPlot("north"));
    ada->setWard(plot);
    myModel.commit();
    myModel.startTransaction();
    bob->setWard(plot);
    record();
    myModel.commit();
    EXPECT_EQ(recorded(),
              Calls({"removeLink(Stewardship," + id(ada) + ".Ward," + id(plot) + ".Warden)",
                     "addLink(Stewardship," + id(bob) + ".Ward," + id(plot) + ".Warden)",
                     "commit()"}));
    GardenModel reader;
    open(reader);
    Gardener* readAda = reread<Gardener>(reader, reader.getGardenerClass(), ada->getObjectID());
    Plot* readPlot = reread<Plot>(reader, reader.getPlotClass(), plot->getObjectID());
    EXPECT_EQ(readAda->getWard(), nullptr);
    EXPECT_EQ(readPlot->getWarden()->getObjectID(), bob->getObjectID());
    reader.close();
}

TEST_F(DefinitionTest, PartnersFetchedLazilyComeFromTheStoreOnce) {
    Pointer<Plot> plot(plantedPlot());
    GardenModel reader;
    open(reader);
    Pointer<Plot> readPlot(reread<Plot>(reader, reader.getPlotClass(), plot->getObjectID()));
    record();
    const AssociatedList<Tree>& trees = readPlot->getTrees();
    EXPECT_EQ(trees.size(), 2);
    readPlot->getTrees();
    Calls fetches;
    for (const std::string& call : recorded()) {
        if (call.rfind("fetch", 0) == 0) fetches.push_back(call);
    }
    // One cursor per concrete class of the partners (Tree and FruitTree),
    // opened once: a fetched member is not read again.
    EXPECT_EQ(fetches.size(), 2u);
    EXPECT_EQ(trees.at(0)->getPlot(), readPlot);
    reader.close();
}

TEST_F(DefinitionTest, ClosingTheModelNullsEveryPointerIntoIt) {
    myModel.startTransaction();
    Pointer<Tree> tree(newTree());
    Pointer<Plot> plot(newPlot("north"));
    myModel.commit();
    myModel.close();
    EXPECT_TRUE(tree == nullptr);
    EXPECT_TRUE(plot == nullptr);
    // A reopened model starts with an empty cache.
    open(myModel);
    EXPECT_EQ(myModel.get(1), nullptr);
    EXPECT_NE(myModel.getInstance(1, myModel.getPlantClass()), nullptr);
}

}  // namespace
