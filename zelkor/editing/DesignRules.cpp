// DesignRules.cpp: the refusals of the design dialogs.
#include <zelkor/editing/DesignRules.h>

#include <zelkor/generator/CppNames.h>
#include <zelkor/generator/DesignCheck.h>
#include <zelkor/generator/DesignView.h>
#include <zelkor/model/DesignLabels.h>
#include <zelkor/model/Members.h>

namespace zelkor {

namespace {

String quoted(const String& aText) { return "\"" + aText + "\""; }

// By default a refusal points at the name field with aSelect true; callers pass false for the
// empty-name and duplicate-model refusals.
Refusal refuse(const String& aMessage, Field aField = Field::Name, bool aSelect = true) {
  return Refusal{aMessage, aField, aSelect};
}

// Blank, tab and line feed; a carriage return is caught as no identifier.
bool hasWhiteSpace(const String& aName) {
  for (const char* at = aName; *at != '\0'; ++at) {
    if (*at == ' ' || *at == '\t' || *at == '\n') return true;
  }
  return false;
}

// What the store and the generator say of a name that is there and holds
// no white space: too long for its stored field, or no usable C++ name (an
// association end holding many when aMany).
String shapeProblem(const String& aName, NameKind aKind, int aLimit, bool aMany = false) {
  if (static_cast<int>(aName.size()) > aLimit) {
    return String("The ") + describe(aKind) + " " + quoted(aName) + " has " +
           String(static_cast<int>(aName.size())) + " characters; the tool keeps at most " +
           String(aLimit) + ": shorten it.";
  }
  return nameProblem(aName, aKind, aMany);
}

// Example: "Car" and "CAR" both give _CAR_H_.
String guardClash(const String& aName) {
  return "both headers would use the include guard _" + aName.toUpper() + "_H_; rename one of "
         "them.";
}

String memberRefusal(const String& aWhat, const String& aName, const String& aClash) {
  return aWhat + " and " + aClash + " would be two members named " + quoted(aName) +
         "; rename one of them.";
}

// True when aCandidate is aClass or a class below it.
bool isAtOrBelow(ZKClass* aCandidate, ZKClass* aClass) {
  // Walks up from aCandidate through superclasses. The step cap ends the walk on a cycle of
  // superclass links, answering false. Example: Vehicle, Car and Sedan in a line give true for
  // isAtOrBelow(Sedan, Vehicle) after two steps.
  int steps = 0;
  for (ZKClass* at = aCandidate; at != nullptr && steps < 10000; at = at->getSuperClass()) {
    if (at == aClass) return true;
    ++steps;
  }
  return false;
}

}  // namespace

Refusal checkModel(Model& aSchema, ZKModel* anEdited, const String& aName) {
  String problem = shapeProblem(aName, NameKind::Model, ModelNameLimit);
  if (problem.size() > 0) return refuse(problem);
  // A new model has no classes, so only an edited model's class names are checked against the new
  // model name.
  if (anEdited != nullptr) {
    for (ZKClass* klass : elementsOf(anEdited->getClasses())) {
      String clash = classInModelClash(aName, klass->getName());
      if (clash.size() > 0) return refuse(clash);
    }
  }
  // Names are compared exactly across every stored model, skipping the edited one.
  Selection models(aSchema.getClass("ZKModel"));
  while (models.next()) {
    ZKModel* model = static_cast<ZKModel*>(models.value());
    if (model != anEdited && model->getName() == aName) {
      return refuse("There is another model with this name, Select another", Field::Name,
                    false);
    }
  }
  return Refusal();
}

Refusal checkClass(ZKModel* aModel, ZKClass* anEdited, const ClassValues& aValues) {
  const String& name = aValues.name;
  if (name.size() == 0) return refuse("Give a name to the class", Field::Name, false);
  if (hasWhiteSpace(name)) return refuse("The name cannot contain any white space");
  String problem = shapeProblem(name, NameKind::Class, ClassNameLimit);
  if (problem.size() > 0) return refuse(problem);
  // The checks run in a fixed order, and the first refusal found is the one shown: exact
  // duplicates, then case-only clashes with link tables and include guards, then the model name,
  // then the generated views.
  std::vector<ZKClass*> classes = elementsOf(aModel->getClasses());
  for (ZKClass* klass : classes) {
    if (klass != anEdited && klass->getName() == name) {
      return refuse("There is already a class with this name");
    }
  }
  std::vector<ZKAssociation*> associations = elementsOf(aModel->getAssociations());
  // No edited association is skipped here, since a class is never one.
  for (ZKAssociation* association : associations) {
    if (association->getName() == name) {
      return refuse("There is already an association with this name");
    }
  }
  for (ZKAssociation* association : associations) {
    const String& other = association->getName();
    // Only an association holding many at both ends is tested here. Example: a many-to-many
    // "Membership" refuses a class "MEMBERSHIP".
    if (holdsManyAtBothEnds(association) && other.toUpper() == name.toUpper()) {
      return refuse(linkTableClash(name, other));
    }
  }
  for (ZKClass* klass : classes) {
    if (klass != anEdited && klass->getName().toUpper() == name.toUpper()) {
      return refuse("The class names " + quoted(klass->getName()) + " and " + quoted(name) +
                    " differ only in letter case: " + guardClash(name));
    }
  }
  if (String clash = classInModelClash(aModel->getName(), name); clash.size() > 0) {
    return refuse(clash);
  }
  // The name first, under the class's current superclass; then the new
  // superclass.
  DesignView before(aModel);
  DesignView renamed = before;
  renamed.setClass(anEdited, name, anEdited != nullptr ? anEdited->getSuperClass() : nullptr,
                   aValues.isAbstract);
  if (String meeting = newMeeting(before, renamed); meeting.size() > 0) return refuse(meeting);
  ZKClass* superClass = aValues.superClass;
  if (superClass == nullptr) return Refusal();
  String cannot = "The class " + quoted(name) + " cannot inherit from " +
                  quoted(superClass->getName());
  // Only an existing class can have classes below it. Choosing the edited class itself matches at
  // step 0 and gives ", itself."; choosing Sedan for Vehicle gives ", which inherits from it."
  if (anEdited != nullptr && isAtOrBelow(superClass, anEdited)) {
    return refuse(cannot + (superClass == anEdited ? String(", itself.")
                                                   : ", which inherits from it."),
                  Field::Parent, false);
  }
  // Inherited members are checked only when the superclass actually changes.
  if (anEdited != nullptr && anEdited->getSuperClass() != superClass) {
    String clash = inheritedClash(anEdited, superClass);
    if (clash.size() > 0) return refuse(cannot + ": " + clash, Field::Parent, false);
  }
  DesignView moved = renamed;
  moved.setClass(anEdited, name, superClass, aValues.isAbstract);
  if (String meeting = newMeeting(renamed, moved); meeting.size() > 0) {
    return refuse(meeting, Field::Parent, false);
  }
  return Refusal();
}

Refusal checkAttribute(ZKClass* aClass, ZKAttribute* anEdited, const AttributeValues& aValues) {
  const String& aName = aValues.name;
  if (aName.size() == 0) return refuse("Give a name to the attribute", Field::Name, false);
  if (hasWhiteSpace(aName)) return refuse("The name cannot contain any white space");
  String problem = shapeProblem(aName, NameKind::Attribute, AttributeNameLimit);
  if (problem.size() > 0) return refuse(problem);
  for (ZKAttribute* attribute : elementsOf(aClass->getAttributes())) {
    if (attribute != anEdited && attribute->getName() == aName) {
      return refuse("This class has already an attribute with this name; rename this "
                    "attribute.");
    }
  }
  // anEdited is passed so that the edited attribute is not counted as its own clash.
  String clash = memberClash(aClass, aName, anEdited);
  if (clash.size() > 0) {
    return refuse(memberRefusal("The attribute " + quoted(aName), aName, clash));
  }
  DesignView before(aClass->getModel());
  DesignView after = before;
  after.setAttribute(aClass, anEdited, aName);
  if (String meeting = newMeeting(before, after); meeting.size() > 0) return refuse(meeting);
  // The length is tested last and only for "String". Text that sizeValue could not read arrives as
  // -1, so it is refused here with the field Length. Example: "abc" gives -1 and is refused.
  if (aValues.type == "String" && aValues.size < 0) {
    return refuse("The length must be a whole number from 0 (no limit) to " +
                      String(MaxStringLength) + ".",
                  Field::Length);
  }
  return Refusal();
}

Refusal checkAssociation(ZKModel* aModel, ZKClass* aFromClass, ZKRole* anEdited,
                         const AssociationValues& aValues) {
  const String& name = aValues.name;
  const String& role = aValues.from.name;
  const String& partner = aValues.to.name;
  if (name.size() == 0) return refuse("Give a name to the association", Field::Name, false);
  if (role.size() == 0) return refuse("Give a name to the role", Field::RoleName, false);
  if (partner.size() == 0) {
    return refuse("Give a name to the role", Field::PartnerRoleName, false);
  }
  if (hasWhiteSpace(name)) return refuse("The name cannot contain any white space");
  if (hasWhiteSpace(role)) {
    return refuse("The role cannot contain any white space", Field::RoleName);
  }
  if (hasWhiteSpace(partner)) {
    return refuse("The role cannot contain any white space", Field::PartnerRoleName);
  }
  String problem = shapeProblem(name, NameKind::Association, AssociationNameLimit);
  if (problem.size() > 0) return refuse(problem);
  // Each end's plurality chooses the naming rules for a many-holding name.
  problem = shapeProblem(role, NameKind::Role, RoleNameLimit, aValues.from.plurality == "Many");
  if (problem.size() > 0) return refuse(problem, Field::RoleName);
  problem = shapeProblem(partner, NameKind::Role, RoleNameLimit, aValues.to.plurality == "Many");
  if (problem.size() > 0) return refuse(problem, Field::PartnerRoleName);
  if (role == partner) {
    return refuse("The roles should have different names; rename one of the two roles.",
                  Field::RoleName);
  }
  // The three names are compared for clashes of letter case alone.
  String caseClash = endsCaseClash(name, role, partner);
  if (caseClash.size() > 0) return refuse(caseClash, Field::RoleName);
  std::vector<ZKClass*> classes = elementsOf(aModel->getClasses());
  for (ZKClass* klass : classes) {
    if (klass->getName() == name) return refuse("There is already a class with this name");
  }
  // The edited association is found through its role, so its unchanged name does not clash with
  // itself.
  ZKAssociation* edited = anEdited == nullptr ? nullptr : anEdited->getAssociation();
  std::vector<ZKAssociation*> associations = elementsOf(aModel->getAssociations());
  for (ZKAssociation* association : associations) {
    if (association != edited && association->getName() == name) {
      return refuse("There is already an association with this name");
    }
  }
  // Only an association with many at both ends gets a link table. So only then does a class name
  // that differs from it just in letter case clash.
  const bool linkTable = aValues.from.plurality == "Many" && aValues.to.plurality == "Many";
  for (ZKClass* klass : classes) {
    const String& other = klass->getName();
    if (linkTable && other.toUpper() == name.toUpper()) {
      return refuse(linkTableClash(other, name));
    }
  }
  for (ZKAssociation* association : associations) {
    const String& other = association->getName();
    if (association == edited) continue;
    caseClash = letterCaseClash(other, "the association " + quoted(other), name,
                                "the association " + quoted(name));
    if (caseClash.size() > 0) return refuse(caseClash);
  }
  ZKRole* editedPartner = anEdited == nullptr ? nullptr : partnerRole(anEdited);
  // An existing association keeps its partner class.
  ZKClass* toClass = editedPartner != nullptr ? editedPartner->getOwner() : aValues.toClass;
  if (anEdited == nullptr && toClass == nullptr) {
    return refuse("Select the associated class", Field::PartnerClass, false);
  }
  // Each end becomes a member, named after it, of the class at the other end.
  String what = "The association end ";
  String ofAssociation = " of the association " + quoted(name);
  if (toClass != nullptr) {
    // The role becomes a member of the partner class. anEdited is passed so the end's current
    // member is not its own clash.
    String clash = memberClash(toClass, role, anEdited);
    if (clash.size() > 0) {
      return refuse(memberRefusal(what + quoted(role) + ofAssociation, role, clash),
                    Field::RoleName);
    }
  }
  // The partner role becomes a member of aFromClass, and editedPartner is excluded in the same
  // way.
  String clash = memberClash(aFromClass, partner, editedPartner);
  if (clash.size() > 0) {
    return refuse(memberRefusal(what + quoted(partner) + ofAssociation, partner, clash),
                  Field::PartnerRoleName);
  }
  // Each end's member, first the role's (a member of the partner class),
  // then the partner role's.
  DesignView before(aModel);
  DesignView withRole = before;
  if (toClass != nullptr) {
    withRole.setEnd(toClass, anEdited, role, aValues.from.plurality == "Many", aFromClass, name);
  }
  if (String meeting = newMeeting(before, withRole); meeting.size() > 0) {
    return refuse(meeting, Field::RoleName);
  }
  DesignView withBoth = withRole;
  withBoth.setEnd(aFromClass, editedPartner, partner, aValues.to.plurality == "Many", toClass,
                  name);
  if (String meeting = newMeeting(withRole, withBoth); meeting.size() > 0) {
    return refuse(meeting, Field::PartnerRoleName);
  }
  return Refusal();
}

}  // namespace zelkor
