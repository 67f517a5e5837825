// Tests of the growable vectors: additive growth and lazy storage, element
// moves, identity comparison, the pointer vector's range-checked access and
// ownership rules, and the snapshot iterators.
#include <db/String.h>
#include <db/Vectors.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Kov::PtrVector;
using Kov::PtrVectorIterator;
using Kov::String;
using Kov::ValVector;
using Kov::ValVectorIterator;

namespace {

// Shows the storage that the vectors keep to themselves.
template <class T>
struct ValProbe : ValVector<T> {
    using ValVector<T>::ValVector;
    // Exposes the protected myData pointer, which stays null while the vector holds no storage.
    const T* storage() const { return this->myData; }
};

// Copies the elements by index through operator[] into a std::vector, so whole contents compare in
// one check.
template <class T>
std::vector<T> contents(const ValVector<T>& v) {
    std::vector<T> out;
    for (int i = 0; i < v.size(); ++i) out.push_back(v[i]);
    return out;
}

// Like contents, but turns each String into a std::string so that gtest compares text and not
// pointers.
std::vector<std::string> texts(const ValVector<String>& v) {
    std::vector<std::string> out;
    for (int i = 0; i < v.size(); ++i) out.emplace_back(v[i]);
    return out;
}

// Records the order in which its objects are destroyed.
struct Tracked {
    // Holds a reference to the log, so the log must outlive every Tracked that writes to it.
    Tracked(std::vector<int>& aLog, int anId) : myLog(aLog), myId(anId) {}
    ~Tracked() { myLog.push_back(myId); }
    std::vector<int>& myLog;
    int myId;
};

// ---------------------------------------------------------------------------
// ValVector

TEST(ValVector, AllocatesAtTheFirstAddAndGrowsByTheIncrement) {
    // A default ValVector reports capacity 10 and increment 10 but has no storage until the first
    // add.
    ValProbe<String> v;
    EXPECT_EQ(v.getCapacity(), 10);
    EXPECT_EQ(v.getIncrement(), 10);
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.storage(), nullptr);

    std::vector<int> capacities;
    // Growth adds the increment rather than doubling: adds 1 to 10 fit in 10, the 11th add (index
    // 10) grows to 20, and the 21st add grows to 30.
    for (int i = 0; i < 21; ++i) {
        v.add(String(i));
        capacities.push_back(v.getCapacity());
    }
    EXPECT_EQ(capacities[0], 10);
    EXPECT_EQ(capacities[9], 10);
    EXPECT_EQ(capacities[10], 20);
    EXPECT_EQ(capacities[19], 20);
    EXPECT_EQ(capacities[20], 30);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(v[i].parseInt(), i);
}

// clear releases the storage but keeps capacity 30, so the next add allocates 30 slots again.
TEST(ValVector, ClearFreesTheStorageAndKeepsTheCapacity) {
    ValProbe<int> v;
    for (int i = 0; i < 25; ++i) v.add(i);
    ASSERT_EQ(v.getCapacity(), 30);
    v.clear();
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.storage(), nullptr);
    EXPECT_EQ(v.getCapacity(), 30);
    v.add(7);
    EXPECT_NE(v.storage(), nullptr);
    EXPECT_EQ(v.getCapacity(), 30);
    EXPECT_EQ(contents(v), std::vector<int>{7});
}

// setCapacity with the current value changes nothing, not even the pointer. A value below the size
// is raised to the size, so 3 gives 5, and the next add then grows by the increment to 15. On an
// empty vector, setCapacity allocates exactly the requested slots.
TEST(ValVector, SetCapacityNeverDropsElements) {
    ValProbe<int> v;
    for (int i = 0; i < 5; ++i) v.add(i);
    const int* before = v.storage();
    v.setCapacity(10);  // unchanged: nothing happens
    EXPECT_EQ(v.storage(), before);
    v.setCapacity(3);
    EXPECT_EQ(v.getCapacity(), 5);
    EXPECT_EQ(contents(v), (std::vector<int>{0, 1, 2, 3, 4}));
    v.add(5);  // full: grows by the increment
    EXPECT_EQ(v.getCapacity(), 15);

    ValProbe<int> empty;
    empty.setCapacity(4);
    EXPECT_NE(empty.storage(), nullptr);
    EXPECT_EQ(empty.getCapacity(), 4);
}

// insert takes the value first, then the index, and an index equal to the size appends. removeAt
// shifts later elements down: {1,2,3,4} minus index 0 gives {2,3,4}, then minus index 1 gives
// {2,4}.
TEST(ValVector, InsertAndRemoveMoveTheRest) {
    ValProbe<int> v;
    v.insert(2, 0);  // allocates first
    EXPECT_NE(v.storage(), nullptr);
    v.insert(4, 1);  // at size: appends
    v.insert(1, 0);
    v.insert(3, 2);
    EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3, 4}));
    v.removeAt(0);
    v.removeAt(1);
    EXPECT_EQ(contents(v), (std::vector<int>{2, 4}));
    v.removeAt(1);
    EXPECT_EQ(contents(v), std::vector<int>{2});
}

TEST(ValVector, AddingItsOwnElementSurvivesGrowth) {
    // With capacity 1 and increment 1, each add reallocates while its argument refers into the
    // storage being replaced. The three equal texts show the value survives the move.
    ValVector<String> v(1, 1);
    v.add("first");
    v.add(v[0]);  // the storage that v[0] lives in is replaced
    v.insert(v[1], 0);
    EXPECT_EQ(texts(v), (std::vector<std::string>{"first", "first", "first"}));
}

// find returns the first index at or after start, or -1; a start equal to the size gives -1.
// remove deletes only the first match and ignores an absent value.
TEST(ValVector, FindRemoveAndContains) {
    ValVector<int> v;
    for (int x : {5, 7, 5, 9}) v.add(x);
    EXPECT_EQ(v.find(5, 0), 0);
    EXPECT_EQ(v.find(5, 1), 2);
    EXPECT_EQ(v.find(7, 2), -1);
    EXPECT_EQ(v.find(5, 4), -1);
    EXPECT_EQ(v.find(5, -3), 0);  // a negative start searches from the front
    EXPECT_TRUE(v.contains(9));
    EXPECT_FALSE(v.contains(6));
    v.remove(5);
    EXPECT_EQ(contents(v), (std::vector<int>{7, 5, 9}));
    v.remove(6);
    EXPECT_EQ(contents(v), (std::vector<int>{7, 5, 9}));
}

// at and operator[] both return writable references, so a write through either one is read back
// through the other.
TEST(ValVector, AtGivesAWritableReference) {
    ValVector<bool> v;
    v.add(false);
    v.at(0) = true;
    EXPECT_TRUE(v[0]);
    v[0] = false;
    EXPECT_FALSE(v.at(0));
}

// Assignment and copy construction take the source's capacity, increment and elements into
// separate storage, so later writes to the target leave the source unchanged.
TEST(ValVector, AssignmentCopiesIntoStorageOfItsOwn) {
    ValProbe<String> source(4, 3);
    source.add("a");
    source.add("b");
    ValProbe<String> target;
    target.add("old");
    target = source;
    EXPECT_EQ(texts(target), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(target.getCapacity(), 4);
    EXPECT_EQ(target.getIncrement(), 3);
    EXPECT_NE(target.storage(), source.storage());
    target[0] = "changed";
    EXPECT_STREQ(source[0], "a");

    ValProbe<String> copied(source);
    EXPECT_EQ(texts(copied), (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(copied.storage(), source.storage());

    // Even an empty vector without storage gives the target storage.
    ValProbe<int> empty;
    ValProbe<int> assigned(3, 3);
    assigned.add(1);
    // Even when the source has no storage, the target ends up with storage and the source's
    // capacity of 10.
    assigned = empty;
    EXPECT_NE(assigned.storage(), nullptr);
    EXPECT_EQ(assigned.getCapacity(), 10);
    EXPECT_EQ(assigned.size(), 0);

    ValProbe<String>& alias = source;
    // Self-assignment through an alias keeps the elements intact.
    source = alias;
    EXPECT_EQ(texts(source), (std::vector<std::string>{"a", "b"}));
}

// Twelve adds store every element even when the capacity or increment is zero or negative.
TEST(ValVector, CapacityOrIncrementBelowOneStillGrows) {
    struct Case {
        int capacity;
        int increment;
    } cases[] = {{0, 10}, {0, 0}, {10, 0}, {1, -5}, {-3, 10}};
    for (const Case& c : cases) {
        ValVector<int> v(c.capacity, c.increment);
        for (int i = 0; i < 12; ++i) v.add(i);
        EXPECT_EQ(v.size(), 12) << c.capacity << "/" << c.increment;
        EXPECT_EQ(v[11], 11);
        EXPECT_GE(v.getCapacity(), 12);
    }
    ValVector<int> v;
    v.setCapacity(0);
    v.add(1);
    EXPECT_EQ(contents(v), std::vector<int>{1});
}

// == compares addresses, so two vectors with equal contents are unequal. hash is the object's
// address as a long.
TEST(ValVector, ComparesByIdentity) {
    ValVector<int> a;
    ValVector<int> b;
    a.add(1);
    b.add(1);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == a);
    EXPECT_EQ(ValVector<int>::hash(a), reinterpret_cast<long>(&a));
}

// Deleting a derived object through a ValVector<String> pointer runs the derived destructor, so
// Counted's destructor runs exactly once.
TEST(ValVector, DeletedThroughABasePointer) {
    // The derived part's members are destroyed too (the leak checker would
    // also see a String left behind).
    struct Counted {
        int* destroyed;
        ~Counted() { ++*destroyed; }
    };
    struct Named : ValVector<String> {
        explicit Named(int* aCount) : counted{aCount} {}
        Counted counted;
        String extra{"owned"};
    };
    int destroyed = 0;
    ValVector<String>* v = new Named(&destroyed);
    v->add("x");
    delete v;
    EXPECT_EQ(destroyed, 1);
}

// ---------------------------------------------------------------------------
// PtrVector

TEST(PtrVector, HasStorageFromTheStartAndGrowsByTheIncrement) {
    // A PtrVector starts with storage and grows additively, giving capacity 10, then 20 from the
    // 11th add and 30 from the 21st.
    int items[21];
    PtrVector<int> v;
    EXPECT_EQ(v.getCapacity(), 10);
    for (int i = 0; i < 21; ++i) {
        v.add(&items[i]);
        EXPECT_EQ(v.getCapacity(), i < 10 ? 10 : i < 20 ? 20 : 30);
    }
    for (int i = 0; i < 21; ++i) EXPECT_EQ(v[i], &items[i]);
}

// at and operator[] return nullptr for an index outside 0..size-1. setAt returns the pointer it
// replaced when the index is in range; outside the range it returns nullptr and stores nothing,
// which the unchanged size and the later add at index 2 confirm.
TEST(PtrVector, OutOfRangeAccessAnswersNull) {
    int a = 1, b = 2, c = 3;
    PtrVector<int> v;
    v.add(&a);
    v.add(&b);
    EXPECT_EQ(v.at(-1), nullptr);
    EXPECT_EQ(v.at(2), nullptr);
    EXPECT_EQ(v[2], nullptr);
    EXPECT_EQ(v.setAt(&c, 1), &b);
    EXPECT_EQ(v[1], &c);
    // Out of range nothing is stored (not even in a spare slot).
    EXPECT_EQ(v.setAt(&a, 2), nullptr);
    EXPECT_EQ(v.setAt(&a, -1), nullptr);
    EXPECT_EQ(v.size(), 2);
    v.add(&b);
    EXPECT_EQ(v[2], &b);
}

// Traced: add b gives [b], insert a at 0 gives [a,b], insert c at 2 gives [a,b,c], and add a gives
// [a,b,c,a]. remove(&a) drops the first a, giving [b,c,a], and removeAt(1) returns c, leaving
// [b,a].
TEST(PtrVector, InsertRemoveAndFind) {
    int a = 1, b = 2, c = 3, absent = 4;
    PtrVector<int> v;
    v.add(&b);
    v.insert(&a, 0);
    v.insert(&c, 2);
    v.add(&a);
    EXPECT_EQ(v.find(&a, 0), 0);
    EXPECT_EQ(v.find(&a, 1), 3);
    EXPECT_EQ(v.find(&a, -2), 0);
    EXPECT_TRUE(v.contains(&c));
    EXPECT_EQ(v.remove(&absent), nullptr);
    EXPECT_EQ(v.size(), 4);
    EXPECT_EQ(v.remove(&a), &a);
    EXPECT_EQ(v.removeAt(1), &c);
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0], &b);
    EXPECT_EQ(v[1], &a);
}

// clearAndDelete deletes the non-null elements in index order, so the log reads 1,2,3, and the
// null slot is skipped. The capacity of 10 is kept.
TEST(PtrVector, ClearAndDeleteDeletesInIndexOrderAndSkipsNull) {
    std::vector<int> log;
    PtrVector<Tracked> v;
    v.add(new Tracked(log, 1));
    v.add(nullptr);
    v.add(new Tracked(log, 2));
    v.add(new Tracked(log, 3));
    v.clearAndDelete();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.getCapacity(), 10);
}

// Copying, assignment, clear and self-assignment never delete a pointee, so the log stays empty
// after all these vectors leave scope.
TEST(PtrVector, NeverOwnsWithoutBeingTold) {
    std::vector<int> log;
    Tracked kept(log, 1);
    {
        PtrVector<Tracked> v;
        v.add(&kept);
        PtrVector<Tracked> copy(v);
        EXPECT_EQ(copy[0], &kept);
        PtrVector<Tracked> assigned(2, 2);
        assigned = v;
        EXPECT_EQ(assigned[0], &kept);
        v.clear();
        EXPECT_EQ(v.size(), 0);
        EXPECT_EQ(copy.size(), 1);
        PtrVector<Tracked>& alias = copy;
        copy = alias;
        EXPECT_EQ(copy[0], &kept);
    }
    EXPECT_TRUE(log.empty());
}

// Adding all twelve pointers works even when the capacity or increment is zero or negative.
TEST(PtrVector, CapacityOrIncrementBelowOneStillGrows) {
    int items[12];
    struct Case {
        int capacity;
        int increment;
    } cases[] = {{0, 10}, {0, 0}, {10, 0}, {-3, -3}};
    for (const Case& c : cases) {
        PtrVector<int> v(c.capacity, c.increment);
        for (int& item : items) v.add(&item);
        EXPECT_EQ(v.size(), 12);
        EXPECT_EQ(v[11], &items[11]);
    }
    PtrVector<int> v;
    v.setCapacity(0);
    v.add(&items[0]);
    EXPECT_EQ(v[0], &items[0]);
}

// Two empty vectors are unequal because == compares addresses, and hash is the address as a long.
TEST(PtrVector, ComparesByIdentity) {
    PtrVector<int> a;
    PtrVector<int> b;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(b == b);
    EXPECT_EQ(PtrVector<int>::hash(b), reinterpret_cast<long>(&b));
}

// ---------------------------------------------------------------------------
// Iterators

TEST(VectorIterators, WalkTheElementsPresentWhenMade) {
    // The walk stops after the three elements present when the iterator was made: the 4 added
    // later is never visited, while the in-place change at index 2 is read as 30. Once the end is
    // reached, next keeps returning false.
    ValVector<int> values;
    for (int x : {1, 2, 3}) values.add(x);
    ValVectorIterator<int> it(values);
    std::vector<int> seen;
    while (it.next()) {
        seen.push_back(it.value());
        if (seen.size() == 1) {
            values.add(4);       // within the capacity: no reallocation
            values[2] = 30;      // changed in place: seen
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 30}));
    EXPECT_FALSE(it.next());

    int a = 1, b = 2;
    PtrVector<int> pointers;
    pointers.add(&a);
    PtrVectorIterator<int> pit(pointers);
    // A pointer added after the iterator was made is not visited.
    pointers.add(&b);
    ASSERT_TRUE(pit.next());
    EXPECT_EQ(pit.value(), &a);
    EXPECT_FALSE(pit.next());

    ValVector<String> none;
    // Over an empty vector with no storage, next returns false at once.
    ValVectorIterator<String> empty(none);
    EXPECT_FALSE(empty.next());
}

}  // namespace
