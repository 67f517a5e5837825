// AssociationHandler.h: how associations come into being while a model is
// declared.
//
// Model::addClass runs an AssociationHandler over a fresh dummy of every
// class it adds.  Each association member the dummy reports either creates
// its association (the first class to report it) or completes it (the
// partner class), and the association is appended to the class's list.
// The model's associations are reached through the register the model
// hands over (AssociationRegister.h).
//
// Once the whole model is declared, an AssociationEndResolver runs over a
// dummy of every class: an end recorded for a subclass (because the subclass
// was declared before its superclass) moves up to the most general class
// that reports it.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_ASSOCIATION_HANDLER_H
#define KOV_CORE_ENGINE_ASSOCIATION_HANDLER_H

#include <db/TypedHandler.h>

namespace Kov {

class AssociationRegister;
class Class;

class AssociationHandler : public MemberOnlyHandler<AssociationHandler> {
public:
    AssociationHandler(Class* aClass, AssociationRegister& aRegister);

    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule aRule);
    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances* aMember);

private:
    Class* myClass;
    AssociationRegister& myRegister;
};

class AssociationEndResolver : public MemberOnlyHandler<AssociationEndResolver> {
public:
    AssociationEndResolver(Class* aClass, const AssociationRegister& aRegister);

    // Moves the end of aRole up to this class when it was recorded for a
    // subclass.
    void onMember(const String& anAssociation, const String& aRole);

private:
    Class* myClass;
    const AssociationRegister& myRegister;
};

}  // namespace Kov

#endif
