// Cache.cpp: the object table of a model, the registered pointers, and the
// mark-and-sweep collection that deletes what no registered pointer reaches.
#include "core/engine/objects/Cache.h"

#include <db/AssociationMembers.h>
#include <db/Instance.h>
#include <db/Class.h>
#include <db/HeapPages.h>
#include <db/Pointer.h>
#include <db/TypedHandler.h>

#include "core/engine/common/EngineErrors.h"

#include <algorithm>

namespace Kov {

namespace {

// Objects entered between two looks of the heap's advice.
constexpr std::size_t kHeapLookEvery = 16;

// The over-limit insertion that collects, counted since the last
// collection, while collections free objects.
constexpr int kCollectingOverLimitInsertion = 27;

// How many places ahead the passes over scattered objects ask for the
// object they will reach: far enough to cover a miss to memory, near
// enough that the line is still there when it is reached.
constexpr std::size_t kFetchAhead = 16;

// Ask the processor to bring in the cache lines an object's own part
// spans (a hint: nothing happens if it cannot): its class and flags may lie
// in the line after its first.
inline void prefetch(const Instance* anObject) {
    const char* first = reinterpret_cast<const char*>(anObject);
    __builtin_prefetch(first);
    __builtin_prefetch(first + sizeof(Instance) - 1);
}

// Follows an object's loaded members to the partners they hold.  Partners
// not seen yet are marked and, unless their class is known to report no
// member, pushed on the work stack, so that long chains of partners cost
// heap, not call stack.
class GarbageCollectHandler : public MemberOnlyHandler<GarbageCollectHandler> {
public:
    // Members are followed by their addresses: no name is read.
    GarbageCollectHandler(std::vector<Instance*>& aWork, std::vector<Instance*>& aMarked,
                          const Cache& aCache)
        : myWork(aWork), myMarked(aMarked), myCache(aCache) {
        ignoreNames();
    }

    void onOneAssociated(const String&, const String&, OneAssociatedInstance* aMember,
                         Association::ConsistencyRule) {
        myMembersSeen = true;
        reach(aMember->getInstance());
    }

    void onManyAssociated(const String&, const String&, ManyAssociatedInstances* aMember) {
        myMembersSeen = true;
        aMember->reset();
        while (aMember->next()) reach(aMember->value());
    }

    // Runs anInstance's handle(); answers whether it reported a member.
    bool follow(Instance* anInstance) {
        myMembersSeen = false;
        anInstance->handle(this);
        return myMembersSeen;
    }

    void reach(Instance* anInstance) {
        if (anInstance == nullptr || anInstance->isVisited()) return;
        anInstance->setVisited(true);
        myMarked.push_back(anInstance);
        // Decided while the object is at hand: a stack of all the roots'
        // objects, popped later, would read each of them again.
        if (!myCache.isMemberless(anInstance->getClass())) myWork.push_back(anInstance);
    }

private:
    std::vector<Instance*>& myWork;
    std::vector<Instance*>& myMarked;
    const Cache& myCache;
    bool myMembersSeen = false;
};

}  // namespace

Cache::Cache(int aCacheSize)
    : myCacheSize(aCacheSize < 1 ? 1 : aCacheSize), myOverLimitCount(0),
      myOverLimitWait(kCollectingOverLimitInsertion) {}

Cache::~Cache() {
    clear();
}

void Cache::set(Instance* anInstance) {
    unsigned long id = anInstance->getObjectID();
    // One search: the slot found is the cached object's or the new one's.
    const std::size_t before = myTable.size();
    Instance* cached = myTable.insert(id, anInstance);
    if (cached != anInstance) {
        // Replacing it would leave the earlier object to nobody.
        raiseError("CACHEDUP", "Model::set",
                   "Object id " + String(id) + " is already cached for another object");
        return;
    }
    if (myTable.size() == before) return;
    // Every object made or loaded comes here once, just allocated; one in
    // sixteen shows the heap's advice how far they reach (db/HeapPages.h),
    // which it follows by the huge page.
    if (myTable.size() % kHeapLookEvery == 0) HeapPages::afterAllocating(anInstance);
    if (myTable.size() <= static_cast<std::size_t>(myCacheSize)) return;
    // What the holder holds no collection takes: it counts beyond the
    // size.  A bulk insert of more objects than the size would otherwise
    // collect again and again while its transaction runs, freeing nothing,
    // and leave the next collection waiting for as many insertions again.
    if (myHolder != nullptr &&
        myTable.size() - std::min(myHolder->heldCount(), myTable.size()) <=
            static_cast<std::size_t>(myCacheSize)) {
        return;
    }
    if (++myOverLimitCount >= myOverLimitWait) {
        // The caller has had no chance yet to hold the new object.
        Pointer<Instance> inserted(anInstance);
        garbageCollect();
    }
}


Instance* Cache::get(unsigned long anObjectID) {
    return myTable.find(anObjectID);
}

void Cache::detach(Instance* anInstance) {
    const unsigned long id = anInstance->getObjectID();
    if (id == 0 || myTable.find(id) != anInstance) return;
    myTable.erase(id);
    anInstance->setObjectID(0);
    myDetached.push_back(anInstance);
}

void Cache::addPointer(PointerBase* aPointer) {
    myPointers.insert(aPointer);
}

void Cache::removePointer(PointerBase* aPointer) {
    myPointers.erase(aPointer);
}

void Cache::garbageCollect() {
    const int before = static_cast<int>(myTable.size());
    sweep(mark());
    myOverLimitCount = 0;
    const int after = static_cast<int>(myTable.size());
    myOverLimitWait = overLimitInsertionsAfter(after, before - after);
}

int Cache::overLimitInsertionsAfter(int aSurvivors, int aFreed) {
    // A collection costs about as much as the objects it walks.  One that
    // freed at least a quarter of what survived has paid for itself with
    // the insertions that made what it freed; one that freed less would,
    // repeated every 27 insertions, make the work grow with the square of
    // the objects kept (the table only grows, each collection walking all
    // of it).  The next one then waits until the table has doubled, as a
    // collector's heap grows by a factor: collections grow apart
    // geometrically, and the objects walked by all of them together stay
    // below twice those kept, a constant per insertion.  (Waiting for half
    // of what survived walked each kept object about three times.)
    if (aFreed * 4 >= aSurvivors) return kCollectingOverLimitInsertion;
    return std::max(kCollectingOverLimitInsertion, aSurvivors);
}

std::vector<Instance*> Cache::mark() {
    std::vector<Instance*> marked;
    // Mostly the roots' objects; what they reach is added.
    marked.reserve(myPointers.size() + (myHolder != nullptr ? myHolder->heldCount() : 0));
    std::vector<Instance*> work;
    GarbageCollectHandler follow(work, marked, *this);
    // First the objects the roots hold.  Only flags and lists change here,
    // so the list of roots can be walked in place; it runs in the order the
    // pointers registered, so neighbours in it mostly lie side by side.
    // Then the objects the holder holds.  The objects are scattered: each
    // is asked for kFetchAhead roots before it is marked, so that their
    // misses overlap instead of stalling one by one.
    Instance* ahead[kFetchAhead] = {};
    std::size_t seen = 0;
    auto root = [&](Instance* anObject) {
        if (anObject != nullptr) prefetch(anObject);
        Instance*& waiting = ahead[seen++ % kFetchAhead];
        follow.reach(waiting);
        waiting = anObject;
    };
    myPointers.forEach([&root](PointerBase* aPointer) { root(aPointer->getInstance()); });
    if (myHolder != nullptr) myHolder->forEachHeld(root);
    for (Instance* object : ahead) follow.reach(object);
    // Then the members of what was reached; a class's objects are followed
    // until one of them reports no member.
    while (!work.empty()) {
        Instance* next = work.back();
        work.pop_back();
        Class* itsClass = next->getClass();
        if (isMemberless(itsClass)) continue;
        if (!follow.follow(next)) myMemberless.push_back(itsClass);
    }
    return marked;
}

void Cache::sweep(std::vector<Instance*> aMarked) {
    // Taken out while in use: a destructor run here that collected again
    // would find an empty list of its own.
    std::vector<Instance*> unreached = std::move(myUnreached);
    unreached.clear();
    // One pass over the table sorts its objects out: the unreached are
    // listed, and the reached ones have their flag cleared while they are
    // read anyway.  A collection expected to free a large share of the
    // table (a cache that overflows with objects nobody holds; the marked
    // objects are nearly all in the table) makes that pass a rebuild of
    // the hashed table from the reached ones; a few are removed one by
    // one.  The array by id takes the unreached out in that pass anyway.
    const std::size_t inTable = myTable.size();
    const bool rebuilt =
        myTable.dense() || (inTable - std::min(aMarked.size(), inTable)) * 4 > inTable;
    std::size_t cleared = 0;
    auto sortOut = [&unreached, &cleared](Instance* object) {
        if (!object->isVisited()) {
            unreached.push_back(object);
            return false;
        }
        object->setVisited(false);
        ++cleared;
        return true;
    };
    if (rebuilt) {
        myTable.retainIf(sortOut);
    } else {
        myTable.forEach(sortOut);
    }
    // The detached objects are sorted out the same way; those unreached are
    // deleted with the table's (they are in no table to erase them from).
    const std::size_t fromTable = unreached.size();
    myDetached.erase(std::remove_if(myDetached.begin(), myDetached.end(),
                                    [&sortOut](Instance* anObject) { return !sortOut(anObject); }),
                     myDetached.end());
    // Marked objects outside the table (each marked object is listed once)
    // still have their flag set, which would hide their partners from the
    // next mark: the marked list reaches them.
    if (cleared != aMarked.size()) {
        for (std::size_t i = 0; i < aMarked.size(); ++i) {
            if (i + kFetchAhead < aMarked.size()) prefetch(aMarked[i + kFetchAhead]);
            aMarked[i]->setVisited(false);
        }
    }
    // Large blocks are given back before the objects are deleted: freeing
    // a large block makes malloc merge every small block freed before it,
    // and the deleted objects' blocks are better left as they are, for the
    // objects made next.  So the marked list goes now, and the list of
    // the unreached is kept for the next collection.
    std::vector<Instance*>().swap(aMarked);
    for (std::size_t i = 0; i < unreached.size(); ++i) {
        if (i + kFetchAhead < unreached.size()) prefetch(unreached[i + kFetchAhead]);
        if (!rebuilt && i < fromTable) myTable.erase(unreached[i]->getObjectID());
        myStaleMembers.forget(unreached[i]);
        delete unreached[i];
    }
    unreached.clear();
    myUnreached = std::move(unreached);
}

void Cache::clear() {
    // A makeNull may register or unregister other pointers: the newest
    // registered pointer is made null until none is left.
    while (PointerBase* pointer = myPointers.first()) {
        pointer->makeNull();
        // makeNull must unregister; a pointer class that does not is not
        // allowed to stall the loop.
        myPointers.erase(pointer);
    }
    std::vector<Instance*> cached;
    cached.reserve(myTable.size() + myDetached.size());
    myTable.forEach([&cached](Instance* anObject) { cached.push_back(anObject); });
    myTable.clear();
    cached.insert(cached.end(), myDetached.begin(), myDetached.end());
    myDetached.clear();
    myStaleMembers.clear();
    for (std::size_t i = 0; i < cached.size(); ++i) {
        if (i + kFetchAhead < cached.size()) prefetch(cached[i + kFetchAhead]);
        delete cached[i];
    }
    myMemberless.clear();
    std::vector<Instance*>().swap(myUnreached);
    // Everything went: the next collection frees whatever is unreachable
    // by then, like the first one.
    myOverLimitWait = kCollectingOverLimitInsertion;
}

}  // namespace Kov
