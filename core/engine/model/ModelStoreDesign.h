// ModelStoreDesign.h: a model's declarations as the database stores name
// them (schema/DeclaredStoreNames.h), each class's members as a fresh
// object of it reports them: the check of a model's names at open and at
// its upgrade reads them so.
//
// Thread-safety: on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_MODEL_STORE_DESIGN_H
#define KOV_CORE_ENGINE_MODEL_STORE_DESIGN_H

#include <db/Hashtables.h>
#include <db/StoreNames.h>
#include <db/String.h>

namespace Kov {

class Association;
class Class;

// A class whose factory makes no object reports no members (opening
// refuses such a class before it asks).
StoreNames::Design modelStoreDesign(const String& aModel,
                                    const ValPtrHashtable<String, Class>& someClasses,
                                    const ValPtrHashtable<String, Association>& someAssociations);

}  // namespace Kov

#endif
