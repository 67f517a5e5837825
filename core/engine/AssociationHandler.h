// AssociationHandler.h: how associations come into being while a model is
// declared.
//
// Model::addClass runs an AssociationHandler over a fresh dummy of every
// class it adds.  Each association member the dummy reports either creates
// its association (the first class to report it) or completes it (the
// partner class), and the association is appended to the class's list.
//
// Once the whole model is declared, an AssociationEndResolver runs over a
// dummy of every class: an end recorded for a subclass (because the subclass
// was declared before its superclass) moves up to the most general class
// that reports it.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_ASSOCIATION_HANDLER_H
#define KOV_CORE_ENGINE_ASSOCIATION_HANDLER_H

#include "core/engine/EngineHandler.h"

namespace Kov {

class Class;
class Model;

class AssociationHandler : public MemberHandler {
public:
    explicit AssociationHandler(Class* aClass);

    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule aRule) override;
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances* aMember) override;

private:
    Class* myClass;
    Model* myModel;
};

class AssociationEndResolver : public MemberHandler {
public:
    explicit AssociationEndResolver(Class* aClass);

    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule aRule) override;
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances* aMember) override;

private:
    void resolve(const String& anAssociation, const String& aRole);

    Class* myClass;
};

}  // namespace Kov

#endif
