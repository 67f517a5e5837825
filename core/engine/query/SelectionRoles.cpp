// SelectionRoles.cpp: how a selection names the attributes and association
// ends of its class, the pieces conditions and sort orders are built from.
//
// An attribute is taken on trust (the engine keeps no attribute lists; a
// wrong name fails in the driver, if at all).  An association end is checked
// against the model at once: an unknown association, an unknown role or a
// class at neither end would otherwise reach the driver as a null pointer or
// a meaningless join, so they raise "SELFAIL" here, with the names in the
// message.
#include <db/Association.h>
#include <db/Class.h>
#include <db/Exception.h>
#include <db/Selection.h>

#include "core/engine/objects/ObjectHome.h"

namespace Kov {

namespace {

constexpr const char* RoleContext = "Selection::operator()";

void raiseSelectionFailure(const String& aMessage) {
    Exception(Exception::Error, "SELFAIL", RoleContext, aMessage).handle();
}

}  // namespace

Attribute Selection::operator[](const String& aName) const {
    return Attribute(myClass, aName);
}

Association* Selection::lookUpAssociation(const String& anAssociation) const {
    ObjectHome* home = myClass->getHome();
    Association* association = home->getAssociation(anAssociation);
    if (association == nullptr) {
        raiseSelectionFailure(String("The model ") + home->getModelName() +
                              " has no association named " + anAssociation);
    }
    return association;
}

Role Selection::operator()(const String& anAssociation, const String& aRole) const {
    Association* association = lookUpAssociation(anAssociation);
    if (association != nullptr && aRole != association->getOneRole() &&
        aRole != association->getOtherRole()) {
        raiseSelectionFailure(String("The association ") + anAssociation +
                              " has no role named " + aRole);
    }
    return Role(myClass, aRole, association);
}

Role Selection::operator()(const String& anAssociation) const {
    Association* association = lookUpAssociation(anAssociation);
    // Should the handler return, the role names no association.
    if (association == nullptr) return Role(myClass, "", nullptr);

    Class* one = association->getOneClass();
    Class* other = association->getOtherClass();
    bool atOne = myClass == one;
    bool atOther = myClass == other;
    // A class that is neither end itself stands where its nearest ancestor
    // does (a selection over one kind of an abstract item takes the item's
    // end).
    if (!atOne && !atOther) {
        atOne = one != nullptr && myClass->isA(one);
        atOther = other != nullptr && myClass->isA(other);
    }
    if (atOne && atOther) {
        raiseSelectionFailure("Please specify Role in recursive association condition");
        return Role(myClass, association->getOneRole(), association);
    }
    if (atOne) return Role(myClass, association->getOneRole(), association);
    if (!atOther) {
        raiseSelectionFailure(String("The class ") + myClass->getName() +
                              " takes no part in the association " + anAssociation);
    }
    return Role(myClass, association->getOtherRole(), association);
}

}  // namespace Kov
