// Hashtables.h: chained hash tables from key values to pointers or values.
//
// ValPtrHashtable<K,T> maps a key to a pointer of an object that it does not
// own (only clearAndDelete deletes the objects).  ValValHashtable<K,V> maps a
// key to a value held in the table; V must be default-constructible and
// assignable.  K must be default-constructible, assignable and comparable
// with ==.  A key occurs at most once in a table.
//
// A table is made with its hash function, its number of buckets and the
// number of buckets to add when it grows (at least 1 each; smaller numbers
// are taken as 1).  The bucket of a key is |int32(hash(key)) % buckets|: the
// hash truncated to 32 bits, the remainder taking the sign of the hash.  Each
// bucket is a ValList of entries in the order they were added.  Adding a key
// that makes the table hold more than six entries per bucket first adds the
// increment to the number of buckets and moves every entry to its new
// bucket, old bucket by old bucket, each in list order.
//
// Iterators deliver the entries bucket by bucket from bucket 0, and within a
// bucket in list order; callers rely on this order.  While an iterator is in
// use the table must not grow, be assigned or be destroyed, and the current
// entry must not be removed (note the keys and remove them afterwards).
// Entries added without growth to a bucket the iteration has not finished
// are delivered.  Iterators cannot be copied.
//
// Copying a table copies its keys, and the values of a ValValHashtable; a
// copied ValPtrHashtable points to the same objects.  Tables compare by
// identity: a table is == only to itself, and hash() of a table is its
// address.
//
// Thread-safety: none.  A table and its iterators belong to one thread at a
// time; shared tables are guarded by their owner's mutex.
#ifndef KOV_DB_HASHTABLES_H
#define KOV_DB_HASHTABLES_H

#include <db/Lists.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>

namespace Kov {

// An entry of a ValPtrHashtable.  Entries are equal when their keys are.
template <class K, class T>
class ValPtrAssoc {
public:
    ValPtrAssoc() : myKey(), myValue(nullptr) {}
    ValPtrAssoc(const K& aKey, T* aValue) : myKey(aKey), myValue(aValue) {}

    bool operator==(const ValPtrAssoc& other) const { return myKey == other.myKey; }

    K myKey;
    T* myValue;
};

// An entry of a ValValHashtable.  Entries are equal when their keys are.
template <class K, class V>
class ValValAssoc {
public:
    ValValAssoc() : myKey(), myValue() {}
    ValValAssoc(const K& aKey, const V& aValue) : myKey(aKey), myValue(aValue) {}

    bool operator==(const ValValAssoc& other) const { return myKey == other.myKey; }

    K myKey;
    V myValue;
};

namespace detail {

template <class K, class Entry> class ChainedHashtableIterator;

// The bucket array and everything about it that both tables share: placing,
// finding, adding and taking out entries, growth, copying, clear and dump.
template <class K, class Entry>
class ChainedHashtable {
public:
    using HashFunction = long (*)(const K&);
    using Bucket = ValList<Entry>;

    // Whether an entry with an equal key is in the table.
    bool contains(const K& aKey) const { return findEntry(aKey) != nullptr; }

    // Empties every bucket; the number of buckets stays.
    void clear() {
        for (int index = 0; index < myNrOfBuckets; ++index) myBuckets[index].clear();
        mySize = 0;
    }

    int size() const { return mySize; }

    // One line per bucket, in index order: "<index> => <entries>".
    void dump(std::ostream& out) const {
        for (int index = 0; index < myNrOfBuckets; ++index) {
            out << index << " => " << myBuckets[index].size() << '\n';
        }
    }

protected:
    ChainedHashtable(HashFunction aHashFunction, int aNrOfBuckets, int anIncrement)
        : myHashFunction(aHashFunction),
          myNrOfBuckets(aNrOfBuckets < 1 ? 1 : aNrOfBuckets),
          myIncrement(anIncrement < 1 ? 1 : anIncrement),
          myBuckets(new Bucket[myNrOfBuckets]),
          mySize(0) {}

    ChainedHashtable(const ChainedHashtable& other)
        : myHashFunction(nullptr), myNrOfBuckets(0), myIncrement(1), myBuckets(nullptr), mySize(0) {
        *this = other;
    }

    // Takes other's hash function, increment, buckets and entries.  The new
    // bucket array is filled before the old one is freed, so a failed
    // allocation leaves this table as it was.  Assigning a table to itself
    // changes nothing.
    ChainedHashtable& operator=(const ChainedHashtable& other) {
        if (&other == this) return *this;
        std::unique_ptr<Bucket[]> buckets(new Bucket[other.myNrOfBuckets]);
        copy(buckets.get(), 0, other.myBuckets, 0, other.myNrOfBuckets);
        delete[] myBuckets;
        myBuckets = buckets.release();
        myNrOfBuckets = other.myNrOfBuckets;
        myIncrement = other.myIncrement;
        myHashFunction = other.myHashFunction;
        mySize = other.mySize;
        return *this;
    }

    virtual ~ChainedHashtable() { delete[] myBuckets; }

    // The bucket of aKey under the current number of buckets.
    int myHash(const K& aKey) const { return bucketOf(aKey, myNrOfBuckets); }

    // Adds the increment to the number of buckets and moves every entry to
    // its bucket under the new number, old bucket by old bucket, each in list
    // order.
    void increaseNrOfBuckets() {
        const int grown = myNrOfBuckets + myIncrement;
        std::unique_ptr<Bucket[]> buckets(new Bucket[grown]);
        for (int index = 0; index < myNrOfBuckets; ++index) {
            ValListIterator<Entry> entries(myBuckets[index]);
            while (entries.next()) {
                const Entry& entry = entries.value();
                buckets[bucketOf(entry.myKey, grown)].add(entry);
            }
        }
        delete[] myBuckets;
        myBuckets = buckets.release();
        myNrOfBuckets = grown;
    }

    // Assigns count bucket lists, front to back.
    static void copy(Bucket* dst, int dstIndex, const Bucket* src, int srcIndex, int count) {
        for (int k = 0; k < count; ++k) dst[dstIndex + k] = src[srcIndex + k];
    }

    // The entry with a key equal to aKey, or null.
    Entry* findEntry(const K& aKey) const {
        ValListIterator<Entry> entries(myBuckets[myHash(aKey)]);
        while (entries.next()) {
            if (entries.value().myKey == aKey) return &entries.value();
        }
        return nullptr;
    }

    // Adds an entry whose key is absent, growing first when the new entry
    // would make more than six per bucket.
    void addEntry(const Entry& anEntry) {
        if (static_cast<long long>(mySize) + 1 > 6LL * myNrOfBuckets) increaseNrOfBuckets();
        myBuckets[myHash(anEntry.myKey)].add(anEntry);
        ++mySize;
    }

    // Takes the entry of aKey out of its bucket, copying it to *removed
    // when that is not null.  False when the key is absent.
    bool takeEntry(const K& aKey, Entry* removed) {
        Bucket& bucket = myBuckets[myHash(aKey)];
        int position = 0;
        ValListIterator<Entry> entries(bucket);
        while (entries.next()) {
            if (entries.value().myKey == aKey) {
                if (removed != nullptr) *removed = entries.value();
                bucket.removeAt(position);
                --mySize;
                return true;
            }
            ++position;
        }
        return false;
    }

    HashFunction myHashFunction;
    int myNrOfBuckets;
    int myIncrement;
    Bucket* myBuckets;
    int mySize;

private:
    friend class ChainedHashtableIterator<K, Entry>;

    int bucketOf(const K& aKey, int aNrOfBuckets) const {
        const int32_t hash = static_cast<int32_t>(myHashFunction(aKey));
        return std::abs(hash % aNrOfBuckets);
    }
};

// Walks the bucket array recorded when the iterator was made: bucket by
// bucket, each in list order.  It owns the iterator over the current bucket,
// so it cannot be copied.
template <class K, class Entry>
class ChainedHashtableIterator {
public:
    ChainedHashtableIterator(const ChainedHashtableIterator&) = delete;
    ChainedHashtableIterator& operator=(const ChainedHashtableIterator&) = delete;
    virtual ~ChainedHashtableIterator() {}

    // Moves onto the next entry; false after the last, and ever after.
    bool next() {
        while (myBucketIndex < myNrOfBuckets) {
            if (!myBucketIterator) {
                myBucketIterator = std::make_unique<ValListIterator<Entry>>(myBuckets[myBucketIndex]);
            }
            if (myBucketIterator->next()) return true;
            myBucketIterator.reset();
            ++myBucketIndex;
        }
        return false;
    }

    // The current entry's key; only after next() answered true.
    const K& key() const { return myBucketIterator->value().myKey; }

protected:
    explicit ChainedHashtableIterator(const ChainedHashtable<K, Entry>& aTable)
        : myBuckets(aTable.myBuckets), myNrOfBuckets(aTable.myNrOfBuckets), myBucketIndex(0) {}

    Entry& current() const { return myBucketIterator->value(); }

private:
    ValList<Entry>* myBuckets;
    int myNrOfBuckets;
    int myBucketIndex;
    std::unique_ptr<ValListIterator<Entry>> myBucketIterator;
};

}  // namespace detail

template <class K, class T>
class ValPtrHashtable : public detail::ChainedHashtable<K, ValPtrAssoc<K, T>> {
    using Entry = ValPtrAssoc<K, T>;
    using Table = detail::ChainedHashtable<K, Entry>;

public:
    using typename Table::HashFunction;

    ValPtrHashtable(HashFunction aHashFunction, int aNrOfBuckets, int anIncrement)
        : Table(aHashFunction, aNrOfBuckets, anIncrement) {}

    // Maps aKey to aValue.  Returns the pointer it replaced (the object is
    // not deleted), or null when the key was new.
    T* set(const K& aKey, T* aValue) {
        if (Entry* entry = this->findEntry(aKey)) {
            T* old = entry->myValue;
            entry->myValue = aValue;
            return old;
        }
        this->addEntry(Entry(aKey, aValue));
        return nullptr;
    }

    // The pointer of aKey, or null when the key is absent.
    T* get(const K& aKey) const {
        const Entry* entry = this->findEntry(aKey);
        return entry == nullptr ? nullptr : entry->myValue;
    }

    // Takes aKey out and returns its pointer (the object is not deleted), or
    // null when the key is absent.
    T* remove(const K& aKey) {
        Entry removed;
        return this->takeEntry(aKey, &removed) ? removed.myValue : nullptr;
    }

    // Deletes every non-null object pointed to, bucket by bucket in list
    // order, and empties the table.
    void clearAndDelete() {
        for (int index = 0; index < this->myNrOfBuckets; ++index) {
            ValListIterator<Entry> entries(this->myBuckets[index]);
            while (entries.next()) delete entries.value().myValue;
            this->myBuckets[index].clear();
        }
        this->mySize = 0;
    }

    bool operator==(const ValPtrHashtable& other) const { return &other == this; }
    static long hash(const ValPtrHashtable& aTable) { return reinterpret_cast<long>(&aTable); }
};

template <class K, class V>
class ValValHashtable : public detail::ChainedHashtable<K, ValValAssoc<K, V>> {
    using Entry = ValValAssoc<K, V>;
    using Table = detail::ChainedHashtable<K, Entry>;

public:
    using typename Table::HashFunction;

    ValValHashtable(HashFunction aHashFunction, int aNrOfBuckets, int anIncrement)
        : Table(aHashFunction, aNrOfBuckets, anIncrement) {}

    // Maps aKey to a copy of aValue.  True when it replaced a value, false
    // when the key was new.
    bool set(const K& aKey, const V& aValue) {
        if (Entry* entry = this->findEntry(aKey)) {
            entry->myValue = aValue;
            return true;
        }
        this->addEntry(Entry(aKey, aValue));
        return false;
    }

    // Copies the value of aKey to aValue and answers true; when the key is
    // absent answers false and leaves aValue as it was.
    bool get(const K& aKey, V& aValue) const {
        const Entry* entry = this->findEntry(aKey);
        if (entry == nullptr) return false;
        aValue = entry->myValue;
        return true;
    }

    // Takes aKey out with its value; false when the key is absent.
    bool remove(const K& aKey) { return this->takeEntry(aKey, nullptr); }

    bool operator==(const ValValHashtable& other) const { return &other == this; }
    static long hash(const ValValHashtable& aTable) { return reinterpret_cast<long>(&aTable); }
};

template <class K, class T>
class ValPtrHashtableIterator : public detail::ChainedHashtableIterator<K, ValPtrAssoc<K, T>> {
public:
    explicit ValPtrHashtableIterator(const ValPtrHashtable<K, T>& aTable)
        : detail::ChainedHashtableIterator<K, ValPtrAssoc<K, T>>(aTable) {}

    // The current entry's pointer; only after next() answered true.
    T* value() const { return this->current().myValue; }
};

template <class K, class V>
class ValValHashtableIterator : public detail::ChainedHashtableIterator<K, ValValAssoc<K, V>> {
public:
    explicit ValValHashtableIterator(const ValValHashtable<K, V>& aTable)
        : detail::ChainedHashtableIterator<K, ValValAssoc<K, V>>(aTable) {}

    // The current entry's value, writable in place; only after next()
    // answered true.
    V& value() const { return this->current().myValue; }
};

}  // namespace Kov

#endif
