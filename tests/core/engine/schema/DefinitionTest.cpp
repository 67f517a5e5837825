// Tests of what opening a model checks and settles in its declarations,
// and of links whose queueing only a store shows.
#include <gtest/gtest.h>

#include <cctype>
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

// The garden with one more class, a Sample named aName (abstract when
// anAbstract), and Plot declaring an index when aPlotIndex.
class GardenBeside : public GardenModel {
public:
    GardenBeside(const char* aName, bool anAbstract, bool aPlotIndex)
        : myName(aName), myAbstract(anAbstract), myPlotIndex(aPlotIndex) {}
    void defineModel() override {
        GardenModel::defineModel();
        addClass(myName, 1, Sample::getInstance)->setAbstract(myAbstract);
        if (myPlotIndex) getPlotClass()->addIndex("Label", false);
    }

private:
    const char* myName;
    bool myAbstract;
    bool myPlotIndex;
};

using DefinitionTest = GardenStoreTest;

// A class whose table would bear a name the database stores make for
// something else (a copy an upgrade makes, a view, a link table, an index,
// the stores' own table) keeps the model closed, on any store, naming both;
// a name the stores make for nothing (a class without a table, an
// association without a link table) is taken.
TEST_F(DefinitionTest, AClassNamedAsTheStoresNameSomethingElseKeepsTheModelClosed) {
    struct Case {
        const char* name;
        bool abstract;
        bool plotIndex;
        const char* other;  // what the stores make under that name; null: taken
    };
    const Case cases[] = {
        {"Plot_kovn", false, false, "the copy an upgrade makes of the table of the class \"Plot\""},
        {"Plot_kovo", false, false, "the table of the class \"Plot\" as an upgrade sets it aside"},
        {"PLOT", false, false, "the table of the class \"Plot\""},
        {"Tree_C", false, false, "the view of the class \"Tree\""},
        {"Tending", false, false, "the table of the association \"Tending\""},
        {"tending_plots", false, false,
         "the index of the association end \"Plots\" of the association \"Tending\" in its table"},
        {"Plot_insert", false, false, "the stored procedure \"Plot_insert\" of the class \"Plot\""},
        {"Plot_pkg", false, false, "the Oracle package of the class \"Plot\""},
        {"Plot1", false, true, "the index number 1 the model declares for the table of the class \"Plot\""},
        {"KovModel", false, false, "the stores' own table \"kovmodel\""},
        {"Plot1", false, false, nullptr},
        {"Plot_kovn", true, false, nullptr},
        {"Plant_kovn", false, false, nullptr},
        {"Planting", false, false, nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        GardenBeside model(each.name, each.abstract, each.plotIndex);
        if (each.other == nullptr) {
            open(model);
            EXPECT_TRUE(model.isOpen());
            model.close();
            continue;
        }
        std::string message = kovtest::expectThrown([&] { open(model); }, "DEFERR").message;
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
        EXPECT_NE(message.find(each.other), std::string::npos) << message;
        EXPECT_NE(message.find("the table of the class \"" + std::string(each.name) + "\""),
                  std::string::npos)
            << message;
        EXPECT_FALSE(model.isOpen());
    }
    GardenBeside copy("Plot_kovn", false, false);
    EXPECT_EQ(kovtest::expectThrown([&] { open(copy); }, "DEFERR").message,
              "The copy an upgrade makes of the table of the class \"Plot\" and the table of the "
              "class \"Plot_kovn\" would both be named Plot_kovn among the tables, views and "
              "indices of an Access database, the tables, views and stored procedures of a SQL "
              "Server database and the tables, views, sequences and packages of an Oracle schema; "
              "rename the class \"Plot\" or the class \"Plot_kovn\".");
}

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
