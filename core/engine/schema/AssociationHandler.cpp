// AssociationHandler.cpp: creating and completing associations from the
// members that a class's dummy reports, and settling their ends once the
// model is declared.
#include "core/engine/schema/AssociationHandler.h"

#include <db/Class.h>

#include "core/engine/schema/AssociationRegister.h"

namespace Kov {

AssociationHandler::AssociationHandler(Class* aClass, AssociationRegister& aRegister)
    : myClass(aClass), myRegister(aRegister) {}

// The first class to report the association becomes its one end with plurality One and the
// member's rule. A partner completes it instead. In both cases the association is appended to this
// class's list, even when the other end was already set.
void AssociationHandler::onOneAssociated(const String& anAssociation, const String& aRole,
                                         OneAssociatedInstance*,
                                         Association::ConsistencyRule aRule) {
    Association* association = myRegister.getAssociation(anAssociation);
    if (association == nullptr) {
        association = new Association(anAssociation, myClass, aRole, Association::One, aRule);
        myClass->addAssociation(association);
        myRegister.addAssociation(association);
        return;
    }
    // Once the other end is set, later reports leave both ends untouched; moving ends to a
    // superclass is left to AssociationEndResolver.
    if (association->getOtherClass() == nullptr) {
        association->initializeOtherClass(myClass, aRole, Association::One, aRule);
    }
    myClass->addAssociation(association);
}

void AssociationHandler::onManyAssociated(const String& anAssociation, const String& aRole,
                                          ManyAssociatedInstances*) {
    // A new association started from a many-member takes plurality Many and Restricted, which the
    // partner's report may replace.
    Association* association = myRegister.getAssociation(anAssociation);
    if (association == nullptr) {
        association = new Association(anAssociation, myClass, aRole, Association::Many,
                                      Association::Restricted);
        myClass->addAssociation(association);
        myRegister.addAssociation(association);
        return;
    }
    if (association->getOtherClass() == nullptr) {
        // Many-to-many cascades (unlinking is all a removal can do there);
        // one-to-many keeps the rule the one-member declared.
        Association::ConsistencyRule rule =
            association->getPluralityFor(association->getOneRole()) == Association::One
                ? Association::Restricted
                : Association::Cascading;
        association->initializeOtherClass(myClass, aRole, Association::Many, rule);
    }
    myClass->addAssociation(association);
}

AssociationEndResolver::AssociationEndResolver(Class* aClass,
                                               const AssociationRegister& aRegister)
    : myClass(aClass), myRegister(aRegister) {}

// Association names missing from the register are ignored, so this pass adds nothing to the model.
void AssociationEndResolver::onMember(const String& anAssociation, const String& aRole) {
    Association* association = myRegister.getAssociation(anAssociation);
    if (association != nullptr) association->generalizeEnd(aRole, myClass);
}

}  // namespace Kov
