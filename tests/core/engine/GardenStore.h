// GardenStore.h: the garden model opened on the tests' in-memory driver,
// for the tests of transactions, model operations and links that reach a
// store.  The driver records every call; a journal listener records every
// event.
#ifndef KOV_TESTS_CORE_ENGINE_GARDEN_STORE_H
#define KOV_TESTS_CORE_ENGINE_GARDEN_STORE_H

#include <db/Selection.h>

#include <string>
#include <vector>

#include "tests/core/engine/EngineTestSupport.h"
#include "tests/core/engine/GardenSupport.h"

namespace garden {

using Calls = std::vector<std::string>;

// Writes one line per event: "added Tree#3", "linked Planting 3-2", ...
class Journal : public Listener {
public:
    void instanceAdded(const InstanceEvent& anEvent) override {
        note("added", anEvent.getInstance());
    }
    void instanceChanged(const InstanceEvent& anEvent) override {
        note("changed", anEvent.getInstance());
    }
    void instanceRemoved(const InstanceEvent& anEvent) override {
        note("removed", anEvent.getInstance());
    }
    void associationAdded(const AssociationEvent& anEvent) override {
        noteLink("linked", anEvent);
    }
    void associationRemoved(const AssociationEvent& anEvent) override {
        noteLink("unlinked", anEvent);
    }

    std::vector<std::string> lines;

private:
    void note(const char* aWhat, Instance* anInstance) {
        lines.push_back(std::string(aWhat) + " " +
                        static_cast<const char*>(anInstance->getClass()->getName()) + "#" +
                        std::to_string(anInstance->getObjectID()));
    }
    void noteLink(const char* aWhat, const AssociationEvent& anEvent) {
        lines.push_back(std::string(aWhat) + " " +
                        static_cast<const char*>(anEvent.getAssociation()->getName()) + " " +
                        std::to_string(anEvent.getOneInstance()->getObjectID()) + "-" +
                        std::to_string(anEvent.getOtherInstance()->getObjectID()));
    }
};

class GardenStoreTest : public kovtest::EngineTest {
protected:
    void SetUp() override {
        kovtest::EngineTest::SetUp();
        open(myModel);
    }
    void TearDown() override {
        for (Class* listened : myListened) listened->removeListener(&myJournal);
        if (myModel.isOpen()) myModel.close();
        kovtest::EngineTest::TearDown();
    }

    void open(Model& aModel) {
        aModel.open(kovtest::memoryDriverName, "gardener", "secret", "garden", "");
    }

    // What the store holds after the last commit.
    const kovtest::MemoryStore& stored() { return driver().databases["garden"].committed; }

    // Records the driver's calls from now on, except the ids handed out.
    void record() {
        driver().calls.clear();
        driver().recording = true;
    }
    Calls recorded() {
        Calls kept;
        for (const std::string& call : driver().calls) {
            if (call.rfind("newObjectID", 0) != 0) kept.push_back(call);
        }
        return kept;
    }

    // Every event of the garden's classes and associations from now on.
    void listen() {
        ValPtrHashtableIterator<String, Class> classes(myModel.getClasses());
        while (classes.next()) {
            classes.value()->addListener(&myJournal);
            myListened.push_back(classes.value());
        }
        ValPtrHashtableIterator<String, Association> associations(myModel.getAssociations());
        while (associations.next()) associations.value()->addListener(&myJournal);
    }

public:
    template <class T>
    T* make(Class* aClass) {
        return static_cast<T*>(aClass->newInstance());
    }
    Tree* newTree(double aHeight = 1.0) {
        Tree* tree = make<Tree>(myModel.getTreeClass());
        tree->setSpecies("oak");
        tree->setPlanted(1990);
        tree->setHeight(aHeight);
        tree->setRings(0);
        return tree;
    }
    Plot* newPlot(const char* aLabel) {
        Plot* plot = make<Plot>(myModel.getPlotClass());
        plot->setLabel(aLabel);
        return plot;
    }
    Gardener* newGardener(const char* aName) {
        Gardener* gardener = make<Gardener>(myModel.getGardenerClass());
        gardener->setName(aName);
        return gardener;
    }

    // A committed plot with two trees on it.
    Plot* plantedPlot() {
        myModel.startTransaction();
        Plot* plot = newPlot("north");
        plot->addTrees(newTree());
        plot->addTrees(newTree());
        myModel.commit();
        return plot;
    }

    // Runs aChange in a transaction of another model on the same store and
    // commits it, as another program would.
    template <class Change>
    void elsewhere(Change aChange) {
        GardenModel other;
        open(other);
        other.startTransaction();
        aChange(other);
        other.commit();
        other.close();
    }

protected:
    // A committed object, as another model reads it.
    template <class T>
    T* reread(Model& aModel, Class* aClass, unsigned long anID) {
        return static_cast<T*>(aModel.getInstance(anID, aClass));
    }

    GardenModel myModel;
    Journal myJournal;
    std::vector<Class*> myListened;
};

inline std::string id(Instance* anInstance) { return std::to_string(anInstance->getObjectID()); }

}  // namespace garden

#endif
