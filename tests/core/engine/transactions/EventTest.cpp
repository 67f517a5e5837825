// Tests of the events of committed transactions, through a store: who hears
// an added, changed or removed object and an added or removed link, in
// which order, once per registration; listeners that change registrations
// or commit transactions of their own while they are told; and the silence
// of a failed commit.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/core/engine/GardenStore.h"

using namespace garden;

namespace {

using Lines = std::vector<std::string>;

// Writes "<name>: <event>" into a shared list for every event it hears:
// "added Tree#3", "linked Planting 3-2" (the event's one instance first).
class Ear : public Listener {
public:
    Ear(std::string aName, Lines& aLines) : myName(std::move(aName)), myLines(aLines) {}

    void instanceAdded(const InstanceEvent& anEvent) override { note("added", anEvent); }
    void instanceChanged(const InstanceEvent& anEvent) override { note("changed", anEvent); }
    void instanceRemoved(const InstanceEvent& anEvent) override { note("removed", anEvent); }
    void associationAdded(const AssociationEvent& anEvent) override {
        noteLink("linked", anEvent);
    }
    void associationRemoved(const AssociationEvent& anEvent) override {
        noteLink("unlinked", anEvent);
    }

    // Called after each event this ear notes.
    std::function<void()> then;

private:
    void note(const char* aWhat, const InstanceEvent& anEvent) {
        // The event names the object's own class.
        EXPECT_EQ(anEvent.getClass(), anEvent.getInstance()->getClass());
        myLines.push_back(myName + ": " + aWhat + " " +
                          static_cast<const char*>(anEvent.getClass()->getName()) + "#" +
                          id(anEvent.getInstance()));
        if (then) then();
    }
    void noteLink(const char* aWhat, const AssociationEvent& anEvent) {
        myLines.push_back(myName + ": " + aWhat + " " +
                          static_cast<const char*>(anEvent.getAssociation()->getName()) + " " +
                          id(anEvent.getOneInstance()) + "-" + id(anEvent.getOtherInstance()));
        if (then) then();
    }

    std::string myName;
    Lines& myLines;
};

// Committed: plots p and q, tree t on p, gardener g; ears on t, p, g, on
// the classes Tree, Plant (Tree's abstract superclass), Plot and Gardener,
// and on the associations Planting and Tending.
class EventTest : public GardenStoreTest {
protected:
    void SetUp() override {
        GardenStoreTest::SetUp();
        myModel.startTransaction();
        p = newPlot("p");
        q = newPlot("q");
        t = newTree(1);
        t->setPlot(p);
        g = newGardener("g");
        myModel.commit();
        t->addListener(&myOnT);
        p->addListener(&myOnP);
        g->addListener(&myOnG);
        hear(myModel.getTreeClass(), myOnTree);
        hear(myModel.getPlantClass(), myOnPlant);
        hear(myModel.getPlotClass(), myOnPlot);
        hear(myModel.getGardenerClass(), myOnGardener);
        hear(myModel.getAssociation("Planting"), myOnPlanting);
        hear(myModel.getAssociation("Tending"), myOnTending);
    }
    void TearDown() override {
        for (auto& undo : myRegistrations) undo();
        GardenStoreTest::TearDown();
    }

    // Registers anEar on a class or an association until the test ends.
    template <class Heard>
    void hear(Heard* aSource, Ear& anEar) {
        aSource->addListener(&anEar);
        myRegistrations.push_back([aSource, &anEar] { aSource->removeListener(&anEar); });
    }

public:
    GardenModel& garden() { return myModel; }

    Lines lines;
    // An ear for objects a case makes.
    Ear spare{"n", lines};
    Pointer<Plot> p, q;
    Pointer<Tree> t;
    Pointer<Gardener> g;

protected:
    Ear myOnT{"t", lines}, myOnP{"p", lines}, myOnG{"g", lines};
    Ear myOnTree{"Tree", lines}, myOnPlant{"Plant", lines}, myOnPlot{"Plot", lines},
        myOnGardener{"Gardener", lines};
    Ear myOnPlanting{"Planting", lines}, myOnTending{"Tending", lines};
    std::vector<std::function<void()>> myRegistrations;
};

// The lines one link event writes: the one instance's ear, then the other
// instance's (each only when it has an ear, named here), then the
// association's ear.
Lines linkHeard(const std::string& aWhat, const std::string& anAssociation, Instance* aOne,
                const char* aOneEar, Instance* anOther, const char* anOtherEar) {
    std::string oneFirst = id(aOne) + "-" + id(anOther);
    Lines heard;
    if (aOneEar != nullptr) {
        heard.push_back(std::string(aOneEar) + ": " + aWhat + " " + anAssociation + " " +
                        oneFirst);
    }
    if (anOtherEar != nullptr) {
        heard.push_back(std::string(anOtherEar) + ": " + aWhat + " " + anAssociation + " " +
                        id(anOther) + "-" + id(aOne));
    }
    heard.push_back(anAssociation + ": " + aWhat + " " + anAssociation + " " + oneFirst);
    return heard;
}

Lines joined(std::initializer_list<Lines> aParts) {
    Lines all;
    for (const Lines& part : aParts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct EventCase {
    const char* name;
    // Runs inside a transaction; answers the lines expected after commit.
    std::function<Lines(EventTest&)> run;
};

class EventOrderTest : public EventTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventOrderTest, EachCommittedChangeIsHeardInQueueOrder) {
    myModel.startTransaction();
    Lines expected = GetParam().run(*this);
    EXPECT_TRUE(lines.empty()) << "heard before the commit";
    myModel.commit();
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EventOrderTest,
    ::testing::Values(
        // Only the class hears of a new object: not an ear registered on
        // the object before the commit, not the superclass.
        EventCase{"Added",
                  [](EventTest& e) {
                      Tree* n = e.newTree(2);
                      n->addListener(&e.spare);
                      return Lines{"Tree: added Tree#" + id(n)};
                  }},
        EventCase{"Changed",
                  [](EventTest& e) {
                      e.t->setHeight(5);
                      return Lines{"t: changed Tree#" + id(e.t), "Tree: changed Tree#" + id(e.t)};
                  }},
        // Removing the tree unlinks it from its plot first.
        EventCase{"Removed",
                  [](EventTest& e) {
                      e.t->remove();
                      return joined({linkHeard("unlinked", "Planting", e.t, "t", e.p, "p"),
                                     {"t: removed Tree#" + id(e.t),
                                      "Tree: removed Tree#" + id(e.t)}});
                  }},
        // The plot, added as the partner of the many-to-many link, is its
        // one instance.
        EventCase{"Linked",
                  [](EventTest& e) {
                      e.g->addPlots(e.p);
                      return linkHeard("linked", "Tending", e.p, "p", e.g, "g");
                  }},
        EventCase{"Unlinked",
                  [](EventTest& e) {
                      e.t->setPlot(nullptr);
                      return linkHeard("unlinked", "Planting", e.t, "t", e.p, "p");
                  }},
        // Moving the tree takes the old link away and adds the new one.
        EventCase{"Moved",
                  [](EventTest& e) {
                      e.t->setPlot(e.q);
                      return joined({linkHeard("unlinked", "Planting", e.t, "t", e.p, "p"),
                                     linkHeard("linked", "Planting", e.t, "t", e.q, nullptr)});
                  }},
        // Nobody listens on FruitTree: the listeners of Tree and Plant hear
        // nothing of a fruit tree, not even of its link.
        EventCase{"SubclassAddedAndLinked",
                  [](EventTest& e) {
                      Pointer<FruitTree> apple(static_cast<FruitTree*>(
                          e.garden().getFruitTreeClass()->newInstance()));
                      apple->setSpecies("apple");
                      apple->setPlot(e.q);
                      return linkHeard("linked", "Planting", apple, nullptr, e.q, nullptr);
                  }},
        EventCase{"SeveralChangesInQueueOrder",
                  [](EventTest& e) {
                      Gardener* h = e.newGardener("h");
                      e.t->setHeight(7);
                      h->addPlots(e.q);
                      e.q->setLabel("q2");
                      return joined({{"Gardener: added Gardener#" + id(h),
                                      "t: changed Tree#" + id(e.t),
                                      "Tree: changed Tree#" + id(e.t)},
                                     linkHeard("linked", "Tending", e.q, nullptr, h, nullptr),
                                     {"Plot: changed Plot#" + id(e.q)}});
                  }}),
    [](const ::testing::TestParamInfo<EventCase>& anInfo) { return anInfo.param.name; });

TEST_F(EventTest, EachRegistrationHearsOnceAndARemovedObjectsRegistrationsEnd) {
    Ear twice("twice", lines);
    myModel.getTreeClass()->addListener(&twice);
    myModel.getTreeClass()->addListener(&twice);
    t->addListener(&twice);
    myModel.getAssociation("Planting")->addListener(&twice);
    myModel.startTransaction();
    t->setHeight(3);
    t->remove();
    myModel.commit();
    myModel.getTreeClass()->removeListener(&twice);
    myModel.getAssociation("Planting")->removeListener(&twice);
    std::string tp = id(t) + "-" + id(p);
    // The change merged into the removal.
    EXPECT_EQ(lines, Lines({"t: unlinked Planting " + tp, "twice: unlinked Planting " + tp,
                            "p: unlinked Planting " + id(p) + "-" + id(t),
                            "Planting: unlinked Planting " + tp, "twice: unlinked Planting " + tp,
                            "t: removed Tree#" + id(t), "twice: removed Tree#" + id(t),
                            "Tree: removed Tree#" + id(t), "twice: removed Tree#" + id(t)}));
    // Nothing is registered on the removed tree any more.
    lines.clear();
    myModel.getTreeClass()->fireInstanceChanged(t);
    EXPECT_EQ(lines, Lines({"Tree: changed Tree#" + id(t)}));
}

TEST_F(EventTest, ListenersChangingRegistrationsMidDeliveryTakeEffectWithTheNextEvent) {
    myModel.startTransaction();
    Pointer<Tree> u(newTree(1));
    myModel.commit();
    lines.clear();
    Class* trees = myModel.getTreeClass();
    Ear first("first", lines), second("second", lines), late("late", lines);
    trees->addListener(&first);
    trees->addListener(&second);
    // The first ear drops itself and the second and brings in a late one:
    // all of that shows from the next event on.
    first.then = [&] {
        trees->removeListener(&first);
        trees->removeListener(&second);
        trees->addListener(&late);
    };
    // The tree's own ear, told before the class's ears, drops the class's
    // listener of Tree: that one was registered when the event started and
    // still hears it.
    myOnT.then = [&] { trees->removeListener(&myOnTree); };
    myModel.startTransaction();
    t->setHeight(2);
    u->setHeight(2);
    myModel.commit();
    trees->removeListener(&late);
    myOnT.then = nullptr;
    EXPECT_EQ(lines, Lines({"t: changed Tree#" + id(t), "Tree: changed Tree#" + id(t),
                            "first: changed Tree#" + id(t), "second: changed Tree#" + id(t),
                            "late: changed Tree#" + id(u)}));
}

TEST_F(EventTest, AFailedCommitIsHeardByNobody) {
    struct Refusal {
        const char* operation;
        int skip;
    };
    for (Refusal refusal : {Refusal{"update", 0}, Refusal{"addLink", 1}, Refusal{"commit", 0}}) {
        myModel.startTransaction();
        Pointer<Tree> n(newTree(2));
        n->setPlot(q);
        t->setHeight(4);
        g->addPlots(p);
        kovtest::MemoryFailure failure;
        failure.skip = refusal.skip;
        driver().failOn(refusal.operation, failure);
        kovtest::expectThrown([&] { myModel.commit(); }, "COMFAIL");
        EXPECT_TRUE(lines.empty()) << refusal.operation;
        EXPECT_FALSE(myModel.transactionStarted());
    }
}

// An ear on Plot starts, fills and commits a transaction of its own when it
// hears of a new plot; those events come inside the outer delivery, before
// the outer transaction's later events.
TEST_F(EventTest, AListenersOwnTransactionIsHeardInsideTheDelivery) {
    Pointer<Tree> planted;
    myOnPlot.then = [&] {
        myOnPlot.then = nullptr;
        myModel.startTransaction();
        planted = newTree(1);
        planted->setPlot(q);
        myModel.commit();
    };
    myModel.startTransaction();
    Pointer<Plot> r(newPlot("r"));
    Pointer<Gardener> h(newGardener("h"));
    myModel.commit();
    ASSERT_NE(planted, nullptr);
    EXPECT_EQ(lines, Lines({"Plot: added Plot#" + id(r), "Tree: added Tree#" + id(planted),
                            "Planting: linked Planting " + id(planted) + "-" + id(q),
                            "Gardener: added Gardener#" + id(h)}));
    EXPECT_NE(stored().object(planted->getObjectID()), nullptr);
    // Each transaction is undone on its own, the listener's first.
    lines.clear();
    myModel.undo();
    EXPECT_TRUE(planted->isRemoved());
    EXPECT_FALSE(r->isRemoved());
}

TEST_F(EventTest, UndoAndRedoAreHeardAsOrdinaryChanges) {
    myModel.startTransaction();
    t->setHeight(5);
    Pointer<Tree> n(newTree(2));
    myModel.commit();
    lines.clear();
    myModel.undo();
    EXPECT_EQ(lines, Lines({"Tree: removed Tree#" + id(n), "t: changed Tree#" + id(t),
                            "Tree: changed Tree#" + id(t)}));
    lines.clear();
    myModel.redo();
    EXPECT_EQ(lines, Lines({"t: changed Tree#" + id(t), "Tree: changed Tree#" + id(t),
                            "Tree: added Tree#" + id(n)}));
}

}  // namespace
