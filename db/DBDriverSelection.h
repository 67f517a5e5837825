// DBDriverSelection.h: a driver's cursor over the instances of one
// concrete class that satisfy a selection.
//
// next() moves to the next qualifying instance; value() gives it until the
// next call of next().  The instance is the model's cached object for its
// object id: taken from the cache (refreshed unless it is in a transaction)
// or made from the class's factory, filled from the store and entered in the
// cache.  A cursor delivers its instances in the snapshot's sort order.  Its
// destructor must not touch the selection definition, which may be gone.
// A cursor that raised a failure is at its end: should an installed handler
// return, next() answers false from then on and value() is null.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_DB_DB_DRIVER_SELECTION_H
#define KOV_DB_DB_DRIVER_SELECTION_H

#include <db/Export.h>

namespace Kov {

class Instance;

class KOV_API DBDriverSelection {
public:
    DBDriverSelection() = default;
    virtual ~DBDriverSelection();
    DBDriverSelection(const DBDriverSelection&) = delete;
    DBDriverSelection& operator=(const DBDriverSelection&) = delete;

    virtual bool next() = 0;
    virtual Instance* value() = 0;
};

}  // namespace Kov

#endif
