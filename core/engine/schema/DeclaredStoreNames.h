// DeclaredStoreNames.h: the names the database stores would make of a
// model's declarations, and the first one that a class's or an
// association's table would take from something else (StoreNames.h).
//
// Thread-safety: reads the declarations on the model's thread.
#ifndef KOV_CORE_ENGINE_SCHEMA_DECLARED_STORE_NAMES_H
#define KOV_CORE_ENGINE_SCHEMA_DECLARED_STORE_NAMES_H

#include <db/Hashtables.h>
#include <db/StoreNames.h>
#include <db/String.h>

#include <functional>

namespace Kov {

class Association;
class Class;
class Handler;

// The declared classes and associations as the stores' names see them:
// every class (its members in the order a fresh object of it reports them
// to the handler that aReport is given) and the link table of every
// complete association whose two ends hold many.  Classes come in the
// order of their names, so that a refusal names the same pair on every
// run.
StoreNames::Design declaredStoreDesign(
    const ValPtrHashtable<String, Class>& someClasses,
    const ValPtrHashtable<String, Association>& someAssociations,
    const std::function<void(Class* aClass, Handler& aHandler)>& aReport);

}  // namespace Kov

#endif
