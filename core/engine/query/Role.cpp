// Role.cpp: one end of an association as a small value (the condition
// builders that compare a role with an instance live with the conditions).
#include <db/Role.h>

namespace Kov {

Role::Role(Class* aClass, const String& aRole, Association* anAssociation)
    : myClass(aClass), myRole(aRole), myAssociation(anAssociation) {}

Class* Role::getClass() const { return myClass; }

const String& Role::getRole() const { return myRole; }

Association* Role::getAssociation() const { return myAssociation; }

}  // namespace Kov
