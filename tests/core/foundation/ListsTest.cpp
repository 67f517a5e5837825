// Tests of the pointer and value lists and their iterators: positional
// editing and the tail pointer, copying, merging, releasing, iteration while
// the list changes, and identity.
#include <db/Lists.h>
#include <db/String.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kov::PtrList;
using Kov::PtrListIterator;
using Kov::ValList;
using Kov::ValListIterator;

// Collects the values in the order the iterator walks the node links, which does not depend on the
// tail pointer; next() must be called before each value().
std::vector<int> contentsOf(const ValList<int>& aList) {
    std::vector<int> values;
    ValListIterator<int> it(aList);
    while (it.next()) values.push_back(it.value());
    return values;
}

// The list read back through at(), which answers the last position from the
// tail pointer: it disagrees with the iterator when the tail is stale.
std::vector<int> positionsOf(const ValList<int>& aList) {
    std::vector<int> values;
    // Reads each position with at(), so a stale tail shows up at the last index; the index is an
    // int because size() is compared as an int.
    for (int i = 0; i < aList.size(); ++i) values.push_back(aList.at(i));
    return values;
}

// Builds the list with add() only, so the order of `values` is the order of the list.
ValList<int> listOf(std::initializer_list<int> values) {
    ValList<int> list;
    for (int v : values) list.add(v);
    return list;
}

// Each case edits a list and then appends 99, which lands after the tail:
// an edit that leaves the tail behind shows up as a misplaced 99.
struct EditCase {
    const char* name;
    // Built with add() before the edit runs.
    std::vector<int> start;
    std::function<void(ValList<int>&)> edit;
    // Expected both from iteration and from at(), and its length is the expected size.
    std::vector<int> expected;
};

TEST(ValList, EditsKeepHeadTailAndSizeConsistent) {
    // For "remove the last", {1, 2, 3} loses index 2, so the tail must step back to the node
    // holding 2; the following add(99) then gives {1, 2, 99}, while a tail left on the removed
    // node would not put 99 in the list.
    const std::vector<EditCase> cases = {
        {"add to empty", {}, [](ValList<int>& l) { l.add(1); }, {1, 99}},
        {"insert at 0 of empty", {}, [](ValList<int>& l) { l.insert(5, 0); }, {5, 99}},
        {"insert at 0", {1, 2}, [](ValList<int>& l) { l.insert(0, 0); }, {0, 1, 2, 99}},
        {"insert in the middle", {1, 3}, [](ValList<int>& l) { l.insert(2, 1); }, {1, 2, 3, 99}},
        {"insert at size appends", {1, 2}, [](ValList<int>& l) { l.insert(3, 2); }, {1, 2, 3, 99}},
        {"remove the only element", {7}, [](ValList<int>& l) { l.removeAt(0); }, {99}},
        {"remove the head", {1, 2, 3}, [](ValList<int>& l) { l.removeAt(0); }, {2, 3, 99}},
        {"remove the last", {1, 2, 3}, [](ValList<int>& l) { l.removeAt(2); }, {1, 2, 99}},
        {"remove in the middle", {1, 2, 3}, [](ValList<int>& l) { l.removeAt(1); }, {1, 3, 99}},
        {"remove all from the back", {1, 2}, [](ValList<int>& l) { l.removeAt(1); l.removeAt(0); }, {99}},
        {"remove by value takes the first", {4, 5, 4}, [](ValList<int>& l) { l.remove(4); }, {5, 4, 99}},
        {"remove an absent value", {4, 5}, [](ValList<int>& l) { l.remove(6); }, {4, 5, 99}},
        {"remove the last by value", {4, 5}, [](ValList<int>& l) { l.remove(5); }, {4, 99}},
        {"clear", {1, 2, 3}, [](ValList<int>& l) { l.clear(); }, {99}},
    };
    for (const EditCase& c : cases) {
        // Tags any failure below with the case's name, since all cases share one test.
        SCOPED_TRACE(c.name);
        ValList<int> list;
        for (int v : c.start) list.add(v);
        c.edit(list);
        list.add(99);
        EXPECT_EQ(contentsOf(list), c.expected);
        // Both views must agree: the iterator follows links from the head, and at() takes the last
        // position from the tail.
        EXPECT_EQ(positionsOf(list), c.expected);
        EXPECT_EQ(list.size(), static_cast<int>(c.expected.size()));
    }
}

TEST(ValList, FindSearchesFromStart) {
    ValList<int> list = listOf({7, 8, 7, 9});
    // find(value, start) answers the index of the first match at or after `start`, or -1; find(7,
    // 1) skips index 0 and matches at 2.
    EXPECT_EQ(list.find(7, 0), 0);
    EXPECT_EQ(list.find(7, 1), 2);
    EXPECT_EQ(list.find(8, 2), -1);
    EXPECT_EQ(list.find(9, 3), 3);
    // A start at or past the size finds nothing.
    EXPECT_EQ(list.find(9, 4), -1);
    EXPECT_EQ(list.find(7, 100), -1);
    EXPECT_EQ(list.find(8, -5), 1);  // a negative start searches from the front
    EXPECT_EQ(list.find(5, 0), -1);
    EXPECT_EQ(ValList<int>().find(0, 0), -1);
}

TEST(ValList, AssignmentReplacesTheContentsWithIndependentCopies) {
    ValList<int> target = listOf({1, 2, 3, 4, 5});
    const ValList<int> two = listOf({8, 9});
    // The five old values are dropped and replaced by copies of the two.
    target = two;
    EXPECT_EQ(contentsOf(target), (std::vector<int>{8, 9}));
    target.add(10);
    // Adding to the target after assignment leaves the source at two values, so no nodes are
    // shared.
    EXPECT_EQ(contentsOf(two), (std::vector<int>{8, 9}));

    // Assigning an empty list must also reset the tail, which the add and the positions check that
    // follows confirm.
    target = ValList<int>();
    EXPECT_EQ(target.size(), 0);
    target.add(1);
    EXPECT_EQ(positionsOf(target), std::vector<int>{1});

    ValList<int> copy(two);
    ValListIterator<int> it(copy);
    ASSERT_TRUE(it.next());
    // value() gives a reference into the copy's node, so writing through it changes only the copy.
    it.value() = 80;
    EXPECT_EQ(contentsOf(copy), (std::vector<int>{80, 9}));
    EXPECT_EQ(contentsOf(two), (std::vector<int>{8, 9}));
}

TEST(ValList, AssigningOrAppendingAListToItself) {
    ValList<int> list = listOf({1, 2, 3});
    ValList<int>& same = list;
    list = same;
    EXPECT_EQ(contentsOf(list), (std::vector<int>{1, 2, 3}));
    // Appending a list to itself copies only the three values present when the append began,
    // giving six and not an endless append.
    list += same;
    EXPECT_EQ(contentsOf(list), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(positionsOf(list), (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST(ValList, AppendingAnotherListCopiesItsValues) {
    ValList<int> list = listOf({1});
    ValList<int> other = listOf({2, 3});
    list += other;
    // Clearing `other` after the append leaves `list` whole, so the append copied values rather
    // than linking nodes.
    other.clear();
    EXPECT_EQ(contentsOf(list), (std::vector<int>{1, 2, 3}));
    // Appending an empty list changes nothing.
    list += other;
    EXPECT_EQ(list.size(), 3);
}

TEST(ValList, HoldsValuesThatOwnMemory) {
    ValList<std::string> list;
    // The 100-character string owns heap memory, so copying and removing must copy and destroy the
    // values themselves.
    list.add(std::string(100, 'a'));
    list.insert("b", 0);
    list.add("c");
    ValList<std::string> copy = list;
    // After insert("b", 0) and two adds, the list is {"b", 100 a's, "c"}, so index 1 is the long
    // string.
    list.removeAt(1);
    list.remove("c");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0), "b");
    ASSERT_EQ(copy.size(), 3);
    EXPECT_EQ(copy[1], std::string(100, 'a'));
    // The copy still holds all three values after the original lost two.
    EXPECT_EQ(copy.find("c", 0), 2);
}

TEST(ValList, FindsStringsByText) {
    ValList<Kov::String> names;
    names.add("Class");
    // A concatenated Kov::String is a different object from the literal, so the finds below match
    // by text.
    names.add(Kov::String("Asso") + "ciation");
    names.add("Class");
    EXPECT_EQ(names.find("Association", 0), 1);
    EXPECT_EQ(names.find(Kov::String("Cla") + "ss", 1), 2);
    // remove() takes only the first "Class", leaving {"Association", "Class"}.
    names.remove("Class");
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(names.at(0) == "Association");
    EXPECT_TRUE(names.at(1) == "Class");
}

// A list of a million ids (a long link list) is released, cleared and
// replaced without one call level per node.
TEST(ValList, AMillionIdsAreReleasedWithoutDeepRecursion) {
    // A million nodes would exhaust the stack if releasing a node released the next one
    // recursively.
    const unsigned long count = 1000000;
    auto list = std::make_unique<ValList<unsigned long>>();
    for (unsigned long id = 1; id <= count; ++id) list->add(id);
    ASSERT_EQ(list->size(), static_cast<int>(count));
    EXPECT_EQ(list->at(static_cast<int>(count) - 1), count);

    ValList<unsigned long> copy = *list;
    // Destroying the original releases its nodes while the copy keeps its own.
    list.reset();
    // Assigning an empty list releases the copy's million nodes.
    copy = ValList<unsigned long>();
    EXPECT_EQ(copy.size(), 0);

    for (unsigned long id = 1; id <= count; ++id) copy.add(id);
    // clear() releases a million nodes a second way.
    copy.clear();
    EXPECT_EQ(copy.size(), 0);
}

TEST(ValListIterator, KeepsAnsweringFalseAfterTheEnd) {
    ValList<int> list = listOf({1});
    ValListIterator<int> it(list);
    EXPECT_TRUE(it.next());
    EXPECT_FALSE(it.next());
    EXPECT_FALSE(it.next());
    // Once past the end the iterator stays there, even when values are appended later.
    list.add(2);
    EXPECT_FALSE(it.next());
}

TEST(ValListIterator, SeesAppendsButNotWhenMadeOnAnEmptyList) {
    ValList<int> list;
    // Made on an empty list, this iterator has no node to start from and never sees the later add.
    ValListIterator<int> early(list);
    list.add(1);
    EXPECT_FALSE(early.next());

    ValListIterator<int> it(list);
    ASSERT_TRUE(it.next());
    list.add(2);
    list.add(3);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.value(), 2);
    // Removes 3 before the iterator reached it, so the next step ends the walk instead of visiting
    // it.
    list.removeAt(2);  // not yet reached: skipped
    EXPECT_FALSE(it.next());
}

// A copy made before the first next() must stand in front of the list's
// head, not in front of the iterator it was copied from.
TEST(ValListIterator, ACopyOutlivesItsOriginal) {
    ValList<int> list = listOf({1, 2});
    auto original = std::make_unique<ValListIterator<int>>(list);
    // Copied before any next(), so it must start from the list's head.
    ValListIterator<int> unstarted(*original);
    ASSERT_TRUE(original->next());
    // Copied after the first next(), so it continues after value 1.
    ValListIterator<int> started(*original);
    // Destroying the original must leave both copies usable.
    original.reset();

    ASSERT_TRUE(unstarted.next());
    EXPECT_EQ(unstarted.value(), 1);
    ASSERT_TRUE(started.next());
    EXPECT_EQ(started.value(), 2);
    EXPECT_FALSE(started.next());
}

// Counts how many of its kind are deleted.
struct Tracked {
    explicit Tracked(int* aDeletions) : deletions(aDeletions) {}
    // Each destruction bumps the shared counter, so a test can count deletions; the destructor is
    // virtual.
    virtual ~Tracked() { ++*deletions; }
    int* deletions;
};

// Gathers the stored pointers in iteration order.
std::vector<int*> itemsOf(const PtrList<int>& aList) {
    std::vector<int*> items;
    PtrListIterator<int> it(aList);
    while (it.next()) items.push_back(it.value());
    return items;
}

TEST(PtrList, PositionalEditsAndRemovalReturnThePointers) {
    int a = 0, b = 0, c = 0;
    PtrList<int> list;
    list.insert(&b, 0);
    list.insert(&a, 0);
    // Inserting at the size, here 2, appends after the last node.
    list.insert(&c, 2);
    EXPECT_EQ(itemsOf(list), (std::vector<int*>{&a, &b, &c}));
    EXPECT_EQ(list.at(2), &c);
    EXPECT_EQ(list[0], &a);

    // removeAt returns the pointer it took out of the list.
    EXPECT_EQ(list.removeAt(2), &c);
    list.add(&c);
    EXPECT_EQ(itemsOf(list), (std::vector<int*>{&a, &b, &c}));
    // The later add lands at index 2, so the tail moved back correctly on removal.
    EXPECT_EQ(list.at(2), &c);

    EXPECT_EQ(list.removeAt(0), &a);
    EXPECT_EQ(list.removeAt(0), &b);
    EXPECT_EQ(list.removeAt(0), &c);
    EXPECT_EQ(list.size(), 0);
    list.add(&a);
    EXPECT_EQ(list.at(0), &a);
}

TEST(PtrList, RemoveAndFindUsePointerIdentity) {
    // All three ints hold 1, so only pointer identity can tell them apart.
    int a = 1, b = 1, absent = 1;
    PtrList<int> list;
    list.add(&a);
    list.add(&b);
    list.add(&a);
    // Starting at 1 skips the first &a and finds the second at index 2.
    EXPECT_EQ(list.find(&a, 1), 2);
    EXPECT_EQ(list.find(&b, 2), -1);
    EXPECT_EQ(list.find(&a, 3), -1);
    EXPECT_TRUE(list.contains(&b));
    EXPECT_FALSE(list.contains(&absent));

    // Removing a pointer not in the list returns nullptr and keeps the size.
    EXPECT_EQ(list.remove(&absent), nullptr);
    EXPECT_EQ(list.size(), 3);
    // remove() takes the first &a, leaving {&b, &a}.
    EXPECT_EQ(list.remove(&a), &a);
    EXPECT_EQ(itemsOf(list), (std::vector<int*>{&b, &a}));
}

TEST(PtrList, MergeMovesTheNodes) {
    int a = 0, b = 0, c = 0, d = 0;
    PtrList<int> target;
    PtrList<int> source;
    source.add(&a);
    source.add(&b);
    source.add(&c);

    // Merging moves the source's nodes to the target's end and leaves the source empty.
    target.merge(&source);
    EXPECT_EQ(target.size(), 3);
    EXPECT_EQ(source.size(), 0);
    EXPECT_EQ(itemsOf(source), std::vector<int*>{});

    target.merge(&source);  // an empty source changes nothing
    EXPECT_EQ(target.size(), 3);

    source.add(&d);
    target.merge(&source);
    target.add(&a);
    EXPECT_EQ(itemsOf(target), (std::vector<int*>{&a, &b, &c, &d, &a}));
    EXPECT_EQ(target.at(4), &a);
    // The source stays usable after a merge: an add gives a one-item list.
    source.add(&b);
    EXPECT_EQ(itemsOf(source), std::vector<int*>{&b});
}

TEST(PtrList, MergeWithItselfOrNullDoesNothing) {
    int a = 0, b = 0;
    PtrList<int> list;
    list.add(&a);
    list.add(&b);
    // Merging a list into itself or from nullptr is a no-op.
    list.merge(&list);
    list.merge(nullptr);
    EXPECT_EQ(itemsOf(list), (std::vector<int*>{&a, &b}));
    EXPECT_EQ(list.size(), 2);
    list.add(&a);
    // The tail still points at the last node, so add lands at index 2.
    EXPECT_EQ(list.at(2), &a);
}

TEST(PtrList, CopiesShareTheObjectsButNotTheNodes) {
    int a = 0, b = 0;
    PtrList<int> list;
    list.add(&a);
    list.add(&b);
    // The copy has its own nodes pointing at the same ints, so removing from it leaves the
    // original alone.
    PtrList<int> copy(list);
    copy.removeAt(0);
    EXPECT_EQ(itemsOf(list), (std::vector<int*>{&a, &b}));
    EXPECT_EQ(itemsOf(copy), std::vector<int*>{&b});

    PtrList<int>& same = copy;
    copy = same;
    EXPECT_EQ(itemsOf(copy), std::vector<int*>{&b});
    // Appending the copy to itself doubles its single pointer.
    copy += same;
    EXPECT_EQ(itemsOf(copy), (std::vector<int*>{&b, &b}));
    copy = list;
    EXPECT_EQ(itemsOf(copy), (std::vector<int*>{&a, &b}));
}

TEST(PtrList, ClearAndDeleteDeletesEachObjectAndSkipsNull) {
    int deletions = 0;
    PtrList<Tracked> list;
    list.clearAndDelete();  // empty: nothing to do
    list.add(new Tracked(&deletions));
    list.add(nullptr);
    list.add(new Tracked(&deletions));
    // Deletes the two tracked objects and skips the null entry, so two deletions are counted.
    list.clearAndDelete();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(list.size(), 0);

    Tracked kept(&deletions);
    list.add(&kept);
    // clear() only drops the nodes and deletes nothing.
    list.clear();
    {
        PtrList<Tracked> other;
        other.add(&kept);
    }
    // Neither clear() nor destroying a list that holds `kept` deleted it, so the count stays at 2.
    EXPECT_EQ(deletions, 2);
    list.add(&kept);
    EXPECT_EQ(list.at(0), &kept);
}

TEST(PtrListIterator, KeepsAnsweringFalseAfterTheEnd) {
    int a = 0;
    PtrList<int> list;
    // Made on an empty list, this iterator never sees the later add.
    PtrListIterator<int> empty(list);
    list.add(&a);
    EXPECT_FALSE(empty.next());

    PtrListIterator<int> it(list);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.value(), &a);
    EXPECT_FALSE(it.next());
    EXPECT_FALSE(it.next());
}

TEST(Lists, CompareByIdentity) {
    const ValList<int> one = listOf({1, 2});
    const ValList<int> other = listOf({1, 2});
    EXPECT_TRUE(one == one);
    // == compares addresses, so two lists with the same contents are unequal.
    EXPECT_FALSE(one == other);
    // hash() answers the list's own address cast to long.
    EXPECT_EQ(ValList<int>::hash(one), reinterpret_cast<long>(&one));
    EXPECT_NE(ValList<int>::hash(one), ValList<int>::hash(other));

    PtrList<int> p;
    PtrList<int> q;
    EXPECT_TRUE(p == p);
    EXPECT_FALSE(p == q);
    EXPECT_EQ(PtrList<int>::hash(q), reinterpret_cast<long>(&q));
}

}  // namespace
