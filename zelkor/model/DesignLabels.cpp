// DesignLabels.cpp: the main frame's item texts for stored design objects.
#include <zelkor/model/DesignLabels.h>

#include <zelkor/model/Members.h>

namespace zelkor {

// Takes the first role unless it is aRole itself, in which case it takes the second; a lone role
// equal to aRole gives null.
ZKRole* partnerRole(ZKRole* aRole) {
  ZKAssociation* association = aRole->getAssociation();
  if (association == nullptr) return nullptr;
  std::vector<ZKRole*> roles = elementsOf(association->getRoles());
  if (roles.empty()) return nullptr;
  if (roles[0] != aRole) return roles[0];
  return roles.size() > 1 ? roles[1] : nullptr;
}

bool partnerIsMany(ZKRole* aRole) {
  ZKRole* partner = partnerRole(aRole);
  // Plurality is compared with the literal "Many", so any other value, or a missing partner,
  // counts as one.
  return partner != nullptr && partner->getPlurality() == "Many";
}

String classLabel(ZKClass* aClass) {
  String label = aClass->getName();
  ZKClass* superClass = aClass->getSuperClass();
  if (superClass != nullptr) label += " : " + superClass->getName();
  return label;
}

String attributeLabel(ZKAttribute* anAttribute) {
  String label = anAttribute->getName() + " : " + anAttribute->getDataType();
  // Only the exact type name "String" shows its size, even when that size is 0.
  if (anAttribute->getDataType() == "String") {
    label += "(" + String(anAttribute->getDataSize()) + ")";
  }
  return label;
}

// Missing parts stay empty but keep their spaces: a role with no association and no partner reads
// "  (1)".
String associationLabel(ZKRole* aRole) {
  ZKAssociation* association = aRole->getAssociation();
  String label = association != nullptr ? association->getName() : String();
  ZKRole* partner = partnerRole(aRole);
  String partnerName;
  String partnerClass;
  if (partner != nullptr) {
    partnerName = partner->getName();
    ZKClass* owner = partner->getOwner();
    if (owner != nullptr) partnerClass = owner->getName();
  }
  label += " " + partnerName + " " + partnerClass;
  label += partnerIsMany(aRole) ? "(*)" : "(1)";
  return label;
}

}  // namespace zelkor
