// Cache.h: a model's cache of loaded objects, and its garbage collection.
//
// Every object of a model that has an object id is held here, keyed by the
// id, so that an object read twice is one object in memory; one id names at
// most one object.  The cache also keeps the registered pointers, the roots
// of collection beside what its holder holds (the model's transaction: the
// objects of its queued actions): garbageCollect() marks everything
// reachable from them through loaded association members (never fetching)
// and deletes the rest.
// Collection also runs on its own when insertions keep finding the table
// above the cache size (the objects the holder holds count beyond it: no
// collection takes them): the 27th such insertion collects, and the object
// being inserted always survives it.  A collection that frees little (more
// objects are reachable than the size allows) makes the next one wait in
// proportion to what survived, so that the work per insertion stays
// constant however many objects the application keeps; once a collection
// frees again, the 27th over-limit insertion collects again, and the table
// returns to the cache size as objects become unreachable.  clear() makes
// every pointer null and deletes every object.
//
// An object can leave its id while the cache keeps it (detach()): a new
// object whose insert was rolled back stands for nothing stored, yet the
// application may still hold it.  The cache owns it, without an id, until
// no pointer reaches it at a collection, or until clear().
//
// The cache also keeps which members of its objects are stale
// (StaleMembers.h): an object's entries go when the cache deletes it.
//
// Internal to the engine.  The model owns it; objects, selections and undo
// steps reach it through their class's home (ObjectHome.h).
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_CACHE_H
#define KOV_CORE_ENGINE_CACHE_H

#include "core/engine/objects/ObjectsById.h"
#include "core/engine/objects/PointerList.h"
#include "core/engine/objects/StaleMembers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Kov {

class Class;
class Instance;
class PointerBase;

class Cache {
public:
    // What holds objects besides the registered pointers.
    class Holder {
    public:
        // Calls aReach with every object held (an object may come more than
        // once); aReach must not change what is held.
        virtual void forEachHeld(const std::function<void(Instance*)>& aReach) const = 0;
        // How many objects it holds, at most.
        virtual std::size_t heldCount() const = 0;

    protected:
        ~Holder() = default;
    };

    // A size below 1 is taken as 1.
    explicit Cache(int aCacheSize);
    virtual ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Enters the object under its object id; may collect.  An id already
    // cached for another object is an ERROR (CACHEDUP) and changes nothing.
    void set(Instance* anInstance);
    Instance* get(unsigned long anObjectID);
    // Takes anInstance out of the table and gives it the id 0, so that no
    // lookup of its id finds it; the cache keeps owning it, as above.
    // Nothing happens unless the table holds it under its id.
    void detach(Instance* anInstance);
    // The members of cached objects that are stale (MemberState.h).
    StaleMembers& staleMembers() { return myStaleMembers; }
    // Whether the objects of aClass were seen to report no association
    // member (by a collection's mark, or by noteMemberless): whoever walks
    // the members of an object may pass over those of such a class.
    bool isMemberless(const Class* aClass) const {
        return std::find(myMemberless.begin(), myMemberless.end(), aClass) != myMemberless.end();
    }
    void noteMemberless(Class* aClass) {
        if (!isMemberless(aClass)) myMemberless.push_back(aClass);
    }
    void addPointer(PointerBase* aPointer);
    void removePointer(PointerBase* aPointer);
    // The holder whose objects survive collection too; null for none.  It
    // must outlive the cache or be taken away first.
    void setHolder(const Holder* aHolder) { myHolder = aHolder; }
    void garbageCollect();
    void clear();

private:
    // Marks what the pointers reach; answers every object it marked.
    std::vector<Instance*> mark();
    // Deletes what the mark did not reach; takes the marked list over.
    void sweep(std::vector<Instance*> aMarked);
    // How many over-limit insertions the next collection waits for, after
    // one that left aSurvivors and freed aFreed objects.
    static int overLimitInsertionsAfter(int aSurvivors, int aFreed);

    // Every object that has an id enters this table: by id in an array
    // while the ids are dense (a bulk insert, a load), else hashed; no node
    // per object, and growth by doubling however far beyond the cache size
    // the objects go.
    ObjectsById myTable;
    // The classes whose objects, when last marked, reported no association
    // member.  A class reports the same members on every handle() call
    // (the handler contract), so the mark skips the handle() of their
    // objects: it would only name attributes, at the cost of a String per
    // name, for every reachable object at every collection.  A model has
    // few classes: a list is searched fastest.
    std::vector<Class*> myMemberless;
    // The objects a collection found unreached, kept (empty) between
    // collections with its capacity: see sweep().
    std::vector<Instance*> myUnreached;
    // The objects detached from their ids, owned until a collection finds
    // them unreached.  Few: only rolled-back inserts come here.
    std::vector<Instance*> myDetached;
    // Pointers register and unregister all the time (every engine operation
    // holds its objects in some), so they are kept where both are cheap.
    PointerList myPointers;
    const Holder* myHolder = nullptr;
    int myCacheSize;
    // Insertions that found the table above the cache size since the last
    // collection, and how many of them the next collection waits for.
    int myOverLimitCount;
    int myOverLimitWait;
    StaleMembers myStaleMembers;
};

}  // namespace Kov

#endif
