// RoleConditions.cpp: the comparisons that turn a role into an association
// condition.
//
// Each condition gets its own heap copy of the role.  Comparing with an
// inner selection snapshots that selection, which takes its condition over
// (the inner selection is left without one).
#include <db/AssociatedClass.h>
#include <db/Role.h>
#include <db/Selection.h>

namespace Kov {

OneAssociatedCondition Role::operator==(Instance* aPartner) const {
    return OneAssociatedCondition(new Role(*this), Condition::Equal, aPartner);
}

OneAssociatedCondition Role::operator!=(Instance* aPartner) const {
    return OneAssociatedCondition(new Role(*this), Condition::NotEqual, aPartner);
}

OneAssociatedCondition Role::operator==(const Pointer<Instance>& aPartner) const {
    return *this == static_cast<Instance*>(aPartner);
}

OneAssociatedCondition Role::operator!=(const Pointer<Instance>& aPartner) const {
    return *this != static_cast<Instance*>(aPartner);
}

ManyAssociatedCondition Role::operator==(Selection& anInner) const {
    return ManyAssociatedCondition(new Role(*this), Condition::Equal, new AssociatedClass(anInner));
}

ManyAssociatedCondition Role::operator!=(Selection& anInner) const {
    return ManyAssociatedCondition(new Role(*this), Condition::NotEqual,
                                   new AssociatedClass(anInner));
}

}  // namespace Kov
