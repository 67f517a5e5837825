// Tests of listener registration on classes, associations and instances,
// and of the delivery order of one event, through the one fire operation
// the library makes public (a driver announcing a refreshed object).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/engine/GardenSupport.h"

using garden::cached;

namespace {

// Writes "<name>:<event>" into a shared journal for every event.
class Recorder : public Listener {
public:
    Recorder(std::string aName, std::vector<std::string>& aJournal)
        : myName(std::move(aName)), myJournal(aJournal) {}

    void instanceChanged(const InstanceEvent& anEvent) override {
        myJournal.push_back(myName + ":changed " +
                            std::to_string(anEvent.getInstance()->getObjectID()));
        if (myOnChanged) myOnChanged();
    }

    std::function<void()> myOnChanged;

private:
    std::string myName;
    std::vector<std::string>& myJournal;
};

class ListenerTest : public ::testing::Test {
protected:
    ListenerTest() {
        myModel.defineModel();
        myPlot = cached<Plot>(myModel.getPlotClass(), 5);
    }

    void announce() { myModel.getPlotClass()->fireInstanceChanged(myPlot); }

    GardenModel myModel;
    Plot* myPlot;
    std::vector<std::string> myJournal;
};

TEST_F(ListenerTest, TheInstancesListenersHearBeforeItsClasss) {
    Recorder onClass("class", myJournal);
    Recorder onInstance("instance", myJournal);
    myModel.getPlotClass()->addListener(&onClass);
    myPlot->addListener(&onInstance);
    announce();
    EXPECT_EQ(myJournal, std::vector<std::string>({"instance:changed 5", "class:changed 5"}));
    myModel.getPlotClass()->removeListener(&onClass);
    myPlot->removeListener(&onInstance);
}

TEST_F(ListenerTest, ARegistrationIsMadeOnce) {
    Recorder twice("twice", myJournal);
    myModel.getPlotClass()->addListener(&twice);
    myModel.getPlotClass()->addListener(&twice);
    announce();
    EXPECT_EQ(myJournal.size(), 1u);
    myModel.getPlotClass()->removeListener(&twice);
    announce();
    EXPECT_EQ(myJournal.size(), 1u);
    // Removing what was never registered changes nothing.
    Recorder stranger("stranger", myJournal);
    myModel.getPlotClass()->removeListener(&stranger);
    myPlot->removeListener(&stranger);
    myModel.getAssociation("Planting")->removeListener(&stranger);
    announce();
    EXPECT_EQ(myJournal.size(), 1u);
}

TEST_F(ListenerTest, AListenerRemovedDuringDeliveryStillGetsThatEvent) {
    Recorder first("first", myJournal);
    Recorder second("second", myJournal);
    Recorder late("late", myJournal);
    Class* plots = myModel.getPlotClass();
    plots->addListener(&first);
    plots->addListener(&second);
    first.myOnChanged = [&] {
        plots->removeListener(&second);
        plots->removeListener(&first);
        plots->addListener(&late);
    };
    announce();
    EXPECT_EQ(myJournal, std::vector<std::string>({"first:changed 5", "second:changed 5"}));
    myJournal.clear();
    first.myOnChanged = nullptr;
    announce();
    EXPECT_EQ(myJournal, std::vector<std::string>({"late:changed 5"}));
    plots->removeListener(&late);
}

TEST_F(ListenerTest, ASuperclassListenerHearsNothingOfItsSubclasses) {
    Recorder onPlant("plant", myJournal);
    Recorder onTree("tree", myJournal);
    myModel.getPlantClass()->addListener(&onPlant);
    myModel.getTreeClass()->addListener(&onTree);
    Tree* oak = cached<Tree>(myModel.getTreeClass(), 8);
    oak->getClass()->fireInstanceChanged(oak);
    EXPECT_EQ(myJournal, std::vector<std::string>({"tree:changed 8"}));
    myModel.getPlantClass()->removeListener(&onPlant);
    myModel.getTreeClass()->removeListener(&onTree);
}

TEST_F(ListenerTest, RegistrationsGoWithTheObjectsTheyAreOn) {
    // A model destroyed with listeners still registered frees its lists
    // but never the listeners (AddressSanitizer would report either).
    auto model = std::make_unique<GardenModel>();
    model->defineModel();
    Recorder kept("kept", myJournal);
    model->getPlotClass()->addListener(&kept);
    model->getAssociation("Tending")->addListener(&kept);
    cached<Plot>(model->getPlotClass(), 1)->addListener(&kept);
    model.reset();
    EXPECT_TRUE(myJournal.empty());
}

// An object's registrations are kept outside it, by its address: a new
// object that takes the memory of a deleted one (malloc hands the last
// released block of a size out first) hears nothing meant for the old one.
TEST_F(ListenerTest, AnObjectsRegistrationsEndWhenItIsDeleted) {
    Recorder old("old", myJournal);
    Recorder fresh("new", myJournal);
    Plot* gone = garden::loose<Plot>(myModel.getPlotClass());
    const void* place = gone;
    gone->addListener(&old);
    delete gone;
    std::vector<Plot*> made;
    for (int i = 0; i < 64 && (made.empty() || made.back() != place); ++i) {
        made.push_back(garden::loose<Plot>(myModel.getPlotClass()));
    }
    for (Plot* plot : made) {
        plot->setObjectID(9);
        plot->addListener(&fresh);
        myModel.getPlotClass()->fireInstanceChanged(plot);
    }
    EXPECT_EQ(myJournal, std::vector<std::string>(made.size(), "new:changed 9"));
    for (Plot* plot : made) delete plot;
}

// Models on different threads register, hear and drop listeners on their
// own objects at once: every thread hears exactly its own events.
TEST(ListenerThreadsTest, ModelsOnThreadsKeepTheirObjectsRegistrationsApart) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::vector<std::string>> journals(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&journals, t] {
            GardenModel model;
            model.defineModel();
            Plot* plot = cached<Plot>(model.getPlotClass(), static_cast<unsigned long>(t + 1));
            Recorder recorder("t", journals[t]);
            for (int round = 0; round < kRounds; ++round) {
                plot->addListener(&recorder);
                model.getPlotClass()->fireInstanceChanged(plot);
                plot->removeListener(&recorder);
                model.getPlotClass()->fireInstanceChanged(plot);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(journals[t].size(), static_cast<std::size_t>(kRounds)) << t;
        EXPECT_EQ(journals[t].front(), "t:changed " + std::to_string(t + 1));
        EXPECT_EQ(journals[t].back(), journals[t].front());
    }
}

}  // namespace
