// Role.h: one end of an association, as a small value.
//
// A Role names a class, the role under which it takes part and the
// association.  Comparing a role with an instance or with an inner selection
// builds an association condition for a selection:
//     sel("Employment", "employer") == company
//     sel("Authorship") == innerSelection
//
// Thread-safety: a value; no shared state.
#ifndef KOV_DB_ROLE_H
#define KOV_DB_ROLE_H

#include <db/Condition.h>
#include <db/Export.h>
#include <db/Pointer.h>
#include <db/String.h>

namespace Kov {

class Association;
class Class;
class Instance;
class Selection;

class KOV_API Role {
public:
    Role(Class* aClass, const String& aRole, Association* anAssociation);

    Class* getClass() const;
    const String& getRole() const;
    Association* getAssociation() const;

    // The partner at this end equals (or not) the given instance.
    OneAssociatedCondition operator==(Instance* aPartner) const;
    OneAssociatedCondition operator!=(Instance* aPartner) const;
    // The same with the instance the pointer holds now.
    OneAssociatedCondition operator==(const Pointer<Instance>& aPartner) const;
    OneAssociatedCondition operator!=(const Pointer<Instance>& aPartner) const;
    // The partner is (not) among the inner selection's instances.  Takes the
    // inner selection's condition over: the inner selection is left without.
    ManyAssociatedCondition operator==(Selection& anInner) const;
    ManyAssociatedCondition operator!=(Selection& anInner) const;

private:
    Class* myClass;
    String myRole;
    Association* myAssociation;
};

}  // namespace Kov

#endif
