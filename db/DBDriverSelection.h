// DBDriverSelection.h: a driver's cursor over the instances of one
// concrete class that satisfy a selection.
//
// next() moves to the next qualifying instance; value() gives it until the
// next call of next().  The instance is the model's cached object for its
// object id, or one the cursor made from the class's factory, filled from
// the store and entered in the cache.  A cursor delivers its instances in
// the snapshot's sort order.  Its destructor must not touch the selection
// definition, which may be gone.  A cursor that raised a failure is at its
// end: should an installed handler return, next() answers false from then
// on and value() is null.
//
// What a cursor tells the engine about the instance it delivers, which the
// engine reads before it hands the instance on:
//  1. How it came by it (getDelivery): made anew, or cached.  A cursor
//     that finds the object cached asks readsInto() whether it may read the
//     stored values into it; it may not into an object that takes part in
//     the running transaction, whose values the commit is to store, nor
//     into one the engine asked it to leave alone (setLeftAlone: the
//     partners a member already holds, while the engine asks the store
//     which partners it links).  Such an object is delivered as it is.
//     A cursor that made the object calls madeNew().
//  2. For a cached object it read into, which of its many-members may hold
//     other partners than the store links (mayHoldOtherPartners): the
//     engine asks the store again for those when they are next asked for.
//     A cursor that cannot tell answers true, as the default does.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_DB_DB_DRIVER_SELECTION_H
#define KOV_DB_DB_DRIVER_SELECTION_H

#include <db/Export.h>

#include <algorithm>
#include <vector>

namespace Kov {

class Instance;
class ManyAssociatedInstances;

class KOV_API DBDriverSelection {
public:
    // How the cursor came by the instance value() gives.
    enum Delivery {
        // Made from the class's factory and filled from the store.
        MadeNew = 0,
        // The cached object, the stored values read into it.
        ReadInto = 1,
        // The cached object as it was.
        AsCached = 2
    };

    DBDriverSelection() = default;
    virtual ~DBDriverSelection();
    DBDriverSelection(const DBDriverSelection&) = delete;
    DBDriverSelection& operator=(const DBDriverSelection&) = delete;

    virtual bool next() = 0;
    virtual Instance* value() = 0;
    // Whether aMember, a many-member of value() that the cursor read into,
    // may hold other partners than the store links to value() now.
    virtual bool mayHoldOtherPartners(const ManyAssociatedInstances& aMember);

    Delivery getDelivery() const { return myDelivery; }

    // For the engine, before the first next(): the cached objects to
    // deliver as they are, sorted by address; null for none.  The list
    // must outlive the cursor's use.
    void setLeftAlone(const std::vector<const Instance*>* aLeftAlone) { myLeftAlone = aLeftAlone; }

    // For the cursor, as it delivers a cached object: whether it may read
    // the stored values into aCached.  Notes the delivery either way.
    bool readsInto(const Instance* aCached);
    // For the cursor, as it delivers an object it made.
    void madeNew() { myDelivery = MadeNew; }

private:
    bool isLeftAlone(const Instance* anInstance) const {
        return myLeftAlone != nullptr &&
               std::binary_search(myLeftAlone->begin(), myLeftAlone->end(), anInstance);
    }

    // A cursor that tells nothing counts as reading into what it delivers.
    Delivery myDelivery = ReadInto;
    const std::vector<const Instance*>* myLeftAlone = nullptr;
};

}  // namespace Kov

#endif
