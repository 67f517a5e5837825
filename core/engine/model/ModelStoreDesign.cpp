// ModelStoreDesign.cpp: the members of a model's classes, from fresh
// objects.
#include "core/engine/model/ModelStoreDesign.h"

#include <db/Class.h>
#include <db/Instance.h>

#include <memory>

#include "core/engine/schema/DeclaredStoreNames.h"

namespace Kov {

StoreNames::Design modelStoreDesign(const String& aModel,
                                    const ValPtrHashtable<String, Class>& someClasses,
                                    const ValPtrHashtable<String, Association>& someAssociations) {
    // The lambda is how each class's members reach aHandler: a fresh object of the class reports
    // them through its own handle(), so the names follow what its objects carry.
    return declaredStoreDesign(aModel, someClasses, someAssociations,
                               [](Class* aClass, Handler& aHandler) {
                                   // The fresh object is owned here and deleted when the lambda
                                   // returns, once it has reported.
                                   std::unique_ptr<Instance> dummy(aClass->getDummy());
                                   if (dummy) dummy->handle(&aHandler);
                               });
}

}  // namespace Kov
