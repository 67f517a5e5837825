// NewInstance.cpp: Class::newInstance, the making of a new persistent object:
// from the class's factory, with empty values and fetched members, given an
// object id and handed to the model's cache by add() (through the class's
// home, ObjectHome.h).
#include <db/Class.h>

#include <db/Instance.h>

#include <memory>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/objects/Cache.h"
#include "core/engine/objects/EmptyValuesHandler.h"
#include "core/engine/objects/ObjectHome.h"

namespace Kov {

Instance* Class::newInstance() {
    // Owned here until the cache takes it over: an object that add() did
    // not hand to the cache would be deleted by nobody else.
    std::unique_ptr<Instance> made(myFactory(this));
    if (made == nullptr) {
        raiseError("DEFERR", "Class::newInstance",
                   "The factory of class " + myName + " made no object");
        return nullptr;
    }
    // No registered pointer holds it meanwhile (a bulk insert would pay
    // for one per object): a collection deletes only cached objects, the
    // collection that caching it may start holds it itself, and add()
    // queues its insert, which holds it, before anything else can collect.
    // Empty values, association members fetched.
    EmptyValuesHandler prepare(*made);
    made->handle(&prepare);
    try {
        made->add();
    } catch (...) {
        // Cached already: the cache owns it.
        if (myHome->getCache().get(made->getObjectID()) == made.get()) (void)made.release();
        throw;
    }
    // Not cached when an installed handler returned from the error that
    // stopped add().
    if (myHome->getCache().get(made->getObjectID()) != made.get()) return nullptr;
    return made.release();
}

}  // namespace Kov
