// SqlRowObject.h: the object a selection's row stands for.
//
// A cursor of a SQL driver reads each row into the object of its id: the
// cached one, whose values the row replaces unless it takes part in the
// running transaction (its columns are read all the same, to move past
// them), and whose class's listeners hear of it when its version moved; or
// a new object of the class, read from the row and entered into the cache.
//
// Thread-safety: on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_ROW_OBJECT_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_ROW_OBJECT_H

#include <db/Class.h>
#include <db/Instance.h>
#include <db/Model.h>

#include <memory>

namespace Kov {

// Reads the row of anID into its object and makes aCurrent that object
// (aCurrent a Pointer<Instance>, which the cache's collection sees, or an
// Instance*).
// aRead(instance, aStore) runs the driver's get handler over instance:
// aStore false reads the columns but keeps the object's values; aRead
// restores its handler's own state when it throws.  aCurrent is set before a
// new object enters the cache (the insertion may collect); when the cache
// refuses it, the object is freed and aCurrent is null.
template <class Current, class Read>
void sqlReadRowObject(Class* aClass, unsigned long anID, Current& aCurrent, Read&& aRead) {
    Model* model = aClass->getModel();
    if (Instance* cached = model->get(anID)) {
        aCurrent = cached;
        const unsigned long version = cached->getVersion();
        aRead(cached, !cached->inTransaction());
        if (cached->getVersion() != version) cached->getClass()->fireInstanceChanged(cached);
        return;
    }
    std::unique_ptr<Instance> fresh(aClass->getDummy());
    fresh->setObjectID(anID);
    aRead(fresh.get(), true);
    aCurrent = fresh.get();
    try {
        model->set(fresh.get());
    } catch (...) {
        aCurrent = static_cast<Instance*>(nullptr);
        throw;
    }
    fresh.release();
}

}  // namespace Kov

#endif
