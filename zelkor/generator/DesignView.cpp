// DesignView.cpp: a design's C++ names as values, and where they meet.
#include <zelkor/generator/DesignView.h>

#include <zelkor/generator/DesignCheck.h>
#include <zelkor/generator/RoleMembers.h>
#include <zelkor/model/Members.h>

#include <algorithm>

namespace zelkor {

namespace {

// Wraps aText in double quotes, as every problem sentence shows a name.
String quoted(const String& aText) { return "\"" + aText + "\""; }

// Used by both membersOf and setEnd, so a stored end and an edited end get the same words;
// newMeeting compares sentences as text, and differing words would make an old problem look new.
String endDescription(const String& aName, const String& anAssociation) {
  return "the association end " + quoted(aName) + " of the association " + quoted(anAssociation);
}

// Exact, case-sensitive match against every name the member declares: a member "Owner" gives
// getOwner, so a class named "getOwner" meets it, while "getowner" does not.
bool gives(const DesignMember& aMember, const String& aName) {
  std::vector<String> names = namesOf(aMember);
  return std::find(names.begin(), names.end(), aName) != names.end();
}

// Linear search, so meetings() can promise each sentence once even when several steps or store
// names produce the same text.
void addOnce(std::vector<String>& aProblems, const String& aProblem) {
  if (std::find(aProblems.begin(), aProblems.end(), aProblem) == aProblems.end()) {
    aProblems.push_back(aProblem);
  }
}

}  // namespace

// Attributes first, then the ends in the order roleMembers gives them, matching the order
// setAttribute and setEnd keep when edits are tried.
std::vector<DesignMember> membersOf(ZKClass* aClass) {
  std::vector<DesignMember> members;
  for (ZKAttribute* attribute : elementsOf(aClass->getAttributes())) {
    members.push_back({attribute->getName(), "the attribute " + quoted(attribute->getName()),
                       attribute, aClass, true});
  }
  for (const RoleMember& role : roleMembers(aClass)) {
    if (role.opposite == nullptr || role.association == nullptr) continue;
    // The end takes the opposite role's name and plurality, since that role names what this class
    // holds; only the exact text "Many" makes it hold many.
    members.push_back({role.opposite->getName(),
                       endDescription(role.opposite->getName(), role.association->getName()),
                       role.opposite, aClass, false, role.opposite->getPlurality() == "Many",
                       role.partner, role.association->getName()});
  }
  return members;
}

// Worked example: "Owner" holding one gives myOwner, getOwner, setOwner; holding many gives
// myOwner, getOwner, addOwner, removeOwner.
std::vector<String> namesOf(const DesignMember& aMember) {
  std::vector<String> names{"my" + aMember.name, "get" + aMember.name};
  if (aMember.many) {
    names.push_back("add" + aMember.name);
    names.push_back("remove" + aMember.name);
  } else {
    names.push_back("set" + aMember.name);
  }
  return names;
}

// The store is read only here; later edits change the copies alone.
DesignView::DesignView(ZKModel* aModel) {
  if (aModel == nullptr) return;
  for (ZKClass* klass : elementsOf(aModel->getClasses())) {
    myClasses.push_back({klass, klass->getName(), klass->getSuperClass(), klass->getAbstract(),
                         membersOf(klass)});
  }
}

// A null aClass never matches, not even a new class whose source is null.
const DesignView::ViewClass* DesignView::find(ZKClass* aClass) const {
  if (aClass == nullptr) return nullptr;
  for (const ViewClass& klass : myClasses) {
    if (klass.source == aClass) return &klass;
  }
  return nullptr;
}

// The const_cast only removes the const this call added, so the result points into this view's own
// classes.
DesignView::ViewClass* DesignView::find(ZKClass* aClass) {
  return const_cast<ViewClass*>(static_cast<const DesignView*>(this)->find(aClass));
}

void DesignView::setClass(ZKClass* aClass, const String& aName, ZKClass* aSuperClass,
                          bool anAbstract) {
  // A new class is the one without a stored class.
  auto klass = std::find_if(myClasses.begin(), myClasses.end(),
                            [&](const ViewClass& each) { return each.source == aClass; });
  // A null aClass matches the entry whose source is null, so the first call with null adds the new
  // class and later ones update it.
  if (klass == myClasses.end()) {
    myClasses.push_back({aClass, aName, aSuperClass, anAbstract, {}});
    return;
  }
  // An existing class keeps its members; only its name, superclass and abstract flag change.
  klass->name = aName;
  klass->superClass = aSuperClass;
  klass->abstract = anAbstract;
}

// A class not in the view, including a null one, leaves the view unchanged.
void DesignView::setAttribute(ZKClass* aClass, ZKAttribute* anAttribute, const String& aName) {
  ViewClass* klass = find(aClass);
  if (klass == nullptr) return;
  DesignMember member{aName, "the attribute " + quoted(aName), anAttribute, aClass, true};
  for (DesignMember& each : klass->members) {
    // A null anAttribute never matches, so each call with null inserts one more attribute.
    if (anAttribute != nullptr && each.source == anAttribute) {
      each = member;
      return;
    }
  }
  // New attributes come before the ends, as the generator writes them.
  auto firstEnd = std::find_if(klass->members.begin(), klass->members.end(),
                               [](const DesignMember& each) { return !each.attribute; });
  // With no ends, firstEnd is the end of the list and the attribute is appended.
  klass->members.insert(firstEnd, member);
}

// Same matching as setAttribute, but a new end goes after every member.
void DesignView::setEnd(ZKClass* aHolder, ZKRole* anEnd, const String& aName, bool aMany,
                        ZKClass* aPartner, const String& anAssociation) {
  ViewClass* klass = find(aHolder);
  if (klass == nullptr) return;
  DesignMember member{aName, endDescription(aName, anAssociation), anEnd, aHolder, false, aMany,
                      aPartner, anAssociation};
  for (DesignMember& each : klass->members) {
    if (anEnd != nullptr && each.source == anEnd) {
      each = member;
      return;
    }
  }
  klass->members.push_back(member);
}

// find returns null for no superclass or one outside the view, which ends the walk; a superclass
// already seen ends it too, so A inheriting from B inheriting from A gives [A, B].
std::vector<const DesignView::ViewClass*> DesignView::lineOf(const ViewClass& aClass) const {
  std::vector<const ViewClass*> line;
  for (const ViewClass* at = &aClass; at != nullptr; at = find(at->superClass)) {
    if (std::find(line.begin(), line.end(), at) != line.end()) break;
    line.push_back(at);
  }
  return line;
}

// aClass must not be null: find returns null for it and the stored name is then read from it.
String DesignView::nameOf(ZKClass* aClass) const {
  const ViewClass* klass = find(aClass);
  return klass != nullptr ? klass->name : aClass->getName();
}

// A member of Vehicle seen from Car gets ' of class "Vehicle"' appended; its own members stay
// bare.
String DesignView::describe(const DesignMember& aMember, const ViewClass& aViewer) const {
  if (aMember.owner == aViewer.source) return aMember.description;
  return aMember.description + " of class " + quoted(nameOf(aMember.owner));
}

void DesignView::addProblems(const ViewClass& aClass, std::vector<String>& aProblems) const {
  std::vector<const ViewClass*> line = lineOf(aClass);
  // line[1] is the nearest superclass only when it is in the view and not aClass itself through a
  // cycle.
  const ViewClass* superClass = line.size() > 1 ? line[1] : nullptr;
  // Example: class "getOwner" with attribute "Owner" gives 'The class "getOwner" would have the
  // member getOwner of the attribute "Owner" under its own name; rename one of them.'
  String subject = "The class " + quoted(aClass.name) + " would have the member ";
  auto meeting = [&](const DesignMember& aMember, const String& aName, const String& aWhere) {
    addOnce(aProblems, subject + aName + " of " + describe(aMember, aClass) + aWhere +
                           "; rename one of them.");
  };
  // 1. Its own name, against every member it has.
  for (const ViewClass* at : line) {
    for (const DesignMember& member : at->members) {
      if (gives(member, aClass.name)) meeting(member, aClass.name, " under its own name");
    }
  }
  // 2. The classes it holds, against the members declared on the way down
  // to it (a class above names itself inside its own scope, and a
  // superclass is 3).
  for (const DesignMember& end : aClass.members) {
    const ViewClass* partner = end.attribute ? nullptr : find(end.partner);
    // Attributes, partners outside the view, the class itself and its direct superclass are
    // skipped; step 3 covers the superclass.
    if (partner == nullptr || partner == &aClass || partner == superClass) continue;
    for (const ViewClass* at : line) {
      // The walk stops at the partner, because the partner and the classes above it name
      // themselves inside their own scope.
      if (at == partner) break;
      for (const DesignMember& member : at->members) {
        if (!gives(member, partner->name)) continue;
        meeting(member, partner->name,
                " under the name of the class " + quoted(partner->name) + " that it holds");
      }
    }
  }
  // 3. Its superclass, against its own members.
  if (superClass != nullptr) {
    for (const DesignMember& member : aClass.members) {
      if (!gives(member, superClass->name)) continue;
      meeting(member, superClass->name,
              " under the name of its superclass " + quoted(superClass->name));
    }
  }
  // 4. Its attributes, against those it inherits and its earlier ones.
  std::vector<const DesignMember*> seen;
  // Walks from the farthest ancestor down. Only aClass's own attributes are compared, each against
  // every inherited one and its own earlier ones, so a pair is reported by the lower class of the
  // two.
  for (auto at = line.rbegin(); at != line.rend(); ++at) {
    for (const DesignMember& member : (*at)->members) {
      if (!member.attribute) continue;
      if (*at == &aClass) {
        for (const DesignMember* earlier : seen) {
          // letterCaseClash returns empty for equal names, so exactly equal attributes are not
          // reported here.
          String clash = letterCaseClash(
              earlier->name, earlier->description + " of class " + quoted(nameOf(earlier->owner)),
              member.name, member.description + " of class " + quoted(aClass.name));
          if (clash.size() > 0) addOnce(aProblems, clash);
        }
      }
      // Added after the comparisons, so no attribute is compared with itself.
      seen.push_back(&member);
    }
  }
}

void DesignView::addStoreNameClashes(std::vector<String>& aProblems) const {
  // Computed once and used for both the meeting sentences and the length limits.
  const std::vector<StoreName> names = storeNames();
  // Names made alike of names alike are refused as those names are.
  for (const Kov::StoreNames::Meeting& meeting : Kov::StoreNames::meetings(names, false)) {
    addOnce(aProblems, Kov::StoreNames::sentence(names, meeting));
  }
  for (const StoreName& name : names) {
    // Each composed name is checked on its own; a non-empty text is a problem.
    const String problem = Kov::StoreNames::limitProblem(name);
    if (problem.size() > 0) addOnce(aProblems, problem);
  }
}

// Order: classes in the view's order, then store names; newMeeting depends only on the sentence
// texts.
std::vector<String> DesignView::meetings() const {
  std::vector<String> problems;
  for (const ViewClass& klass : myClasses) addProblems(klass, problems);
  addStoreNameClashes(problems);
  return problems;
}

// Compared as exact text, so a problem that stays with the same wording is ignored, while one
// whose names the edit changed counts as new.
String newMeeting(const DesignView& aBefore, const DesignView& anAfter) {
  std::vector<String> before = aBefore.meetings();
  for (const String& problem : anAfter.meetings()) {
    if (std::find(before.begin(), before.end(), problem) == before.end()) return problem;
  }
  return String();
}

}  // namespace zelkor
