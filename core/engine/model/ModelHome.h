// ModelHome.h: the home a model hands to its classes (objects/ObjectHome.h).
//
// The folders below the model reach it only through that interface; this
// is the model's side of it.  Each operation is the Model operation of the
// same purpose, so that an object, a selection or an undo step gets exactly
// what an application calling the model would get: the same thread check,
// the same errors, the same contexts.
//
// A model owns its home, made with the model and gone with it.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_MODEL_HOME_H
#define KOV_CORE_ENGINE_MODEL_HOME_H

#include "core/engine/objects/ObjectHome.h"

namespace Kov {

class Model;

class ModelHome final : public ObjectHome {
public:
    ModelHome(Model& aModel, Cache& aCache) : ObjectHome(aCache), myModel(aModel) {}
    ~ModelHome() = default;

    Association* getAssociation(const String& aName) const override;
    void addAssociation(Association* anAssociation) override;
    const String& getModelName() const override;

    void add(Instance* anInstance) override;
    void change(Instance* anInstance) override;
    void remove(Instance* anInstance) override;
    void link(Instance* a, const String& aRole, Instance* b, const String& bRole,
              Association* anAssociation) override;
    void unlink(Instance* a, const String& aRole, Instance* b, const String& bRole,
                Association* anAssociation) override;

    void refresh(Instance* anInstance) override;
    void lock(Instance* anInstance) override;

    void fetchPartner(Instance* anOwner, OneAssociatedInstance& aMember,
                      const Link& aLink) override;
    void fetchPartners(Instance* anOwner, ManyAssociatedInstances& aMember,
                       const Link& aLink) override;

    SelectionDefinition* defineSelection(AssociatedClass* aSnapshot) override;
    DBDriverSelection* fetch(Class* aClass, SelectionDefinition* aDefinition) override;
    bool isOpen() const override;
    unsigned long getClosings() const override;

private:
    Model& myModel;
};

}  // namespace Kov

#endif
