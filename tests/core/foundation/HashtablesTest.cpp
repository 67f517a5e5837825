// Tests of the hash tables: where keys land (the 32-bit bucket rule), the
// order of iteration before and after growth, the growth threshold, the
// results of set, get and remove, copying, releasing and identity.
#include <db/Hashtables.h>
#include <db/String.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Kov::ValPtrHashtable;
using Kov::ValPtrHashtableIterator;
using Kov::ValValHashtable;
using Kov::ValValHashtableIterator;

// The object-id tables hash an id to itself.
long idHash(const unsigned long& anId) { return static_cast<long>(anId); }
// Sends every key to bucket 0, so a table using it shows which hash function it holds.
long zeroHash(const unsigned long&) { return 0; }

using IdTable = ValValHashtable<unsigned long, std::string>;
using IdPtrTable = ValPtrHashtable<unsigned long, int>;

// The entry count of each bucket, read from dump(), which must number the
// buckets 0, 1, 2, ... in order.
template <class Table>
std::vector<int> bucketCounts(const Table& aTable) {
    // Reads each dump line as index, arrow and count; the loop stops at the end of the text or at
    // the first line that does not parse, and the checks make counts[i] the count of bucket i.
    std::ostringstream out;
    aTable.dump(out);
    std::istringstream lines(out.str());
    std::vector<int> counts;
    int index;
    std::string arrow;
    int count;
    while (lines >> index >> arrow >> count) {
        EXPECT_EQ(index, static_cast<int>(counts.size()));
        EXPECT_EQ(arrow, "=>");
        counts.push_back(count);
    }
    return counts;
}

// The number of dump lines, that is the number of buckets, which is how the tests see growth.
template <class Table>
int bucketCount(const Table& aTable) {
    return static_cast<int>(bucketCounts(aTable).size());
}

// next() moves to the following entry and answers false once none is left; key() is read only
// after a true answer.
std::vector<unsigned long> keysInOrder(const IdTable& aTable) {
    std::vector<unsigned long> keys;
    ValValHashtableIterator<unsigned long, std::string> it(aTable);
    while (it.next()) keys.push_back(it.key());
    return keys;
}

std::vector<unsigned long> keysInOrder(const IdPtrTable& aTable) {
    std::vector<unsigned long> keys;
    ValPtrHashtableIterator<unsigned long, int> it(aTable);
    while (it.next()) keys.push_back(it.key());
    return keys;
}

// Each key's value is its own decimal text, which CopiesOwnTheirEntries reads back.
IdTable tableOf(int aNrOfBuckets, int anIncrement, std::initializer_list<unsigned long> keys) {
    IdTable table(idHash, aNrOfBuckets, anIncrement);
    for (unsigned long key : keys) table.set(key, std::to_string(key));
    return table;
}

struct BucketCase {
    unsigned long id;
    int buckets;
    int expected;
};

// The bucket is |int32(hash) % buckets|: the hash is cut to its low 32 bits
// and read as signed before the remainder is taken.
TEST(Hashtable, AKeyLandsInTheBucketOfItsTruncatedHash) {
    // Worked: 2147483648 is -2147483648 as int32, whose remainder by 25 is -23, bucket 23; -7L
    // keeps low 32 bits that read as -7, bucket 7; 4294967295 reads as -1, bucket 1 of 25 and
    // bucket 0 of 1.
    const std::vector<BucketCase> cases = {
        {0, 25, 0},
        {26, 25, 1},
        {3, 4, 3},
        {2147483647, 25, 22},
        {2147483648, 25, 23},           // int32 -2147483648
        {4294967295, 25, 1},            // int32 -1
        {4294967295, 1, 0},
        {4294967296, 25, 0},            // 2^32 keeps no low bits (not 21)
        {0xFFFFFFFF00000005, 25, 5},
        {static_cast<unsigned long>(-7L), 25, 7},
    };
    // Count and increment are both the case's bucket number, and one key cannot cause growth, so
    // the dump shows exactly that many buckets; get() and contains() must find the key through the
    // same rule.
    for (const BucketCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " in " << c.buckets);
        IdTable table(idHash, c.buckets, c.buckets);
        table.set(c.id, "x");
        std::vector<int> expected(c.buckets, 0);
        expected[c.expected] = 1;
        EXPECT_EQ(bucketCounts(table), expected);
        std::string value;
        EXPECT_TRUE(table.get(c.id, value));
        EXPECT_TRUE(table.contains(c.id));
    }
}

TEST(Hashtable, IteratesBucketByBucketInAppendOrder) {
    // With 25 buckets, 0 and 25 land in bucket 0, 4294967295 and 1 in bucket 1, 3 and 28 in bucket
    // 3; buckets go in index order and each lists its keys as they were set.
    const IdTable table = tableOf(25, 25, {3, 28, 0, 4294967295, 25, 1});
    EXPECT_EQ(keysInOrder(table), (std::vector<unsigned long>{0, 25, 4294967295, 1, 3, 28}));

    // Of 4 buckets, key 4 lands in bucket 0 and key 3 in bucket 3, so 4 comes first though set
    // second; next() keeps answering false after the end.
    IdPtrTable pointers(idHash, 4, 4);
    int a = 0, b = 0;
    pointers.set(3, &a);
    pointers.set(4, &b);
    ValPtrHashtableIterator<unsigned long, int> it(pointers);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.key(), 4u);
    EXPECT_EQ(it.value(), &b);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.key(), 3u);
    EXPECT_EQ(it.value(), &a);
    EXPECT_FALSE(it.next());
    EXPECT_FALSE(it.next());
}

// Growth moves the entries old bucket by old bucket, each in list order;
// the entry that caused the growth comes after them.  Bucket numbers and
// increments below 1 are taken as 1, so such tables still grow.
TEST(Hashtable, GrowthKeepsTheOrderOfTheOldBuckets) {
    // Each pair acts as 1 bucket growing by 1: six keys fit, the seventh grows it to 2, evens (4,
    // 2, 0) go to bucket 0 and odds (5, 3, 1) to bucket 1 in their old order, and 7 follows them.
    const int sizes[][2] = {{1, 1}, {0, 0}, {-3, -3}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " buckets, increment " << size[1]);
        IdTable table = tableOf(size[0], size[1], {5, 4, 3, 2, 1, 0});
        EXPECT_EQ(bucketCounts(table), std::vector<int>{6});
        table.set(7, "7");
        EXPECT_EQ(bucketCounts(table), (std::vector<int>{3, 4}));
        EXPECT_EQ(keysInOrder(table), (std::vector<unsigned long>{4, 2, 0, 5, 3, 1, 7}));
    }

    // Two old buckets (even and odd keys) feeding three new ones: each new
    // bucket takes the entries of old bucket 0 before those of old bucket 1.
    IdTable table = tableOf(2, 1, {3, 0, 9, 6, 15, 12, 1, 2, 5, 4, 7, 8});
    // Twelve keys fill 2 buckets at six each, so key 10 grows the table to 3; by key mod 3, old
    // bucket 0 (0, 6, 12, 2, 4, 8) sends 0, 6, 12 to bucket 0, 4 to bucket 1 and 2, 8 to bucket 2,
    // old bucket 1 (3, 9, 15, 1, 5, 7) follows, and 10 joins bucket 1 last.
    table.set(10, "10");
    EXPECT_EQ(bucketCounts(table), (std::vector<int>{6, 4, 3}));
    EXPECT_EQ(keysInOrder(table),
              (std::vector<unsigned long>{0, 6, 12, 3, 9, 15, 4, 1, 7, 10, 2, 8, 5}));
}

TEST(Hashtable, GrowsWhenMoreThanSixEntriesPerBucket) {
    struct GrowthCase {
        int buckets;
        int increment;
        int keys;
        int bucketsBefore;
        int bucketsAfter;
    };
    // Growth adds the increment, not a multiple: 150 keys are six per bucket of 25 and the 151st
    // makes 50; 300 are six per bucket of 50 and the 301st makes 75; 24 keys fill 4 buckets and
    // the 25th makes 8.
    const std::vector<GrowthCase> cases = {
        {25, 25, 151, 25, 50},
        {25, 25, 301, 50, 75},
        {4, 4, 25, 4, 8},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buckets << " buckets, " << c.keys << " keys");
        IdPtrTable table(idHash, c.buckets, c.increment);
        std::vector<int> objects(c.keys);
        // All keys but the last go in first; after the last one's growth, every key must still
        // find its own object.
        for (int k = 0; k < c.keys - 1; ++k) table.set(1000 + k, &objects[k]);
        EXPECT_EQ(bucketCount(table), c.bucketsBefore);
        EXPECT_EQ(table.set(1000 + c.keys - 1, &objects[c.keys - 1]), nullptr);
        EXPECT_EQ(bucketCount(table), c.bucketsAfter);
        EXPECT_EQ(table.size(), c.keys);
        for (int k = 0; k < c.keys; ++k) EXPECT_EQ(table.get(1000 + k), &objects[k]) << k;
    }
}

// set() returns the pointer it replaced, or nullptr for a new key; remove() returns the pointer it
// took out, or nullptr when the key is absent, leaving the size alone then.
TEST(ValPtrHashtable, SetGetAndRemoveReportWhatTheyReplaced) {
    int a = 0, b = 0;
    IdPtrTable table(idHash, 25, 25);
    EXPECT_EQ(table.set(4294967295, &a), nullptr);
    EXPECT_EQ(table.set(4294967295, &b), &a);
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table.get(4294967295), &b);
    EXPECT_EQ(table.get(1), nullptr);
    EXPECT_FALSE(table.contains(1));

    EXPECT_EQ(table.remove(1), nullptr);
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table.remove(4294967295), &b);
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(table.get(4294967295), nullptr);
    EXPECT_EQ(table.remove(4294967295), nullptr);
}

// set() answers whether the key was already there; a missed get() leaves the out value as it was,
// a hit overwrites it.
TEST(ValValHashtable, SetGetAndRemoveAnswerWhetherTheKeyWasThere) {
    IdTable table(idHash, 4, 4);
    EXPECT_FALSE(table.set(7, "seven"));
    EXPECT_TRUE(table.set(7, "SEVEN"));
    EXPECT_EQ(table.size(), 1);

    std::string value = "untouched";
    EXPECT_FALSE(table.get(8, value));
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(table.get(7, value));
    EXPECT_EQ(value, "SEVEN");

    EXPECT_FALSE(table.remove(8));
    EXPECT_EQ(table.size(), 1);
    EXPECT_TRUE(table.remove(7));
    EXPECT_EQ(table.size(), 0);
    EXPECT_FALSE(table.contains(7));
    EXPECT_FALSE(table.remove(7));
}

TEST(Hashtable, RemovalKeepsTheOrderOfTheRestAndReAddingAppends) {
    // 0, 4, 8 and 12 all share bucket 0 of 4, so their list order is the iteration order.
    IdTable table = tableOf(4, 4, {0, 4, 8, 12});
    EXPECT_TRUE(table.remove(4));
    EXPECT_EQ(keysInOrder(table), (std::vector<unsigned long>{0, 8, 12}));
    // A key set again after removal goes to the end of its bucket, not back to its old place.
    table.set(4, "4");
    EXPECT_EQ(keysInOrder(table), (std::vector<unsigned long>{0, 8, 12, 4}));
    EXPECT_TRUE(table.remove(0));
    EXPECT_TRUE(table.remove(4));
    EXPECT_EQ(keysInOrder(table), (std::vector<unsigned long>{8, 12}));
}

TEST(Hashtable, ClearEmptiesEveryBucketAndKeepsTheirNumber) {
    // Seven keys grow the 1-bucket table to 2 before clear().
    IdTable table = tableOf(1, 1, {1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(bucketCount(table), 2);
    table.clear();
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(bucketCounts(table), (std::vector<int>{0, 0}));
    EXPECT_EQ(keysInOrder(table), std::vector<unsigned long>{});
}

TEST(Hashtable, DumpWritesOneLinePerBucket) {
    IdTable empty(idHash, 4, 4);
    std::ostringstream out;
    empty.dump(out);
    EXPECT_EQ(out.str(), "0 => 0\n1 => 0\n2 => 0\n3 => 0\n");

    // Keys 2 and 5 both land in bucket 2 of 3, so its line counts 2.
    IdPtrTable pointers(idHash, 3, 3);
    int a = 0;
    pointers.set(2, &a);
    pointers.set(5, &a);
    std::ostringstream out2;
    pointers.dump(out2);
    EXPECT_EQ(out2.str(), "0 => 0\n1 => 0\n2 => 2\n");
}

// Counts its destructions in a counter owned by the test.
struct Tracked {
    explicit Tracked(int* aDeletions) : deletions(aDeletions) {}
    ~Tracked() { ++*deletions; }
    int* deletions;
};

// clearAndDelete() deletes the two non-null values and skips the null one, leaving 2 empty
// buckets; after that, clear(), remove() and the table's destruction must only drop the pointer to
// kept, as the count stays 2.
TEST(ValPtrHashtable, ClearAndDeleteDeletesEachObjectAndSkipsNull) {
    int deletions = 0;
    Tracked kept(&deletions);
    {
        ValPtrHashtable<unsigned long, Tracked> table(idHash, 2, 2);
        table.set(1, new Tracked(&deletions));
        table.set(2, nullptr);
        table.set(3, new Tracked(&deletions));
        table.clearAndDelete();
        EXPECT_EQ(deletions, 2);
        EXPECT_EQ(table.size(), 0);
        EXPECT_EQ(table.get(1), nullptr);
        EXPECT_EQ(bucketCount(table), 2);

        table.set(4, &kept);
        table.clear();
        table.set(5, &kept);
        EXPECT_EQ(table.remove(5), &kept);
        table.set(6, &kept);
    }
    EXPECT_EQ(deletions, 2);
}

TEST(ValValHashtable, CopiesOwnTheirEntries) {
    // The original is changed and then destroyed after copying, so the copies pass only if they
    // hold entries of their own; assigned also loses its zeroHash, its 3 buckets and key 99.
    auto original = std::make_unique<IdTable>(tableOf(25, 25, {1, 26, 2}));
    IdTable copy(*original);
    IdTable assigned(zeroHash, 3, 3);
    assigned.set(99, "gone");
    assigned = *original;

    original->set(1, "changed");
    original->remove(2);
    original->set(3, "3");
    original.reset();

    for (IdTable* table : {&copy, &assigned}) {
        EXPECT_EQ(table->size(), 3);
        EXPECT_EQ(bucketCount(*table), 25);
        EXPECT_EQ(keysInOrder(*table), (std::vector<unsigned long>{1, 26, 2}));
        std::string value;
        EXPECT_TRUE(table->get(1, value));
        EXPECT_EQ(value, "1");
        EXPECT_FALSE(table->contains(99));
        EXPECT_FALSE(table->contains(3));
    }
    // The two copies do not share entries with each other either.
    copy.set(4, "4");
    EXPECT_FALSE(assigned.contains(4));
}

// Assignment takes the other table's hash function and increment too.
TEST(ValValHashtable, AssignmentTakesHashFunctionAndIncrement) {
    // After assignment the target has 1 bucket, increment 3 and zeroHash: seven keys exceed six
    // per bucket and grow it to 4, all in bucket 0; with its own increment it would have 2
    // buckets, with idHash the keys would spread.
    IdTable source(zeroHash, 1, 3);
    IdTable target(idHash, 4, 1);
    target = source;
    for (unsigned long key = 1; key <= 7; ++key) target.set(key, "v");
    EXPECT_EQ(bucketCounts(target), (std::vector<int>{7, 0, 0, 0}));
    EXPECT_EQ(source.size(), 0);
}

TEST(ValPtrHashtable, CopiesShareTheObjectsButNotTheBuckets) {
    int a = 0, b = 0;
    IdPtrTable table(idHash, 2, 2);
    table.set(1, &a);
    // The copy holds the same pointers, with no object copied, but entries of its own, so its
    // set() and remove() leave the original's entries as they were.
    IdPtrTable copy(table);
    EXPECT_EQ(copy.get(1), &a);
    copy.set(2, &b);
    copy.remove(1);
    EXPECT_EQ(table.get(1), &a);
    EXPECT_FALSE(table.contains(2));

    // Assignment replaces every entry: key 1, removed from copy, is gone from table too.
    table = copy;
    EXPECT_EQ(keysInOrder(table), std::vector<unsigned long>{2});
}

TEST(Hashtable, AssigningATableToItselfChangesNothing) {
    IdTable values = tableOf(4, 4, {1, 2});
    IdTable& sameValues = values;
    // Self-assignment through a reference must neither empty nor duplicate the entries.
    values = sameValues;
    EXPECT_EQ(keysInOrder(values), (std::vector<unsigned long>{1, 2}));

    int a = 0;
    IdPtrTable pointers(idHash, 4, 4);
    pointers.set(1, &a);
    IdPtrTable& samePointers = pointers;
    pointers = samePointers;
    EXPECT_EQ(pointers.get(1), &a);
    EXPECT_EQ(pointers.size(), 1);
}

TEST(Hashtable, IteratorOverAnEmptyTableAnswersFalseAtOnce) {
    IdTable values(idHash, 4, 4);
    ValValHashtableIterator<unsigned long, std::string> it(values);
    EXPECT_FALSE(it.next());
    EXPECT_FALSE(it.next());

    IdPtrTable pointers(idHash, 4, 4);
    ValPtrHashtableIterator<unsigned long, int> pit(pointers);
    EXPECT_FALSE(pit.next());
}

TEST(ValValHashtableIterator, ValuesAreWritableInPlace) {
    IdTable table = tableOf(4, 4, {1, 2});
    {
        // value() returns a reference into the entry, so the appended text stays in the table.
        ValValHashtableIterator<unsigned long, std::string> it(table);
        while (it.next()) it.value() += "!";
    }
    std::string value;
    ASSERT_TRUE(table.get(2, value));
    EXPECT_EQ(value, "2!");
}

// Entries added without growth are delivered when they land in a bucket
// that the iteration has not finished.
TEST(Hashtable, IterationDeliversEntriesAddedToUnfinishedBuckets) {
    // With 4 buckets, 4 joins bucket 0 behind the current 0 and is delivered next, 2 lands in
    // bucket 2 not yet reached, and 8 goes to bucket 0 after it is done and is missed; five
    // entries cause no growth.
    IdTable table = tableOf(4, 4, {0, 1});
    std::vector<unsigned long> seen;
    ValValHashtableIterator<unsigned long, std::string> it(table);
    while (it.next()) {
        seen.push_back(it.key());
        if (it.key() == 0) {
            table.set(4, "same bucket, appended");
            table.set(2, "later bucket");
        }
        if (it.key() == 1) table.set(8, "finished bucket");
    }
    EXPECT_EQ(seen, (std::vector<unsigned long>{0, 4, 1, 2}));
}

TEST(Hashtable, IteratorsOwningABucketIteratorCannotBeCopied) {
    // Copying is ruled out in the iterator types themselves, read here through the standard type
    // traits.
    EXPECT_FALSE((std::is_copy_constructible_v<ValPtrHashtableIterator<unsigned long, int>>));
    EXPECT_FALSE((std::is_copy_assignable_v<ValValHashtableIterator<unsigned long, int>>));
}

// The tables keyed by name hash with String::hash; the hashes of these names
// are 97, 49667, 50908768, 1165741572, -107245983 and -23.
TEST(Hashtable, NamesLandInTheBucketsOfTheirStringHash) {
    using Kov::String;
    int objects[6] = {};
    const char* const names[] = {"a", "ab", "abc", "abcd", "abcde", "\xE9"};
    ValPtrHashtable<String, int> table(String::hash, 25, 25);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(table.set(String(names[i]), &objects[i]), nullptr);

    // Negative hashes take the absolute remainder, so -107245983 gives 8 and -23 gives 23; 97 and
    // 1165741572 both give 22, where a is listed before abcd as they were set.
    std::vector<int> expected(25, 0);
    for (int bucket : {22, 17, 18, 22, 8, 23}) ++expected[bucket];
    EXPECT_EQ(bucketCounts(table), expected);

    std::vector<std::string> order;
    // it.key() is a String; its const char* conversion gives the text to compare.
    ValPtrHashtableIterator<String, int> it(table);
    while (it.next()) order.push_back(static_cast<const char*>(it.key()));
    EXPECT_EQ(order, (std::vector<std::string>{"abcde", "ab", "abc", "a", "abcd", "\xE9"}));

    // Keys compare by text, not by buffer.
    EXPECT_EQ(table.get(String("ab") + "c"), &objects[2]);
    EXPECT_EQ(table.remove(String("a") + "bcd"), &objects[3]);
    EXPECT_FALSE(table.contains("abcd"));
    EXPECT_EQ(table.size(), 5);
}

// The driver manager's table: 4 buckets growing by 4, names as keys and
// copies of values held.
TEST(ValValHashtable, NameTableGrowsAndKeepsEveryName) {
    using Kov::String;
    // Twenty-five names exceed 4 × 6 = 24 and grow the table to 8 buckets; each set() answers
    // false as every name is new.
    ValValHashtable<String, String> table(String::hash, 4, 4);
    for (int i = 0; i < 25; ++i) {
        String name = String("kovdriver") + String(i);
        EXPECT_FALSE(table.set(name, name + ".so"));
    }
    EXPECT_EQ(bucketCount(table), 8);
    // The copy is taken before clear(), so its 25 names and values must outlive the original's
    // emptying.
    ValValHashtable<String, String> copy(table);
    table.clear();
    for (int i = 0; i < 25; ++i) {
        String library;
        ASSERT_TRUE(copy.get(String("kovdriver") + String(i), library)) << i;
        EXPECT_EQ(library, String("kovdriver") + String(i) + ".so");
    }
    // Setting an existing name replaces its value, answers true and keeps the size at 25.
    EXPECT_TRUE(copy.set("kovdriver0", "other.so"));
    EXPECT_EQ(copy.size(), 25);
}

// == compares addresses, so two empty tables alike in every setting differ; hash() is the table's
// address as a long.
TEST(Hashtable, CompareByIdentity) {
    const IdTable one(idHash, 4, 4);
    const IdTable other(idHash, 4, 4);
    EXPECT_TRUE(one == one);
    EXPECT_FALSE(one == other);
    EXPECT_EQ(IdTable::hash(one), reinterpret_cast<long>(&one));

    const IdPtrTable p(idHash, 4, 4);
    const IdPtrTable q(idHash, 4, 4);
    EXPECT_TRUE(p == p);
    EXPECT_FALSE(p == q);
    EXPECT_EQ(IdPtrTable::hash(q), reinterpret_cast<long>(&q));
}

}  // namespace
