// ModelUpgrade.h: bringing a store up to the versions a model declares.
//
// Model::updateModel hands over what the model declares; the passes, the
// order of the driver's schema operations and their errors are the
// schema's (ModelUpgrade.cpp).
//
// Thread-safety: on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_SCHEMA_MODEL_UPGRADE_H
#define KOV_CORE_ENGINE_SCHEMA_MODEL_UPGRADE_H

#include <db/Hashtables.h>
#include <db/StoreNames.h>
#include <db/String.h>

#include <functional>

namespace Kov {

class Association;
class Class;
class DBDriver;

// What a model declares, as the upgrade reads it.
struct DeclaredSchema {
    const String& modelName;
    int modelVersion;
    const ValPtrHashtable<String, Class>& classes;
    const ValPtrHashtable<String, Association>& associations;
    // The declarations as the stores name them (StoreNames.h), made when
    // the upgrade holds them to its store's limits.
    std::function<StoreNames::Design()> storeDesign;
};

// Rebuilds on aDriver the storage of every class whose stored version is
// below the declared one, and records the declared versions.  False when a
// step failed and an installed handler returned from its error: then no
// version is recorded.
bool upgradeToDeclared(DBDriver* aDriver, const DeclaredSchema& aSchema);

}  // namespace Kov

#endif
