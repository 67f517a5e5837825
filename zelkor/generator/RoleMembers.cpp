// RoleMembers.cpp: a class's association members from its stored roles.
#include <zelkor/generator/RoleMembers.h>

#include <zelkor/model/DesignLabels.h>
#include <zelkor/model/Members.h>

namespace zelkor {

std::vector<RoleMember> roleMembers(ZKClass* aClass) {
  std::vector<RoleMember> members;
  for (ZKRole* role : inCreationOrder(aClass->getRoles())) {
    // partner starts as nullptr and roleCount as 0. Each is filled below only when the opposite
    // role or the association exists, so a role without one keeps those values.
    RoleMember member{role, role->getAssociation(), partnerRole(role), nullptr, 0};
    if (member.association != nullptr) {
      member.roleCount = static_cast<int>(member.association->getRoles().size());
    }
    if (member.opposite != nullptr) member.partner = member.opposite->getOwner();
    members.push_back(member);
  }
  return members;
}

}  // namespace zelkor
