// Tests of the association members: the application-side holder templates,
// the abstract members' fetched flags, the core's two concrete
// many-members, and the String concatenation the holders' users rely on.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/core/engine/GardenSupport.h"

using garden::partnersOf;

namespace {

class HoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        myModel.defineModel();
        for (int i = 0; i < 3; ++i) {
            myTrees.emplace_back(static_cast<Tree*>(myModel.getTreeClass()->getDummy()));
            // Ids 40, 41 and 42 let the tests check that a holder reports its partner's id, as
            // tree(2) gives 42.
            myTrees.back()->setObjectID(40 + i);
        }
    }

    // Returned as Instance* so that the holders are driven through the engine's untyped interface,
    // the way the linking code uses them.
    Instance* tree(int i) { return myTrees[i].get(); }

    GardenModel myModel;
    std::vector<std::unique_ptr<Tree>> myTrees;
};

TEST_F(HoldersTest, AOneHolderKeepsOnePartnerAndItsId) {
    OneAssociated<Tree> holder;
    // A fresh holder has no partner, a zero id and counts as unfetched.
    EXPECT_EQ(static_cast<Tree*>(holder), nullptr);
    EXPECT_EQ(holder.getObjectID(), 0u);
    EXPECT_FALSE(holder.isFetched());
    holder.setInstance(tree(2));
    EXPECT_EQ(holder.getInstance(), tree(2));
    EXPECT_EQ(static_cast<Tree*>(holder), myTrees[2].get());
    // The id is read from the partner set, not stored apart: tree(2) was given 42 in SetUp.
    EXPECT_EQ(holder.getObjectID(), 42u);
    holder.setInstance(nullptr);
    // Clearing the partner also drops its id back to zero.
    EXPECT_EQ(holder.getObjectID(), 0u);
    // Unfetching drops the partner and its id; fetching keeps them.
    holder.setInstance(tree(0));
    holder.setFetched(true);
    EXPECT_EQ(holder.getInstance(), tree(0));
    holder.setFetched(false);
    EXPECT_FALSE(holder.isFetched());
    EXPECT_EQ(holder.getInstance(), nullptr);
    EXPECT_EQ(holder.getObjectID(), 0u);
    // A driver names the partner by id before it is loaded.
    holder.setObjectID(41);
    EXPECT_EQ(holder.getObjectID(), 41u);
    EXPECT_EQ(holder.getInstance(), nullptr);
}

// The list- and vector-backed holders behave alike through the engine's
// interface.
template <class Holder>
class ManyHolderTest : public HoldersTest {};

using ManyHolders = ::testing::Types<AssociatedList<Tree>, AssociatedVector<Tree>>;
// Each typed test below runs once for the list holder and once for the vector holder.
TYPED_TEST_SUITE(ManyHolderTest, ManyHolders);

TYPED_TEST(ManyHolderTest, KeepsPartnersInTheOrderAdded) {
    TypeParam holder;
    // Binding the base reference makes add, remove, next and the fetched flag resolve through the
    // engine's interface rather than the container's own members.
    ManyAssociatedInstances& member = holder;
    EXPECT_FALSE(member.isFetched());
    // Walking an empty holder yields nothing even after a reset.
    member.reset();
    EXPECT_FALSE(member.next());
    for (int i = 0; i < 3; ++i) member.add(this->tree(i));
    // partnersOf walks the member and collects its partners; the order matches the order of the
    // add calls.
    EXPECT_EQ(partnersOf(member), std::vector<Instance*>({this->tree(0), this->tree(1),
                                                          this->tree(2)}));
    // next keeps answering false at the end.
    EXPECT_FALSE(member.next());
    EXPECT_FALSE(member.next());
    member.remove(this->tree(1));
    EXPECT_EQ(partnersOf(member), std::vector<Instance*>({this->tree(0), this->tree(2)}));
    EXPECT_FALSE(member.contains(this->tree(1)));
    // Removing an absent partner changes nothing.
    member.remove(this->tree(1));
    // size still reports two, so the second remove of tree(1) had no effect.
    EXPECT_EQ(holder.size(), 2);
}

// Adds are not deduplicated, and each remove takes out a single occurrence, so two removes are
// needed to empty the holder.
TYPED_TEST(ManyHolderTest, APartnerAddedTwiceIsHeldTwice) {
    TypeParam holder;
    ManyAssociatedInstances& member = holder;
    member.add(this->tree(0));
    member.add(this->tree(0));
    EXPECT_EQ(holder.size(), 2);
    member.remove(this->tree(0));
    EXPECT_TRUE(member.contains(this->tree(0)));
    member.remove(this->tree(0));
    EXPECT_FALSE(member.contains(this->tree(0)));
}

// Setting the flag true keeps what is held, while setting it false empties the holder without
// touching the partners.
TYPED_TEST(ManyHolderTest, UnfetchingEmptiesAndFetchingKeeps) {
    TypeParam holder;
    ManyAssociatedInstances& member = holder;
    member.setFetched(true);
    EXPECT_TRUE(member.isFetched());
    EXPECT_EQ(holder.size(), 0);
    member.add(this->tree(0));
    member.setFetched(true);
    EXPECT_EQ(holder.size(), 1);
    member.setFetched(false);
    EXPECT_FALSE(member.isFetched());
    EXPECT_EQ(holder.size(), 0);
    // The partners themselves are untouched.
    EXPECT_EQ(this->tree(0)->getObjectID(), 40u);
}

// A reset starts the walk over at the first partner even partway through a walk, and a holder
// never reset walks nothing and has no value.
TYPED_TEST(ManyHolderTest, ANewResetStartsOver) {
    TypeParam holder;
    ManyAssociatedInstances& member = holder;
    member.add(this->tree(0));
    member.add(this->tree(1));
    member.reset();
    ASSERT_TRUE(member.next());
    member.reset();
    ASSERT_TRUE(member.next());
    EXPECT_EQ(member.value(), this->tree(0));
    // Before any reset there is nothing to walk.
    TypeParam fresh;
    EXPECT_FALSE(static_cast<ManyAssociatedInstances&>(fresh).next());
    EXPECT_EQ(static_cast<ManyAssociatedInstances&>(fresh).value(), nullptr);
}

TEST_F(HoldersTest, AListHolderIsWalkedAsAList) {
    AssociatedList<Tree> holder;
    static_cast<ManyAssociatedInstances&>(holder).add(tree(1));
    static_cast<ManyAssociatedInstances&>(holder).add(tree(2));
    std::vector<Tree*> walked;
    // The list holder can be handed straight to the list iterator, which yields typed Tree
    // pointers in the order added.
    PtrListIterator<Tree> each(holder);
    while (each.next()) walked.push_back(each.value());
    EXPECT_EQ(walked, std::vector<Tree*>({myTrees[1].get(), myTrees[2].get()}));
}

// The first add past ten slots raises the capacity by ten, from 10 to 20; clear empties the holder
// but keeps the 20 slots. Duplicates from i % 3 are allowed, as shown above.
TEST_F(HoldersTest, AVectorHolderStartsWithTenSlotsAndGrowsByTen) {
    AssociatedVector<Tree> holder;
    ManyAssociatedInstances& member = holder;
    EXPECT_EQ(holder.getCapacity(), 10);
    for (int i = 0; i < 10; ++i) member.add(tree(i % 3));
    EXPECT_EQ(holder.getCapacity(), 10);
    member.add(tree(0));
    EXPECT_EQ(holder.getCapacity(), 20);
    member.clear();
    EXPECT_EQ(holder.size(), 0);
    EXPECT_EQ(holder.getCapacity(), 20);
    EXPECT_FALSE(member.contains(tree(0)));
}

// A later add replaces the held object rather than joining it, so only tree(1) is held; removing
// an object that is not held changes nothing.
TEST_F(HoldersTest, AssociatedOneForOneHoldsTheLastObjectAdded) {
    AssociatedOneForOne member;
    member.add(tree(0));
    member.add(tree(1));
    EXPECT_TRUE(member.contains(tree(1)));
    EXPECT_FALSE(member.contains(tree(0)));
    member.reset();
    // Right after a reset no value is current until next is called.
    EXPECT_EQ(member.value(), nullptr);
    ASSERT_TRUE(member.next());
    EXPECT_EQ(member.value(), tree(1));
    EXPECT_FALSE(member.next());
    member.remove(tree(0));
    EXPECT_TRUE(member.contains(tree(1)));
    member.remove(tree(1));
    member.reset();
    EXPECT_FALSE(member.next());
    // Its own flag and the inherited one are separate; false clears.
    member.add(tree(2));
    member.setFetched(true);
    EXPECT_TRUE(member.isFetched());
    // This class's setFetched hides the base one, so the base flag stays false when its own is
    // set.
    EXPECT_FALSE(static_cast<ManyAssociatedInstances&>(member).isFetched());
    member.setFetched(false);
    // Clearing its own flag drops the held object.
    EXPECT_FALSE(member.contains(tree(2)));
}

// add is ignored and its own fetched flag stays false, yet the inherited flag still stores what it
// is given.
TEST_F(HoldersTest, DummyAssociatedManyNeverHoldsAnything) {
    DummyAssociatedMany member;
    member.add(tree(0));
    EXPECT_FALSE(member.contains(tree(0)));
    member.reset();
    EXPECT_FALSE(member.next());
    EXPECT_EQ(member.value(), nullptr);
    member.setFetched(true);
    EXPECT_FALSE(member.isFetched());
    ManyAssociatedInstances& inherited = member;
    inherited.setFetched(true);
    EXPECT_TRUE(inherited.isFetched());
}

// A null text counts as empty, and the String on the right is left unchanged; EXPECT_STREQ
// compares the result through its conversion to const char*.
TEST(StringConcatenationTest, ATextFollowedByAString) {
    String tail("def");
    EXPECT_STREQ("abc" + tail, "abcdef");
    EXPECT_STREQ("abc" + String(), "abc");
    EXPECT_STREQ(static_cast<const char*>(nullptr) + tail, "def");
    EXPECT_STREQ(tail, "def");
}

}  // namespace
