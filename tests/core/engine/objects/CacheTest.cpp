// Tests of the instance cache and its garbage collection, and of the
// registered pointers that are the collection's roots.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/core/engine/GardenSupport.h"

using garden::cached;
using garden::manyMember;
using garden::oneMember;
using garden::raisedMessage;

namespace {

// The garden with a cache size of the test's choosing.
class SizedGarden : public Model {
public:
    explicit SizedGarden(int aCacheSize) : Model("SizedGarden", aCacheSize) {}
    void defineModel() override {
        addClass("Gardener", 1, Gardener::getInstance);
        addClass("Plot", 1, Plot::getInstance);
        addClass("Sample", 1, Sample::getInstance);
    }
    Class* gardeners() const { return getClass("Gardener"); }
    Class* plots() const { return getClass("Plot"); }
    Class* samples() const { return getClass("Sample"); }
};

class CacheTest : public ::testing::Test {
protected:
    explicit CacheTest(int aCacheSize = 10000) : myModel(aCacheSize) { myModel.defineModel(); }

    Instance* sample(unsigned long anID) { return cached<Sample>(myModel.samples(), anID); }
    Gardener* gardener(unsigned long anID) { return cached<Gardener>(myModel.gardeners(), anID); }
    Plot* plot(unsigned long anID) { return cached<Plot>(myModel.plots(), anID); }

    bool isCached(unsigned long anID) { return myModel.get(anID) != nullptr; }

    // Links in memory only, as a driver fills fetched members.
    static void hold(Instance* anOwner, const char* anAssociation, const char* aRole,
                     Instance* aPartner) {
        if (OneAssociatedInstance* one = oneMember(anOwner, anAssociation, aRole)) {
            one->setInstance(aPartner);
        } else {
            manyMember(anOwner, anAssociation, aRole)->add(aPartner);
        }
    }

    SizedGarden myModel;
};

class SmallCacheTest : public CacheTest {
protected:
    SmallCacheTest() : CacheTest(10) {}
};

TEST_F(SmallCacheTest, TheFirstCollectionRunsDuringThe37thInsertion) {
    for (unsigned long id = 1; id <= 36; ++id) sample(id);
    for (unsigned long id = 1; id <= 36; ++id) ASSERT_TRUE(isCached(id)) << id;
    sample(37);
    for (unsigned long id = 1; id <= 36; ++id) EXPECT_FALSE(isCached(id)) << id;
    // The object being inserted survives the collection it starts.
    EXPECT_TRUE(isCached(37));
}

TEST_F(SmallCacheTest, WhileTheReachableExceedTheSizeEvery27thInsertionCollects) {
    std::vector<Pointer<Instance>> kept;
    for (unsigned long id = 1; id <= 20; ++id) kept.emplace_back(sample(id));
    for (unsigned long id = 21; id <= 37; ++id) sample(id);
    for (unsigned long id = 21; id <= 36; ++id) ASSERT_FALSE(isCached(id)) << id;
    for (unsigned long id = 1; id <= 20; ++id) ASSERT_TRUE(isCached(id)) << id;
    // 21 objects remain, so each insertion now counts.
    for (unsigned long id = 38; id <= 63; ++id) sample(id);
    for (unsigned long id = 37; id <= 63; ++id) ASSERT_TRUE(isCached(id)) << id;
    sample(64);
    for (unsigned long id = 37; id <= 63; ++id) EXPECT_FALSE(isCached(id)) << id;
    EXPECT_TRUE(isCached(64));
    for (unsigned long id = 1; id <= 20; ++id) EXPECT_TRUE(isCached(id)) << id;
}

// A gardener that counts the runs of its handle().  Held by a registered
// pointer, it is marked once per collection, and the mark runs handle() on
// every reachable object that reports members; nothing else here runs it
// after it is made.  So its count is the number of collections.
class Watcher : public Gardener {
public:
    explicit Watcher(Class* aClass) : Gardener(aClass) {}
    static Instance* getInstance(Class* aClass) { return NEW1(Watcher, aClass); }
    void handle(Handler* h) override {
        ++myRuns;
        Gardener::handle(h);
    }
    int myRuns = 0;
};

class CollectionCountTest : public ::testing::Test {
protected:
    // The model's default cache size.
    static constexpr int kCacheSize = 10000;

    CollectionCountTest() : myModel(kCacheSize) {
        myModel.defineModel();
        Class* watchers = myModel.addClass("Watcher", 1, Watcher::getInstance);
        watchers->subclassOf(myModel.gardeners());
        myWatcher = cached<Watcher>(watchers, kWatcherID);
        myRunsAtStart = myWatcher->myRuns;
    }

    int collections() const { return myWatcher->myRuns - myRunsAtStart; }
    Instance* sample(unsigned long anID) { return cached<Sample>(myModel.samples(), anID); }

    static constexpr unsigned long kWatcherID = 1;
    SizedGarden myModel;
    Pointer<Watcher> myWatcher;
    int myRunsAtStart = 0;
};

TEST_F(CollectionCountTest, WhileEveryObjectStaysReachableCollectionsGrowApart) {
    // 100,000 objects kept, ten times the cache size.  Collecting at every
    // 27th insertion over the size would collect about 3,300 times, each
    // walking up to all of them; waiting until the table has doubled
    // collects at about 10,000, 20,000, 40,000 and 80,000 objects.
    constexpr unsigned long kKept = 100000;
    std::vector<Pointer<Instance>> kept;
    kept.reserve(kKept);
    for (unsigned long id = kWatcherID + 1; id <= kWatcherID + kKept; ++id) {
        kept.emplace_back(sample(id));
    }
    EXPECT_GE(collections(), 1);
    EXPECT_LE(collections(), 5);
    for (unsigned long id = kWatcherID + 1; id <= kWatcherID + kKept; ++id) {
        ASSERT_TRUE(myModel.get(id) != nullptr) << id;
    }

    // Once they are released, the next collection frees them and the cache
    // is back at its size; from then on the 27th insertion over the size
    // collects again.
    kept.clear();
    const int before = collections();
    unsigned long id = kWatcherID + kKept;
    while (collections() == before) {
        sample(++id);
        ASSERT_LT(id, 3 * kKept) << "no collection after the objects were released";
    }
    EXPECT_EQ(myModel.get(kWatcherID + 1), nullptr);
    EXPECT_EQ(myModel.get(id - 1), nullptr);
    // Cached now: the watcher and the object whose insertion collected.
    for (int under = 2; under < kCacheSize; ++under) sample(++id);
    for (int over = 1; over <= 26; ++over) sample(++id);
    EXPECT_EQ(collections(), before + 1);
    sample(++id);
    EXPECT_EQ(collections(), before + 2);
}

// What the transaction holds (objects with queued changes) no collection
// could take, so it counts beyond the size: three times the size of them
// start no collection.  Objects nobody holds count as before: the 27th
// over the size collects them, and the queued ones stay.
TEST_F(CollectionCountTest, ObjectsWithQueuedChangesCountBeyondTheSize) {
    constexpr unsigned long kQueued = 3 * kCacheSize;
    unsigned long id = kWatcherID;
    while (id < kWatcherID + kQueued) sample(++id)->change();
    EXPECT_EQ(collections(), 0);
    const unsigned long firstFree = id + 1;
    while (collections() == 0) {
        sample(++id);
        ASSERT_LE(id - kQueued, static_cast<unsigned long>(kCacheSize) + 27)
            << "no collection once the free objects passed the size";
    }
    EXPECT_GE(id - kQueued, static_cast<unsigned long>(kCacheSize));
    for (unsigned long queued = kWatcherID + 1; queued <= kWatcherID + kQueued; ++queued) {
        ASSERT_NE(myModel.get(queued), nullptr) << queued;
    }
    EXPECT_EQ(myModel.get(firstFree), nullptr);
    EXPECT_EQ(myModel.get(id - 1), nullptr);
    EXPECT_NE(myModel.get(id), nullptr);
}

TEST_F(CollectionCountTest, AnExplicitCollectionStillRunsEveryTime) {
    for (unsigned long id = 2; id <= 5; ++id) sample(id);
    myModel.garbageCollect();
    myModel.garbageCollect();
    EXPECT_EQ(collections(), 2);
}

TEST_F(CacheTest, WithoutRegisteredPointersEverythingIsCollected) {
    for (unsigned long id = 1; id <= 5; ++id) sample(id);
    myModel.garbageCollect();
    for (unsigned long id = 1; id <= 5; ++id) EXPECT_FALSE(isCached(id)) << id;
}

TEST_F(CacheTest, WhatLoadedMembersReachIsKeptAndUnreachableCyclesAreFreed) {
    Pointer<Gardener> root(gardener(1));
    Plot* reached = plot(2);
    Gardener* apprentice = gardener(3);
    hold(root, "Tending", "Plots", reached);
    hold(reached, "Tending", "Gardeners", root);
    hold(root, "Mentorship", "Apprentices", apprentice);
    hold(apprentice, "Mentorship", "Mentor", root);
    // A cycle nothing registered reaches.
    Gardener* lost = gardener(4);
    Plot* lostPlot = plot(5);
    hold(lost, "Stewardship", "Ward", lostPlot);
    hold(lostPlot, "Stewardship", "Warden", lost);
    myModel.garbageCollect();
    EXPECT_TRUE(isCached(1));
    EXPECT_TRUE(isCached(2));
    EXPECT_TRUE(isCached(3));
    EXPECT_FALSE(isCached(4));
    EXPECT_FALSE(isCached(5));
    // The visited flags are all clear again.
    EXPECT_FALSE(root->isVisited() || reached->isVisited() || apprentice->isVisited());
}

TEST_F(CacheTest, LaterCollectionsStillFollowMembersBesideObjectsWithoutAny) {
    // Samples report no association member; gardeners and plots do.  The
    // collections after the first must go on following the members.
    auto heldSample = std::make_unique<Pointer<Instance>>(sample(1));
    Pointer<Gardener> root(gardener(2));
    hold(root, "Tending", "Plots", plot(3));
    sample(4);
    plot(5);
    for (int collection = 1; collection <= 3; ++collection) {
        myModel.garbageCollect();
        EXPECT_TRUE(isCached(1)) << collection;
        EXPECT_TRUE(isCached(2)) << collection;
        EXPECT_TRUE(isCached(3)) << collection;
        EXPECT_FALSE(isCached(4)) << collection;
        EXPECT_FALSE(isCached(5)) << collection;
    }
    heldSample.reset();
    hold(root, "Tending", "Plots", plot(6));
    myModel.garbageCollect();
    EXPECT_FALSE(isCached(1));
    EXPECT_TRUE(isCached(3));
    EXPECT_TRUE(isCached(6));
}

TEST_F(CacheTest, APartnerKnownOnlyByItsIdIsNotReached) {
    Pointer<Plot> root(plot(1));
    gardener(2);
    OneAssociatedInstance* warden = oneMember(root, "Stewardship", "Warden");
    warden->setFetched(false);
    warden->setObjectID(2);
    myModel.garbageCollect();
    EXPECT_TRUE(isCached(1));
    EXPECT_FALSE(isCached(2));
}

class LargeCacheTest : public CacheTest {
protected:
    // Room for the whole chain: no collection runs while it is built.
    LargeCacheTest() : CacheTest(200000) {}
};

TEST_F(LargeCacheTest, ALongChainOfPartnersIsMarkedWithoutDeepRecursion) {
    const unsigned long length = 100000;
    Pointer<Gardener> head(gardener(1));
    Instance* previous = head;
    for (unsigned long id = 2; id <= length; ++id) {
        Gardener* next = gardener(id);
        hold(previous, "Mentorship", "Mentor", next);
        previous = next;
    }
    myModel.garbageCollect();
    EXPECT_TRUE(isCached(length));
    head = nullptr;
    myModel.garbageCollect();
    EXPECT_FALSE(isCached(1));
    EXPECT_FALSE(isCached(length));
}

TEST_F(CacheTest, AnObjectOutsideTheCacheKeepsItsPartnersAcrossCollections) {
    // A registered pointer may hold an object the cache does not own; its
    // visited flag must be cleared too, or the next mark would not look
    // through it and would free its partner.
    std::unique_ptr<Instance> outside(myModel.gardeners()->getDummy());
    InitAssocHandler fetched;
    outside->handle(&fetched);
    Pointer<Instance> root(outside.get());
    hold(outside.get(), "Tending", "Plots", plot(7));
    myModel.garbageCollect();
    EXPECT_TRUE(isCached(7));
    myModel.garbageCollect();
    EXPECT_TRUE(isCached(7));
    root = nullptr;
}

TEST_F(CacheTest, AnIdCachedForAnotherObjectIsRefused) {
    Pointer<Instance> first(sample(5));
    std::unique_ptr<Instance> second(myModel.samples()->getDummy());
    second->setObjectID(5);
    std::string message = raisedMessage([&] { myModel.set(second.get()); }, "CACHEDUP");
    EXPECT_EQ(message, "Object id 5 is already cached for another object");
    EXPECT_EQ(myModel.get(5), first);
    // Entering the cached object again changes nothing.
    myModel.set(first);
    EXPECT_EQ(myModel.get(5), first);
}

TEST_F(CacheTest, PointersCountOneRegistrationEach) {
    Instance* shared = sample(1);
    auto first = std::make_unique<Pointer<Instance>>(shared);
    {
        Pointer<Instance> second(shared);
        Pointer<Instance> copy(second);
        EXPECT_EQ(copy, shared);
    }
    myModel.garbageCollect();
    EXPECT_TRUE(isCached(1));
    first.reset();
    myModel.garbageCollect();
    EXPECT_FALSE(isCached(1));
}

TEST_F(CacheTest, ThousandsOfPointersComeAndGoInAnyOrder) {
    // Registrations far beyond any initial room, released and taken again
    // out of order: every object held at the end survives, every other one
    // is collected.
    constexpr unsigned long kObjects = 3000;
    std::vector<std::unique_ptr<Pointer<Instance>>> held(kObjects + 1);
    for (unsigned long id = 1; id <= kObjects; ++id) {
        held[id] = std::make_unique<Pointer<Instance>>(sample(id));
    }
    for (unsigned long id = 1; id <= kObjects; id += 3) held[id].reset();
    for (unsigned long id = kObjects; id >= 1; id -= 2) {
        if (held[id] == nullptr) {
            held[id] = std::make_unique<Pointer<Instance>>(myModel.get(id));
        } else {
            held[id].reset();
        }
    }
    myModel.garbageCollect();
    for (unsigned long id = 1; id <= kObjects; ++id) {
        EXPECT_EQ(isCached(id), held[id] != nullptr) << id;
    }
    held.clear();
    myModel.garbageCollect();
    EXPECT_FALSE(isCached(kObjects));
}

TEST_F(CacheTest, APointerMovedToAnotherModelMovesItsRegistration) {
    SizedGarden other(100);
    other.defineModel();
    Instance* here = sample(1);
    Instance* there = cached<Sample>(other.samples(), 1);
    Pointer<Instance> pointer(here);
    pointer = there;
    myModel.garbageCollect();
    other.garbageCollect();
    EXPECT_FALSE(isCached(1));
    EXPECT_EQ(other.get(1), there);
    // Within one model the registration simply follows the object.
    Instance* again = cached<Sample>(other.samples(), 2);
    pointer = again;
    other.garbageCollect();
    EXPECT_EQ(other.get(1), nullptr);
    EXPECT_EQ(other.get(2), again);
}

TEST_F(CacheTest, AnObjectAQueuedActionHoldsSurvives) {
    Gardener* owner = gardener(1);
    Plot* owned = plot(2);
    // Queued with the model (no transaction or store needed to queue).
    owner->addPlots(owned);
    myModel.garbageCollect();
    EXPECT_TRUE(isCached(1));
    EXPECT_TRUE(isCached(2));
}

// An object whose only hold is its queued change survives collection, and
// so does what its loaded members reach; an object nothing holds goes.
TEST_F(CacheTest, AnObjectAQueuedChangeHoldsSurvivesWithWhatItReaches) {
    Gardener* changed = gardener(1);
    Plot* reached = plot(2);
    hold(changed, "Tending", "Plots", reached);
    sample(3);
    changed->change();
    myModel.garbageCollect();
    EXPECT_TRUE(isCached(1));
    EXPECT_TRUE(isCached(2));
    EXPECT_FALSE(isCached(3));
}

TEST(CacheLifetimeTest, DestroyingTheModelNullsEveryPointer) {
    auto model = std::make_unique<SizedGarden>(10);
    model->defineModel();
    Pointer<Instance> first(cached<Sample>(model->samples(), 1));
    Pointer<Instance> second(first);
    std::vector<Pointer<Instance>> many(100, first);
    model.reset();
    EXPECT_TRUE(first == nullptr);
    EXPECT_TRUE(second == nullptr);
    for (const Pointer<Instance>& each : many) EXPECT_TRUE(each == nullptr);
    // Destroying them now unregisters nothing (AddressSanitizer would see
    // a use of the freed cache).
}

TEST(CacheLifetimeTest, ACacheSizeBelowOneWorksAsOne) {
    SizedGarden model(0);
    model.defineModel();
    for (unsigned long id = 1; id <= 28; ++id) cached<Sample>(model.samples(), id);
    // The table is over 1 from the second insertion on: the 28th collects.
    EXPECT_EQ(model.get(1), nullptr);
    EXPECT_NE(model.get(28), nullptr);
}

}  // namespace
