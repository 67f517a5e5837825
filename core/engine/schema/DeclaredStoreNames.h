// DeclaredStoreNames.h: the names the database stores would make of a
// model's declarations (StoreNames.h), the part of them an upgrade makes,
// and the first of those a store cannot take.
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

// The declared model as the stores' names see it, with the names they
// record: its name, every class
// (its members in the order a fresh object of it reports them to the
// handler that aReport is given) and the link table of every complete
// association whose two ends hold many.  Classes come in the order of their
// names, so that a refusal names the same pair on every run.
StoreNames::Design declaredStoreDesign(
    const String& aModel, const ValPtrHashtable<String, Class>& someClasses,
    const ValPtrHashtable<String, Association>& someAssociations,
    const std::function<void(Class* aClass, Handler& aHandler)>& aReport);

// What of aDesign an upgrade makes anew, in which isRebuilt tells the
// classes whose storage it rebuilds: their tables, every view, the link
// tables with such a class at an end, and the records of the model and of
// every class.  The tables of the other classes stay as they are, so their
// names are left out; their members stay as the views' columns.
StoreNames::Design upgradedStoreDesign(const StoreNames::Design& aDesign,
                                       const std::function<bool(const String&)>& isRebuilt);

// Why aStore (a StoreNames::Store) cannot take a name of aDesign: the first
// such name as StoreNames::limitProblem tells it, with how many more there
// are; empty when it takes them all.
String storeNameProblem(const StoreNames::Design& aDesign, int aStore);

}  // namespace Kov

#endif
