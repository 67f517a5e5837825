// DesignCheck.cpp: the refusals of the header generator.
#include <zelkor/generator/DesignCheck.h>

#include <zelkor/generator/CppNames.h>
#include <zelkor/generator/DesignView.h>
#include <zelkor/generator/RoleMembers.h>
#include <zelkor/model/Members.h>

#include <core/foundation/EnglishArticle.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace zelkor {

namespace {

// isDataType() matches these spellings exactly and with letter case, and the message in
// checkAttributes() lists the same types by hand, so a type added here must be added there too.
const char* const kDataTypes[] = {"String", "int", "unsigned int", "long", "unsigned long",
                                  "float", "double", "bool", "Timestamp", "Blob"};

String quoted(const String& aText) { return "\"" + aText + "\""; }

// Each problem about one class starts with 'Class "Name": ' followed by a clause in lower case,
// for example 'Class "Order": the attribute "x" has the type "Integer", ...'.
String classPrefix(ZKClass* aClass) { return "Class " + quoted(aClass->getName()) + ": "; }

bool isDataType(const String& aType) {
  return std::any_of(std::begin(kDataTypes), std::end(kDataTypes),
                     [&](const char* type) { return aType == type; });
}

// aClass and its superclasses, nearest first; stops before a class seen
// already, so a cycle ends the walk.
std::vector<ZKClass*> lineOf(ZKClass* aClass) {
  std::vector<ZKClass*> line;
  for (ZKClass* at = aClass; at != nullptr; at = at->getSuperClass()) {
    // Without this test a superclass cycle would loop forever: for A : B : A the walk from A gives
    // {A, B} and stops when it meets A again.
    if (std::find(line.begin(), line.end(), at) != line.end()) break;
    line.push_back(at);
  }
  return line;
}

// Depth first, appending every class below aClass that aSeen does not hold yet; skipping seen
// classes also ends the walk on a subclass cycle. Callers put aClass (and its line) into aSeen
// first, so those are not added twice.
void addDescendants(ZKClass* aClass, std::vector<ZKClass*>& aSeen) {
  for (ZKClass* sub : elementsOf(aClass->getSubClasses())) {
    if (std::find(aSeen.begin(), aSeen.end(), sub) != aSeen.end()) continue;
    aSeen.push_back(sub);
    addDescendants(sub, aSeen);
  }
}

// The description alone names a member of the class being spoken of; a member of another class
// gets its owner's name added.
String memberOf(const DesignMember& aMember, ZKClass* aViewer) {
  if (aMember.owner == aViewer) return aMember.description;
  return aMember.description + " of class " + quoted(aMember.owner->getName());
}

// Gathers every problem of one model in one pass; run() appends to myProblems, so each Checker
// serves one run, as checkDesign() uses it.
class Checker {
public:
  explicit Checker(ZKModel* aModel) : myModel(aModel) {}

  std::vector<String> run() {
    add(nameProblem(myModel->getName(), NameKind::Model));
    myClasses = elementsOf(myModel->getClasses());
    // myClasses must be filled before this, since checkSuperClass() and checkRoles() test
    // membership with inModel().
    checkClassNames();
    for (ZKClass* klass : myClasses) checkSuperClass(klass);
    for (ZKClass* klass : myClasses) {
      checkAttributes(klass);
      checkRoles(klass);
    }
    // myCycles is filled only by checkSuperClass() above, so the member checks and the meetings
    // run only when no superclass cycle was found.
    if (myCycles.empty()) {
      for (ZKClass* klass : myClasses) checkMemberNames(klass);
      for (const String& meeting : DesignView(myModel).meetings()) add(meeting);
    }
    // Last, because myAssociations is filled by checkRoles() in the loop above.
    checkAssociationNames();
    return myProblems;
  }

private:
  void add(const String& aProblem) {
    // Dropping empty strings lets every check return empty for "no problem" and be passed to add()
    // without a test.
    if (aProblem.size() > 0) myProblems.push_back(aProblem);
  }

  bool inModel(ZKClass* aClass) const {
    return std::find(myClasses.begin(), myClasses.end(), aClass) != myClasses.end();
  }

  // Class names become C++ classes and header files whose include guards
  // are the names in upper case: they must differ from each other and from
  // the model's name, letter case aside.
  void checkClassNames() {
    const String& model = myModel->getName();
    std::vector<String> seen;
    for (ZKClass* klass : myClasses) {
      const String& name = klass->getName();
      add(nameProblem(name, NameKind::Class));
      add(classInModelClash(model, name));
      for (const String& other : seen) {
        // Names are compared in upper case; an exact repeat gives "Two classes", a case-only one
        // the guard clash. Each later copy is reported once, against the first earlier match,
        // because seen keeps every name.
        if (other.toUpper() != name.toUpper()) continue;
        add(other == name ? "Two classes are named " + quoted(name) + "; rename one of them."
                          : "The class names " + quoted(other) + " and " + quoted(name) +
                                " differ only in letter case: " + guardClash(name));
        break;
      }
      seen.push_back(name);
    }
  }

  static String guardClash(const String& aName) {
    return "both headers would use the include guard _" + aName.toUpper() + "_H_; rename one "
           "of them.";
  }

  void checkSuperClass(ZKClass* aClass) {
    ZKClass* superClass = aClass->getSuperClass();
    if (superClass == nullptr) return;
    // A superclass from another model ends the check here, so its chain is not searched for a
    // cycle.
    if (!inModel(superClass)) {
      add(classPrefix(aClass) + "its superclass " + quoted(superClass->getName()) +
          " is not a class of this model.");
      return;
    }
    std::vector<ZKClass*> line = lineOf(aClass);
    // lineOf() stops at a null superclass or before a repeated class, so the last class's
    // superclass lies in the line only when there is a cycle. Example: A : B : C : B gives line
    // {A, B, C}, last B, cycle {B, C}, and "...class \"B\" form a cycle: B : C : B."
    ZKClass* last = line.back()->getSuperClass();
    if (last == nullptr || std::find(line.begin(), line.end(), last) == line.end()) return;
    // The chain runs into a cycle; name it once, from where it starts.
    std::vector<ZKClass*> cycle(std::find(line.begin(), line.end(), last), line.end());
    std::set<ZKClass*> members(cycle.begin(), cycle.end());
    // A, B and C all reach the same set of cycle members, so the cycle is reported once and a
    // class that merely leads into it is not reported apart.
    if (std::find(myCycles.begin(), myCycles.end(), members) != myCycles.end()) return;
    myCycles.push_back(members);
    String names;
    for (ZKClass* klass : cycle) names += klass->getName() + " : ";
    add("The superclasses of class " + quoted(cycle.front()->getName()) + " form a cycle: " +
        names + cycle.front()->getName() + ".");
  }

  void checkAttributes(ZKClass* aClass) {
    for (ZKAttribute* attribute : elementsOf(aClass->getAttributes())) {
      const String& name = attribute->getName();
      String problem = nameProblem(name, NameKind::Attribute);
      if (problem.size() > 0) add(classPrefix(aClass) + problem);
      const String& type = attribute->getDataType();
      if (!isDataType(type)) {
        add(classPrefix(aClass) + "the attribute " + quoted(name) + " has the type " +
            quoted(type) +
            ", which is none of String, int, unsigned int, long, unsigned long, float, "
            "double, bool, Timestamp and Blob.");
      } else if (type == "String" && attribute->getDataSize() < 0) {
        add(classPrefix(aClass) + "the String attribute " + quoted(name) +
            " has a negative maximum length (" + String(attribute->getDataSize()) + ").");
      }
    }
  }

  void checkRoles(ZKClass* aClass) {
    for (const RoleMember& member : roleMembers(aClass)) {
      // Each of these structural faults ends the checks of that end, so such an association is
      // never added to myAssociations and its name is not checked in checkAssociationNames().
      if (member.association == nullptr) {
        add(classPrefix(aClass) + "one of its association ends belongs to no association.");
        continue;
      }
      String association = "the association " + quoted(member.association->getName());
      if (member.roleCount != 2) {
        add(classPrefix(aClass) + association + " has " + String(member.roleCount) +
            " ends; an association joins two.");
        continue;
      }
      if (member.partner == nullptr) {
        add(classPrefix(aClass) + "the other end of " + association + " belongs to no class.");
        continue;
      }
      // A partner in another model is reported, but the end and the association are still checked.
      if (!inModel(member.partner)) {
        add(classPrefix(aClass) + association + " leads to the class " +
            quoted(member.partner->getName()) + " of another model.");
      }
      checkRoleValues(aClass, member.opposite, association);
      checkedAssociations(member.association);
    }
  }

  void checkRoleValues(ZKClass* aClass, ZKRole* anEnd, const String& anAssociation) {
    String end = "the end " + quoted(anEnd->getName()) + " of " + anAssociation;
    // The end's plurality decides whether the accessors add<Name> and remove<Name> count in
    // hiddenMember().
    String problem =
        nameProblem(anEnd->getName(), NameKind::Role, anEnd->getPlurality() == "Many");
    if (problem.size() > 0) add(classPrefix(aClass) + problem);
    const String& plurality = anEnd->getPlurality();
    if (plurality == "Many") {
      // An end holding many must be kept in a List or a Vector; an end holding one must have the
      // rule Cascading or Restricted; any other plurality is refused, and its kind and rule then
      // go unchecked.
      if (anEnd->getRoleType() != "List" && anEnd->getRoleType() != "Vector") {
        add(classPrefix(aClass) + end + " is kept in " +
            englishArticle(static_cast<const char*>(anEnd->getRoleType())) + " " +
            quoted(anEnd->getRoleType()) +
            "; it must be a List or a Vector.");
      }
    } else if (plurality == "One") {
      if (anEnd->getRule() != "Cascading" && anEnd->getRule() != "Restricted") {
        add(classPrefix(aClass) + end + " has the rule " + quoted(anEnd->getRule()) +
            "; it must be Cascading or Restricted.");
      }
    } else {
      add(classPrefix(aClass) + end + " has the plurality " + quoted(plurality) +
          "; it must be One or Many.");
    }
  }

  void checkedAssociations(ZKAssociation* anAssociation) {
    // Each association is reached from both its classes; keeping it once, in the order first met,
    // keeps its name from being checked and reported twice.
    if (std::find(myAssociations.begin(), myAssociations.end(), anAssociation) ==
        myAssociations.end()) {
      myAssociations.push_back(anAssociation);
    }
  }

  // An association's name names its storage in every store: it must be an
  // identifier and unique in the model; one whose ends both hold many names
  // a link table, which no class's table may share.
  void checkAssociationNames() {
    std::vector<String> seen;
    // The first class and the first association of each name in capitals.
    std::map<std::string, String> classes;
    for (ZKClass* klass : myClasses) {
      // emplace keeps the first class of each upper-case name, so a later case variant does not
      // replace it.
      classes.emplace(static_cast<const char*>(klass->getName().toUpper()), klass->getName());
    }
    std::map<std::string, String> associations;
    for (ZKAssociation* association : myAssociations) {
      const String& name = association->getName();
      std::string upper = static_cast<const char*>(name.toUpper());
      add(nameProblem(name, NameKind::Association));
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
        add("Two associations are named " + quoted(name) + "; rename one of them.");
      }
      if (auto [earlier, isNew] = associations.emplace(upper, name); !isNew) {
        add(letterCaseClash(earlier->second, "the association " + quoted(earlier->second), name,
                            "the association " + quoted(name)));
      }
      // A class whose name matches an association's in upper case clashes here only when both ends
      // hold many.
      if (auto klass = classes.find(upper);
          klass != classes.end() && holdsManyAtBothEnds(association)) {
        add(linkTableClash(klass->second, name));
      }
      add(roleCaseClash(association));
      seen.push_back(name);
    }
  }

  // A link table has a column and an index named after each end.
  String roleCaseClash(ZKAssociation* anAssociation) {
    std::vector<ZKRole*> roles = elementsOf(anAssociation->getRoles());
    // Other end counts are reported by checkRoles().
    if (roles.size() != 2) return String();
    const String& first = roles[0]->getName();
    // Ends of one name at one class are two members of one name already.
    if (first == roles[1]->getName() && roles[0]->getOwner() != roles[1]->getOwner()) {
      return "The two ends of the association " + quoted(anAssociation->getName()) +
             " are both named " + quoted(first) + "; rename one of them.";
    }
    return endsCaseClash(anAssociation->getName(), first, roles[1]->getName());
  }

  // The members of a class and of its superclasses become accessors of one
  // C++ class and fields of one stored record: no two may share a name.
  void checkMemberNames(ZKClass* aClass) {
    std::vector<DesignMember> inherited;
    std::vector<ZKClass*> line = lineOf(aClass);
    // line always starts with aClass itself, so skipping its first entry leaves the superclasses
    // alone.
    for (auto it = line.begin() + 1; it != line.end(); ++it) {
      std::vector<DesignMember> members = membersOf(*it);
      inherited.insert(inherited.end(), members.begin(), members.end());
    }
    std::vector<DesignMember> own = membersOf(aClass);
    // Each own member is paired with the first own member before it of the same name, or else the
    // first inherited one, so a name used three times gives two problems; names are compared
    // exactly here.
    for (size_t i = 0; i < own.size(); ++i) {
      const DesignMember* earlier = nullptr;
      for (size_t j = 0; j < i && earlier == nullptr; ++j) {
        if (own[j].name == own[i].name) earlier = &own[j];
      }
      for (size_t j = 0; j < inherited.size() && earlier == nullptr; ++j) {
        if (inherited[j].name == own[i].name) earlier = &inherited[j];
      }
      if (earlier == nullptr) continue;
      add(classPrefix(aClass) + memberOf(*earlier, aClass) + " and " + own[i].description +
          " would be two members named " + quoted(own[i].name) + "; rename one of them.");
    }
  }

  ZKModel* myModel;
  std::vector<ZKClass*> myClasses;
  std::vector<ZKAssociation*> myAssociations;
  // Each reported cycle as a set, so the same cycle found from a different starting class compares
  // equal.
  std::vector<std::set<ZKClass*>> myCycles;
  std::vector<String> myProblems;
};

}  // namespace

std::vector<String> checkDesign(ZKModel* aModel) { return Checker(aModel).run(); }

// Searches aClass, its superclasses and then its subclasses for the first member named aName,
// skipping the member whose source is anEdited, so an edit that keeps its own name is no clash;
// returns that member's description (with its class when not aClass) or empty.
String memberClash(ZKClass* aClass, const String& aName, Instance* anEdited) {
  std::vector<ZKClass*> related = lineOf(aClass);
  addDescendants(aClass, related);
  for (ZKClass* klass : related) {
    for (const DesignMember& member : membersOf(klass)) {
      if (member.source == anEdited || member.name != aName) continue;
      return member.owner == aClass ? member.description
                                    : member.description + " of class " +
                                          quoted(member.owner->getName());
    }
  }
  return String();
}

String letterCaseClash(const String& aFirstName, const String& aFirstDescription,
                       const String& aSecondName, const String& aSecondDescription) {
  // Empty for identical names (reported as duplicates elsewhere) and for names that differ beyond
  // letter case.
  if (aFirstName == aSecondName || aFirstName.toUpper() != aSecondName.toUpper()) {
    return String();
  }
  // The first description starts the sentence, so its first letter is raised: "the association
  // \"a\"" becomes "The association \"a\"".
  String first = aFirstDescription.substring(0, 1).toUpper() + aFirstDescription.substring(1);
  return first + " and " + aSecondDescription +
         " differ only in letter case, which the database stores do not tell apart; rename one "
         "of them.";
}

bool holdsManyAtBothEnds(ZKAssociation* anAssociation) {
  std::vector<ZKRole*> roles = elementsOf(anAssociation->getRoles());
  // True only for exactly two ends whose plurality is exactly "Many".
  return roles.size() == 2 && roles[0]->getPlurality() == "Many" &&
         roles[1]->getPlurality() == "Many";
}

String linkTableClash(const String& aClass, const String& anAssociation) {
  const String link = "The link table of the association " + quoted(anAssociation) +
                      ", whose ends both hold many,";
  const String table = "the table of the class " + quoted(aClass);
  const String rename = "; rename the association or the class.";
  // Callers have found the two names equal in upper case; exact equality gets the shorter wording.
  if (aClass == anAssociation) return link + " would bear the name of " + table + rename;
  return link + " and " + table +
         " would bear names that differ only in letter case, which the database stores do "
         "not tell apart" + rename;
}

String endsCaseClash(const String& anAssociation, const String& aFirstEnd,
                     const String& aSecondEnd) {
  // The second description names the association, so the message says where both ends are.
  return letterCaseClash(aFirstEnd, "the association end " + quoted(aFirstEnd), aSecondEnd,
                         "the association end " + quoted(aSecondEnd) + " of the association " +
                             quoted(anAssociation));
}

String modelNameClash(const String& aModelName, const String& aClassName) {
  for (const char* prefix : {"my", "get"}) {
    // Example: class "Order" with model "myOrderClass" or "getOrderClass" matches, and the message
    // names that member.
    if (String(prefix) + aClassName + "Class" != aModelName) continue;
    return "The model " + quoted(aModelName) + " would have the member " + aModelName +
           " of the class " + quoted(aClassName) + " under its own name; rename the model or "
           "the class.";
  }
  return String();
}

String classInModelClash(const String& aModelName, const String& aClassName) {
  // Compared in upper case first: an exact match gets the plain sentence, a case-only one adds the
  // shared include guard; otherwise the member-name test decides.
  if (aClassName.toUpper() == aModelName.toUpper()) {
    return "The class name " + quoted(aClassName) + " is the model's name" +
           (aClassName == aModelName
                ? String("")
                : " but for letter case: both headers would use the include guard _" +
                      aClassName.toUpper() + "_H_") +
           "; rename the class or the model.";
  }
  return modelNameClash(aModelName, aClassName);
}

String inheritedClash(ZKClass* aClass, ZKClass* aSuperClass) {
  // aClass and everything below it would inherit from aSuperClass, so all their members are
  // checked.
  std::vector<ZKClass*> below{aClass};
  addDescendants(aClass, below);
  std::vector<DesignMember> inherited;
  for (ZKClass* klass : lineOf(aSuperClass)) {
    // A line that already runs through aClass is a cycle, refused apart.
    if (std::find(below.begin(), below.end(), klass) != below.end()) return String();
    std::vector<DesignMember> members = membersOf(klass);
    inherited.insert(inherited.end(), members.begin(), members.end());
  }
  // The first member of aClass or a subclass that shares its name with an inherited member gives
  // the problem; both are described as seen from aClass.
  for (ZKClass* klass : below) {
    for (const DesignMember& own : membersOf(klass)) {
      for (const DesignMember& member : inherited) {
        if (member.name != own.name) continue;
        return memberOf(member, aClass) + " and " + memberOf(own, aClass) +
               " would be two members named " + quoted(own.name) + "; rename one of them.";
      }
    }
  }
  return String();
}

}  // namespace zelkor
