// SqlRowObject.h: the object a selection's row stands for.
//
// A cursor of a SQL driver reads each row into the object of its id: the
// cached one, whose values the row replaces unless the cursor may not read
// into it (it takes part in the running transaction, or the engine asked
// for it to be left alone: DBDriverSelection::readsInto; its columns are
// read all the same, to move past them), and whose class's listeners hear
// of it when its version moved; or a new object of the class, read from
// the row and entered into the cache.  The cursor notes which it was.
// A read that fails leaves the cached object as it was (SqlWholeRead.h)
// and a new object out of the cache.
//
// Invariant: a row of a class's table is only ever read into an object of
// that class.  Ids are unique in a store, so an object of another class
// cached under a row's id means the store handed the id out twice; the row
// is refused as damage, and the cached object is neither read into nor
// handed out (the caller would take it as one of the cursor's class).
//
// Thread-safety: on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_ROW_OBJECT_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_ROW_OBJECT_H

#include <drivers/sqlsupport/SqlWholeRead.h>

#include <db/Class.h>
#include <db/DBDriverSelection.h>
#include <db/Instance.h>
#include <db/Model.h>
#include <db/String.h>

#include <memory>

namespace Kov {

// The refusal of a row of aClass's table under anID when the cache holds
// aCached, an object of another class, under that id (the text follows the
// driver's prefix); empty when aCached is of aClass.  Classes match by name:
// a model may declare a class anew, and its cached objects keep the class
// they were made of.
String sqlCachedClassRefusal(Class* aClass, unsigned long anID, const Instance& aCached);

// Reads the row of anID into its object and makes aCurrent that object
// (aCurrent a Pointer<Instance>, which the cache's collection sees, or an
// Instance*), noting on aCursor how it came by it; true when it did.
// aRead(instance, aStore) runs the driver's get handler over instance:
// aStore false reads the columns but keeps the object's values; aRead
// restores its handler's own state when it throws.  aCurrent is set before a
// new object enters the cache (the insertion may collect); when the cache
// refuses it, the object is freed and aCurrent is null.
// False, with aCurrent null and the text in aRefusal, when an object of
// another class is cached under anID (see sqlCachedClassRefusal); the
// driver raises it as its selection's failure.
template <class Current, class Read>
bool sqlReadRowObject(DBDriverSelection& aCursor, Class* aClass, unsigned long anID,
                      Current& aCurrent, Read&& aRead, String& aRefusal) {
    Model* model = aClass->getModel();
    if (Instance* cached = model->get(anID)) {
        aRefusal = sqlCachedClassRefusal(aClass, anID, *cached);
        if (aRefusal.size() > 0) {
            aCurrent = static_cast<Instance*>(nullptr);
            return false;
        }
        aCurrent = cached;
        const unsigned long version = cached->getVersion();
        if (aCursor.readsInto(cached)) {
            sqlReadWhole(*cached, [&] { aRead(cached, true); });
        } else {
            aRead(cached, false);
        }
        if (cached->getVersion() != version) cached->getClass()->fireInstanceChanged(cached);
        return true;
    }
    std::unique_ptr<Instance> fresh(aClass->getDummy());
    fresh->setObjectID(anID);
    aRead(fresh.get(), true);
    aCursor.madeNew();
    aCurrent = fresh.get();
    try {
        model->set(fresh.get());
    } catch (...) {
        aCurrent = static_cast<Instance*>(nullptr);
        throw;
    }
    fresh.release();
    return true;
}

}  // namespace Kov

#endif
