// Tests of the link operations of Instance in memory: both ends of a link
// kept in step through the generated accessors, the lazy fetch of
// one-members from the cache, and the errors for links the model cannot
// serve.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/core/engine/GardenSupport.h"

using garden::cached;
using garden::manyMember;
using garden::oneMember;
using garden::partnersOf;
using garden::raisedMessage;

namespace {

// Each test works on a freshly defined garden model, and its objects are obtained by class and id
// through garden::cached.
class LinkTest : public ::testing::Test {
protected:
    LinkTest() { myModel.defineModel(); }

    Tree* tree(unsigned long anID) { return cached<Tree>(myModel.getTreeClass(), anID); }
    Plot* plot(unsigned long anID) { return cached<Plot>(myModel.getPlotClass(), anID); }
    Gardener* gardener(unsigned long anID) {
        return cached<Gardener>(myModel.getGardenerClass(), anID);
    }

    // Reads the plot's many-member for role Trees of association Planting and lists its partners
    // in the order held.
    static std::vector<Instance*> trees(Plot* aPlot) {
        return partnersOf(*manyMember(aPlot, "Planting", "Trees"));
    }
    static std::vector<Instance*> apprentices(Gardener* aGardener) {
        return partnersOf(*manyMember(aGardener, "Mentorship", "Apprentices"));
    }

    GardenModel myModel;
};

using Objects = std::vector<Instance*>;

// Setting a tree's plot also takes the tree out of the old plot's Trees and puts it into the new
// plot's; setting null clears both the partner and its stored id.
TEST_F(LinkTest, SettingAOneEndMovesTheObjectBetweenItsPartnersManyEnds) {
    Tree* oak = tree(1);
    Plot* north = plot(2);
    Plot* south = plot(3);
    oak->setPlot(north);
    EXPECT_EQ(oak->getPlot(), north);
    EXPECT_EQ(trees(north), Objects({oak}));
    oak->setPlot(south);
    EXPECT_EQ(oak->getPlot(), south);
    EXPECT_EQ(trees(north), Objects());
    EXPECT_EQ(trees(south), Objects({oak}));
    oak->setPlot(nullptr);
    EXPECT_EQ(oak->getPlot(), nullptr);
    EXPECT_EQ(oneMember(oak, "Planting", "Plot")->getObjectID(), 0u);
    EXPECT_EQ(trees(south), Objects());
}

TEST_F(LinkTest, SettingThePartnerAlreadyHeldChangesNothing) {
    Tree* oak = tree(1);
    Plot* north = plot(2);
    oak->setPlot(north);
    // Setting the same partner again must not remove and re-add it, which would leave the list
    // changed or doubled.
    oak->setPlot(north);
    EXPECT_EQ(oak->getPlot(), north);
    // Not removed and added back: the partner holds the object once.
    EXPECT_EQ(trees(north), Objects({oak}));
}

TEST_F(LinkTest, AddingToAManyEndSetsThePartnersOneEnd) {
    Plot* north = plot(2);
    Plot* south = plot(3);
    Tree* oak = tree(1);
    Tree* elm = tree(4);
    // Adding from the plot's side also sets the tree's one end, so both ends agree.
    north->addTrees(oak);
    north->addTrees(elm);
    EXPECT_EQ(trees(north), Objects({oak, elm}));
    EXPECT_EQ(oak->getPlot(), north);
    // A tree stands on one plot: the plot it leaves lets go of it.
    south->addTrees(oak);
    EXPECT_EQ(oak->getPlot(), south);
    EXPECT_EQ(trees(north), Objects({elm}));
    EXPECT_EQ(trees(south), Objects({oak}));
    // Removing from the many end clears the partner's one end too.
    south->removeTrees(oak);
    EXPECT_EQ(oak->getPlot(), nullptr);
    EXPECT_EQ(trees(south), Objects());
}

TEST_F(LinkTest, RemovingAPartnerLinkedElsewhereLeavesItsOneEndAlone) {
    Plot* north = plot(2);
    Plot* south = plot(3);
    Tree* oak = tree(1);
    south->addTrees(oak);
    // north never held oak, so the removal leaves oak's link to south in place.
    north->removeTrees(oak);
    EXPECT_EQ(oak->getPlot(), south);
    EXPECT_EQ(trees(south), Objects({oak}));
}

TEST_F(LinkTest, InAOneToOneAssociationThePreviousHolderLetsGo) {
    Gardener* ada = gardener(1);
    Gardener* bob = gardener(2);
    Plot* north = plot(3);
    // Stewardship is one-to-one: Ward on the gardener, Warden on the plot, and setting either end
    // releases the partner's previous holder.
    ada->setWard(north);
    EXPECT_EQ(north->getWarden(), ada);
    bob->setWard(north);
    EXPECT_EQ(north->getWarden(), bob);
    EXPECT_EQ(bob->getWard(), north);
    // No two gardeners both believe they hold the plot.
    EXPECT_EQ(ada->getWard(), nullptr);
    // The same from the other end.
    Plot* south = plot(4);
    south->setWarden(bob);
    EXPECT_EQ(bob->getWard(), south);
    EXPECT_EQ(north->getWarden(), nullptr);
}

// Mentorship puts both ends on Gardener, Mentor as the one end and Apprentices as the many end;
// linking must set the opposite role, never the same role on both objects.
TEST_F(LinkTest, ARecursiveAssociationKeepsItsTwoEndsApart) {
    Gardener* master = gardener(1);
    Gardener* pupil = gardener(2);
    Gardener* other = gardener(3);
    master->addApprentices(pupil);
    EXPECT_EQ(pupil->getMentor(), master);
    EXPECT_EQ(apprentices(master), Objects({pupil}));
    EXPECT_EQ(master->getMentor(), nullptr);
    EXPECT_EQ(apprentices(pupil), Objects());
    // Moving the one end takes the pupil out of the old mentor's apprentices.
    pupil->setMentor(other);
    EXPECT_EQ(apprentices(master), Objects());
    EXPECT_EQ(apprentices(other), Objects({pupil}));
}

// Tending is many-to-many, so each add or remove updates a many-member at both ends.
TEST_F(LinkTest, ManyToManyLinksShowAtBothEnds) {
    Gardener* ada = gardener(1);
    Plot* north = plot(2);
    Plot* south = plot(3);
    ada->addPlots(north);
    ada->addPlots(south);
    EXPECT_EQ(partnersOf(*manyMember(ada, "Tending", "Plots")), Objects({north, south}));
    EXPECT_EQ(partnersOf(*manyMember(north, "Tending", "Gardeners")), Objects({ada}));
    north->removeGardeners(ada);
    EXPECT_EQ(partnersOf(*manyMember(ada, "Tending", "Plots")), Objects({south}));
    EXPECT_EQ(partnersOf(*manyMember(north, "Tending", "Gardeners")), Objects());
}

TEST_F(LinkTest, AnUnfetchedManyEndIsLeftForTheStore) {
    Plot* north = plot(2);
    Tree* oak = tree(1);
    ManyAssociatedInstances* planted = manyMember(north, "Planting", "Trees");
    // An unfetched many end is not filled in locally and stays unfetched, leaving its contents to
    // come from the store.
    planted->setFetched(false);
    north->addTrees(oak);
    EXPECT_FALSE(planted->isFetched());
    EXPECT_EQ(trees(north), Objects());
    // The partner's end is set and counts as fetched.
    EXPECT_EQ(oak->getPlot(), north);
    EXPECT_TRUE(oneMember(oak, "Planting", "Plot")->isFetched());
}

TEST_F(LinkTest, AOneEndIsFetchedFromTheCache) {
    Tree* oak = tree(1);
    Plot* north = plot(5);
    OneAssociatedInstance* standsOn = oneMember(oak, "Planting", "Plot");
    // Plot 5 was already put in the cache above, so once the member is marked unfetched and given
    // the id 5, getPlot resolves it from the cache and marks the member fetched.
    standsOn->setFetched(false);
    standsOn->setObjectID(5);
    EXPECT_EQ(oak->getPlot(), north);
    EXPECT_TRUE(standsOn->isFetched());
    // With no partner id, a fetch just marks the member fetched.
    OneAssociatedInstance* caredBy = oneMember(oak, "Care", "Gardener");
    caredBy->setFetched(false);
    EXPECT_EQ(oak->getGardener(), nullptr);
    EXPECT_TRUE(caredBy->isFetched());
}

TEST_F(LinkTest, LinksTheModelCannotServeAreErrors) {
    Gardener* ada = gardener(1);
    Plot* north = plot(2);
    Tree* oak = tree(3);
    // A holder that belongs to no object, so ada reports no such member.
    AssociatedList<Plot> stray;
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"a null partner added", [&] { ada->addPlots(nullptr); }},
        {"a null partner removed", [&] { ada->removePlots(nullptr); }},
        {"a member the object does not report", [&] { ada->add(stray, north); }},
        {"a tree among the plots", [&] { ada->add(*manyMember(ada, "Tending", "Plots"), oak); }},
        {"a tree as the ward", [&] { ada->set(*oneMember(ada, "Stewardship", "Ward"), oak); }},
    };
    // SCOPED_TRACE names the case in any failure; raisedMessage receives the call and the code
    // LINKERR for each case.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        raisedMessage(each.call, "LINKERR");
    }
    // Nothing changed on the way.
    EXPECT_EQ(partnersOf(*manyMember(ada, "Tending", "Plots")), Objects());
    EXPECT_EQ(ada->getWard(), nullptr);
}

TEST(OneSidedLinkTest, AnAssociationWithOneEndCannotLink) {
    // This model declares Plot and Gardener but no Tree class, so Planting has only the Plot end.
    class HalfGarden : public Model {
    public:
        HalfGarden() : Model("HalfGarden") {}
        void defineModel() override {
            addClass("Plot", 1, Plot::getInstance);
            addClass("Gardener", 1, Gardener::getInstance);
        }
    } model;
    model.defineModel();
    // No Tree class declares the other end of Planting.
    Plot* north = cached<Plot>(model.getClass("Plot"), 1);
    Gardener* ada = cached<Gardener>(model.getClass("Gardener"), 2);
    // The error names both the association and the role whose partner is missing.
    std::string message = raisedMessage(
        [&] { north->add(*manyMember(north, "Planting", "Trees"), ada); }, "LINKERR");
    EXPECT_EQ(message,
              "Association Planting has only one end: no class declares the partner of role "
              "Trees");
}

}  // namespace
