// RoleMembers.h: the association members a designed class gets.
//
// For each role R a class plays (its "Participation" end, in creation
// order: see HeaderText.h), the class holds its partners through a member named after the
// opposite role O of R's association, typed after O's class, with O's
// plurality, holder kind and rule.  O is the association's first role, or
// its second when the first is R itself.
//
// Thread-safety: used on the thread that owns the tool's connection.
#ifndef ZELKOR_GENERATOR_ROLE_MEMBERS_H
#define ZELKOR_GENERATOR_ROLE_MEMBERS_H

#include <zelkor/model/ZKSchema.h>

#include <vector>

namespace zelkor {

struct RoleMember {
  ZKRole* role;                // the class's own end
  ZKAssociation* association;  // null when the role has none
  ZKRole* opposite;            // null when the association has no other end
  ZKClass* partner;            // the opposite end's class; null when it has none
  // The association's roles, as stored (a sound design has two).
  int roleCount;
};

std::vector<RoleMember> roleMembers(ZKClass* aClass);

}  // namespace zelkor

#endif
