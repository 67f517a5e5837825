// PointerList.h: the list of a cache's registered pointers.
//
// Pointers register and unregister all the time: every engine operation, a
// queued action and every application Pointer holds its object through
// one, so a bulk insert or a load registers at least one per object.  The
// list is threaded through the pointers themselves (PointerBase carries the
// two links), so registering and unregistering cost no allocation and no
// search, and touch only the pointers registered just before and after:
// a vector of pointers that grows registers its new pointers one after the
// other and unregisters its old ones in the same order, each next to the
// last.  A set keyed by address had to spread the pointers over an array
// (one miss per registration and removal once the array outgrew the
// processor's caches, and twice the room of the pointers held).
//
// A pointer is in at most one list: its links are null while it is in
// none.  New pointers go first; a walk goes from the newest to the oldest.
//
// Internal to the engine; only Cache uses it.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_POINTER_LIST_H
#define KOV_CORE_ENGINE_POINTER_LIST_H

#include <db/Pointer.h>

#include <cstddef>

namespace Kov {

class PointerList {
public:
    PointerList() {
        myEnd.myNext = &myEnd;
        myEnd.myPrevious = &myEnd;
    }
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;
    // Leaves every pointer still listed unlisted (links null).
    ~PointerList() {
        while (!empty()) erase(myEnd.myNext);
    }

    // False when aPointer was listed already.
    bool insert(PointerBase* aPointer) {
        if (contains(aPointer)) return false;
        PointerBase* newest = myEnd.myNext;
        aPointer->myPrevious = &myEnd;
        aPointer->myNext = newest;
        newest->myPrevious = aPointer;
        myEnd.myNext = aPointer;
        ++mySize;
        return true;
    }
    // False when aPointer was not listed; one listed must be listed here.
    bool erase(PointerBase* aPointer) {
        if (!contains(aPointer)) return false;
        aPointer->myPrevious->myNext = aPointer->myNext;
        aPointer->myNext->myPrevious = aPointer->myPrevious;
        aPointer->myPrevious = nullptr;
        aPointer->myNext = nullptr;
        --mySize;
        return true;
    }
    bool contains(const PointerBase* aPointer) const { return aPointer->myNext != nullptr; }
    std::size_t size() const { return mySize; }
    bool empty() const { return mySize == 0; }
    // The newest pointer; null when the list is empty.
    PointerBase* first() const { return empty() ? nullptr : myEnd.myNext; }

    // Calls aVisit with each pointer, newest first; aVisit must not insert
    // or erase.
    template <class Visit>
    void forEach(Visit&& aVisit) const {
        for (PointerBase* each = myEnd.myNext; each != &myEnd; each = each->myNext) aVisit(each);
    }

private:
    // The list is a ring through this end mark, so that every listed
    // pointer has two neighbours and a pointer is listed exactly when its
    // links are set.
    class End : public PointerBase {
    public:
        void makeNull() override {}
        Instance* getInstance() const override { return nullptr; }
    };

    End myEnd;
    std::size_t mySize = 0;
};

}  // namespace Kov

#endif
