// ObjectsById.h: a model's cached objects by their object ids, in one
// array.
//
// Every object a model makes or loads enters this table.  A store hands
// ids out in ascending runs, and a bulk insert or a load meets them in
// that order: while the ids held are dense (they span at most twice the
// objects, and a little more) the table is a plain array of objects by id
// less the lowest: 8 bytes an id, a look-up is one read, and ids entered
// in ascending order fill the array front to back, with no hashing, no
// probing and no object read (a hash table reads the id of every object
// it passes or moves from the object, scattered over the heap).  An id
// that would make the span too wide turns the table, for good, into a
// hash table (OpenTable) that reads the ids from the objects.
//
// Internal to the engine; only Cache uses it.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_OBJECTS_BY_ID_H
#define KOV_CORE_ENGINE_OBJECTS_BY_ID_H

#include <db/HeapPages.h>
#include <db/Instance.h>

#include "core/engine/objects/OpenTable.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace Kov {

class ObjectsById {
public:
    ObjectsById() = default;
    ObjectsById(const ObjectsById&) = delete;
    ObjectsById& operator=(const ObjectsById&) = delete;

    std::size_t size() const { return myDense ? mySize : myTable.size(); }
    // Whether the ids are kept in the plain array (see above).
    bool dense() const { return myDense; }

    // The object under anID, or null.
    Instance* find(unsigned long anID) {
        if (myDense) return covers(anID) ? myObjects[anID - myBase] : nullptr;
        Entry* entry = myTable.find(anID);
        return entry == nullptr ? nullptr : entry->object;
    }
    // The object under anID: anObject, entered under it, when there was
    // none (one search either way).
    Instance* insert(unsigned long anID, Instance* anObject) {
        if (myDense && !covers(anID)) widen(anID);
        if (!myDense) return myTable.insert(anID, [anObject] { return Entry(anObject); }).object;
        Instance*& held = myObjects[anID - myBase];
        if (held == nullptr) {
            held = anObject;
            ++mySize;
        }
        return held;
    }
    // Takes the object under anID out; false when there was none.
    bool erase(unsigned long anID) {
        if (!myDense) return myTable.erase(anID);
        if (!covers(anID) || myObjects[anID - myBase] == nullptr) return false;
        myObjects[anID - myBase] = nullptr;
        --mySize;
        return true;
    }

    // Calls aVisit with every object; aVisit must not insert or erase.
    template <class Visit>
    void forEach(Visit&& aVisit) {
        if (!myDense) {
            myTable.forEach([&aVisit](const Entry& anEntry) { aVisit(anEntry.object); });
            return;
        }
        for (std::size_t i = 0; i < myObjects.size(); ++i) {
            prefetchAhead(i);
            if (myObjects[i] != nullptr) aVisit(myObjects[i]);
        }
    }
    // Keeps only the objects aKeep answers true for, in one pass; aKeep is
    // given each object once and must not touch the table.
    template <class Keep>
    void retainIf(Keep&& aKeep) {
        if (!myDense) {
            myTable.retainIf([&aKeep](const Entry& anEntry) { return aKeep(anEntry.object); });
            return;
        }
        for (std::size_t i = 0; i < myObjects.size(); ++i) {
            prefetchAhead(i);
            if (myObjects[i] != nullptr && !aKeep(myObjects[i])) {
                myObjects[i] = nullptr;
                --mySize;
            }
        }
    }

    // Forgets every object and gives the arrays back; the table is dense
    // again.
    void clear() {
        Objects().swap(myObjects);
        myTable.clear();
        myDense = true;
        myBase = 0;
        mySize = 0;
    }

private:
    // An object under its id, in the hash table; free while it holds no
    // object.  The id is the object's own: a slot is one pointer, and an
    // object's id does not change while it is cached.
    struct Entry {
        Entry() = default;
        explicit Entry(Instance* anObject) : object(anObject) {}
        bool isFree() const { return object == nullptr; }
        unsigned long key() const { return object->getObjectID(); }
        // The id is read from the object: a rebuild of the table, and a
        // pass over it, ask for the object ahead (OpenTable).
        void prefetchKey() const { prefetch(object); }

        Instance* object = nullptr;
    };
    using Objects = std::vector<Instance*, HeapPages::ArrayAllocator<Instance*>>;

    // Asks the processor for the cache lines an object's own part spans
    // (a hint): its class and flags may lie in the line after its first.
    static void prefetch(const Instance* anObject) {
        const char* first = reinterpret_cast<const char*>(anObject);
        __builtin_prefetch(first);
        __builtin_prefetch(first + sizeof(Instance) - 1);
    }

    bool covers(unsigned long anID) const {
        return anID >= myBase && anID - myBase < myObjects.size();
    }
    // Makes the array reach anID, or turns the table into a hash table
    // when the ids held would then span too much for their number.
    void widen(unsigned long anID) {
        if (anID > kHighestDenseId) {
            toHashTable();
            return;
        }
        // The span of the ids held, anID among them: [start, end).
        unsigned long start = anID;
        unsigned long end = anID + 1;
        if (mySize > 0) {
            start = std::min(start, lowestHeld());
            end = std::max(end, highestHeld() + 1);
            if (end - start > 2 * (mySize + 1) + 64) {
                toHashTable();
                return;
            }
        }
        // Room for as many ids again as the span: ids arriving one after
        // the other widen the array once for every doubling, however many
        // of the earlier ones a collection took out meanwhile; and after a
        // collection that left few, the array is as small as they are.
        const std::size_t capacity = std::max<std::size_t>(kFirstObjects, 2 * (end - start));
        // Ids arriving in descending order get the room below them.
        if (anID < myBase) start = end > capacity ? end - capacity : 0;
        Objects objects(capacity, nullptr);
        for (std::size_t i = 0; i < myObjects.size(); ++i) {
            if (myObjects[i] != nullptr) objects[myBase + i - start] = myObjects[i];
        }
        objects.swap(myObjects);
        myBase = start;
    }
    void toHashTable() {
        for (std::size_t i = 0; i < myObjects.size(); ++i) {
            Instance* object = myObjects[i];
            if (object != nullptr) myTable.insert(myBase + i, [object] { return Entry(object); });
        }
        Objects().swap(myObjects);
        myDense = false;
        myBase = 0;
        mySize = 0;
    }

    // The lowest and highest id held; the array holds one at least.
    unsigned long lowestHeld() const {
        std::size_t i = 0;
        while (myObjects[i] == nullptr) ++i;
        return myBase + i;
    }
    unsigned long highestHeld() const {
        std::size_t i = myObjects.size() - 1;
        while (myObjects[i] == nullptr) --i;
        return myBase + i;
    }

    // The passes over the array visit the objects, scattered over the
    // heap: each asks for the object kFetchAhead places ahead, so that
    // their misses overlap.
    void prefetchAhead(std::size_t anIndex) const {
        const std::size_t ahead = anIndex + kFetchAhead;
        if (ahead < myObjects.size() && myObjects[ahead] != nullptr) prefetch(myObjects[ahead]);
    }

    // The entries of the smallest array.
    static constexpr std::size_t kFirstObjects = 1024;
    // Ids above this go to the hash table, so that a span and twice it
    // stay within an unsigned long.
    static constexpr unsigned long kHighestDenseId =
        std::numeric_limits<unsigned long>::max() / 8;
    // Far enough ahead to cover a miss to memory, near enough that the
    // line is still there when it is reached.
    static constexpr std::size_t kFetchAhead = 16;

    bool myDense = true;
    // While dense: the object of id myBase + i at i, null for none.
    Objects myObjects;
    unsigned long myBase = 0;
    std::size_t mySize = 0;
    // Once not dense.  Ids hash evenly (consecutive ones spread over the
    // array), so the table may be seven eighths full.
    OpenTable<unsigned long, Entry, 7> myTable;
};

}  // namespace Kov

#endif
