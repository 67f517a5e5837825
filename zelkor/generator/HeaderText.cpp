// HeaderText.cpp: the generated model and class headers, line by line.
#include <zelkor/generator/HeaderText.h>

#include <zelkor/generator/RoleMembers.h>
#include <zelkor/model/Members.h>

#include <algorithm>
#include <cctype>

namespace zelkor {

namespace {

// Converts the library String through its const char* conversion into a std::string, so the header
// text can be built with std::string concatenation.
std::string str(const String& aText) { return std::string(static_cast<const char*>(aText)); }

// Upper-cases with String::toUpper before converting; the include guards use it, so a model named
// Fleet gets _FLEET_H_.
std::string upper(const String& aText) { return str(aText.toUpper()); }

// The opening of every header: the include guard and the library, and
// <cmath> for the setters of a class with a float or double attribute.
void opening(std::string& aText, const String& aName, bool aFloating = false) {
  // The guard is the name in upper case between "_" and "_H_". A class Car gives "#ifndef _CAR_H_"
  // and "#define _CAR_H_", which is the form includeGuards() in SystemNames.h lists for system
  // headers.
  aText += "#ifndef _" + upper(aName) + "_H_\n";
  aText += "#define _" + upper(aName) + "_H_\n\n";
  aText += "#include <db/lib.h>\n";
  if (aFloating) aText += "#include <cmath>\n";
  aText += "\n";
}

// Only these two exact spellings count as floating. Every other type gets the setter with the
// plain comparison.
bool isFloating(const std::string& aType) { return aType == "float" || aType == "double"; }

// The classes in creation order, except that a superclass comes before its
// first subclass: the order in which the headers are included.
void placeAfterSuperclasses(ZKClass* aClass, const std::vector<ZKClass*>& aClasses,
                            std::vector<ZKClass*>& aPlaced, std::vector<ZKClass*>& aVisiting) {
  // A class already on aVisiting is skipped, so each class is placed once and a superclass cycle
  // cannot recurse without end.
  if (std::find(aVisiting.begin(), aVisiting.end(), aClass) != aVisiting.end()) return;
  aVisiting.push_back(aClass);
  ZKClass* superClass = aClass->getSuperClass();
  // A superclass is placed first only if it is one of aClasses; a superclass outside the list is
  // not placed here.
  if (superClass != nullptr &&
      std::find(aClasses.begin(), aClasses.end(), superClass) != aClasses.end()) {
    placeAfterSuperclasses(superClass, aClasses, aPlaced, aVisiting);
  }
  // The push comes after the recursion returns, so the superclass chain is placed first. With
  // Truck created before its superclass Vehicle, Vehicle is placed first and Truck after it.
  aPlaced.push_back(aClass);
}

std::vector<ZKClass*> superclassesFirst(const std::vector<ZKClass*>& aClasses) {
  std::vector<ZKClass*> placed;
  std::vector<ZKClass*> visiting;
  for (ZKClass* klass : aClasses) placeAfterSuperclasses(klass, aClasses, placed, visiting);
  return placed;
}

// A setter changes the object only for a new value.  -0.0 and 0.0 compare
// equal, so a floating-point setter compares their signs too: without, a
// new object (whose values start at 0.0) or one that held 0.0 would keep
// 0.0 when set to -0.0, and the store would never see the sign.
void attributeAccessors(std::string& aText, const std::string& aName, const std::string& aType) {
  // For an attribute Speed of type double this writes setSpeed(const double& aVal) and getSpeed()
  // around the member mySpeed, as classHeader declares it.
  aText += "  void set" + aName + "(const " + aType + "& aVal) {\n";
  if (isFloating(aType)) {
    aText += "    if (my" + aName + " != aVal || std::signbit(my" + aName +
             ") != std::signbit(aVal)) {\n";
  } else {
    aText += "    if (my" + aName + " != aVal) {\n";
  }
  // change() is emitted inside the test, so setting the value the object already holds neither
  // calls it nor assigns.
  aText += "      change();\n";
  aText += "      my" + aName + " = aVal;\n";
  aText += "    }\n";
  aText += "  }\n\n";
  aText += "  const " + aType + "& get" + aName + "() const {\n";
  aText += "    return my" + aName + ";\n";
  aText += "  }\n\n";
}

void oneEndAccessors(std::string& aText, const std::string& anEnd, const std::string& aPartner) {
  aText += "  void set" + anEnd + "(" + aPartner + "* i) {\n";
  // The partner pointer is cast to Instance* for the library's set(). The getter hands the member
  // to get() before it returns it.
  aText += "    set(my" + anEnd + ",(Instance*)i);\n";
  aText += "  }\n\n";
  aText += "  " + aPartner + "* get" + anEnd + "() {\n";
  aText += "    get(my" + anEnd + ");\n";
  aText += "    return my" + anEnd + ";\n";
  aText += "  }\n\n";
}

void manyEndAccessors(std::string& aText, const std::string& anEnd, const std::string& aPartner,
                      const std::string& aStorage) {
  // A many end gets add, remove and a const getter. With storage "List" and partner Wheel, the
  // getter returns const AssociatedList<Wheel>&.
  aText += "  void add" + anEnd + "(" + aPartner + "* i) {\n";
  aText += "    add(my" + anEnd + ",(Instance*)i);\n";
  aText += "  }\n\n";
  aText += "  void remove" + anEnd + "(" + aPartner + "* i) {\n";
  aText += "    remove(my" + anEnd + ",(Instance*)i);\n";
  aText += "  }\n\n";
  aText += "  const Associated" + aStorage + "<" + aPartner + ">& get" + anEnd + "() {\n";
  aText += "    get(my" + anEnd + ");\n";
  aText += "    return my" + anEnd + ";\n";
  aText += "  }\n\n";
}

// What the class header needs of one association end of the class.
struct End {
  std::string name;         // the opposite role's name
  std::string partner;      // its class
  std::string association;
  // True when the opposite role's plurality is exactly "One". Storage and rule are both read for
  // every end, and classHeader uses only the one that fits the plurality.
  bool one;
  std::string storage;      // "List" or "Vector", for a many end
  std::string rule;         // "Cascading" or "Restricted", for a one end
};

std::vector<End> endsOf(ZKClass* aClass) {
  std::vector<End> ends;
  for (const RoleMember& member : roleMembers(aClass)) {
    // opposite and partner are dereferenced without a check. Each role must have an opposite with
    // an owner, as a design that checkDesign() accepts is assumed to have.
    ZKRole* opposite = member.opposite;
    ends.push_back({str(opposite->getName()), str(member.partner->getName()),
                    str(member.association->getName()), opposite->getPlurality() == "One",
                    str(opposite->getRoleType()), str(opposite->getRule())});
  }
  return ends;
}

// Whether a class above aClass has a member (an attribute, or an end it
// holds) named Instance, whose accessor getInstance() the factory
// getInstance(Class*) of aClass would hide.
bool inheritsGetInstance(ZKClass* aClass) {
  // The walk stops after 10000 superclasses, so a cyclic superclass chain still ends. The members
  // of aClass itself are not checked, only those of the classes above it.
  int steps = 0;
  for (ZKClass* above = aClass->getSuperClass(); above != nullptr && steps < 10000;
       above = above->getSuperClass(), ++steps) {
    for (ZKAttribute* attribute : elementsOf(above->getAttributes())) {
      if (attribute->getName() == "Instance") return true;
    }
    for (const End& end : endsOf(above)) {
      if (end.name == "Instance") return true;
    }
  }
  return false;
}

}  // namespace

std::string handlerSuffix(const String& aDataType) {
  // These two multi-word types are mapped by name. Any other type only has its first character
  // raised ("double" gives "Double"), and an empty type stays empty.
  if (aDataType == "unsigned int") return "UInt";
  if (aDataType == "unsigned long") return "ULong";
  std::string suffix = str(aDataType);
  if (!suffix.empty()) suffix[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(suffix[0])));
  return suffix;
}

std::string modelHeader(ZKModel* aModel) {
  std::string model = str(aModel->getName());
  // One creation-ordered list drives the members, the getters and defineModel(); only the includes
  // use the superclass-first order.
  std::vector<ZKClass*> classes = inCreationOrder(aModel->getClasses());
  std::string text;
  opening(text, aModel->getName());
  for (ZKClass* klass : superclassesFirst(classes)) {
    text += "#include \"" + str(klass->getName()) + ".h\"\n";
  }
  // For a model Fleet this writes "class Fleet : public Model" with one Class* myXClass per class,
  // then the constructor Fleet() : Model("Fleet").
  text += "\nclass " + model + " : public Model\n{\nprivate:\n";
  for (ZKClass* klass : classes) text += "  Class* my" + str(klass->getName()) + "Class;\n";
  text += "public:\n";
  for (ZKClass* klass : classes) {
    std::string name = str(klass->getName());
    text += "  Class* get" + name + "Class() const {\n";
    text += "    return my" + name + "Class;\n";
    text += "  }\n\n";
  }
  text += "  " + model + "() : Model(\"" + model + "\") {;}\n\n";
  text += "  void defineModel() {\n";
  text += "    setVersion(" + std::to_string(aModel->getModelVersion()) + ");\n";
  for (ZKClass* klass : classes) {
    std::string name = str(klass->getName());
    // Each class is registered with its name, its stored version and its static getInstance
    // factory, e.g. myCarClass = addClass("Car",3,Car::getInstance).
    text += "    my" + name + "Class = addClass(\"" + name + "\"," +
            std::to_string(klass->getModelVersion()) + "," + name + "::getInstance);\n";
    if (klass->getAbstract()) text += "    my" + name + "Class->setAbstract();\n";
  }
  // Subclass links are written in a second loop after every addClass. That way a superclass
  // created after its subclass already has its myXClass set when subclassOf names it.
  for (ZKClass* klass : classes) {
    ZKClass* superClass = klass->getSuperClass();
    if (superClass == nullptr) continue;
    text += "    my" + str(klass->getName()) + "Class->subclassOf(my" +
            str(superClass->getName()) + "Class);\n";
  }
  text += "  }\n};\n\n#endif\n";
  return text;
}

std::string classHeader(ZKClass* aClass) {
  std::string name = str(aClass->getName());
  ZKClass* superClass = aClass->getSuperClass();
  // A class without a superclass derives directly from Instance, and its constructor and handle()
  // forward to Instance's.
  std::string base = superClass != nullptr ? str(superClass->getName()) : "Instance";
  std::vector<ZKAttribute*> attributes = inCreationOrder(aClass->getAttributes());
  std::vector<End> ends = endsOf(aClass);

  std::string text;
  opening(text, aClass->getName(),
          std::any_of(attributes.begin(), attributes.end(), [](ZKAttribute* anAttribute) {
            return isFloating(str(anAttribute->getDataType()));
          }));
  // Forward declarations let members and accessors name the partner classes without including
  // their headers. A partner on two ends is declared twice, which C++ allows.
  for (const End& end : ends) text += "class " + end.partner + ";\n";
  text += "\nclass " + name + " : public " + base + "\n{\nprivate:\n";
  // Attributes come before association ends in the member list, each group in creation order; this
  // fixes the order of the record's fields.
  for (ZKAttribute* attribute : attributes) {
    text += "  " + str(attribute->getDataType()) + " my" + str(attribute->getName()) + ";\n";
  }
  for (const End& end : ends) {
    text += end.one ? "  OneAssociated<" + end.partner + "> my" + end.name + ";\n"
                    : "  Associated" + end.storage + "<" + end.partner + "> my" + end.name + ";\n";
  }
  text += "public:\n";
  text += "  " + name + "(Class* aClass) : " + base + "(aClass) {;}\n\n";
  text += "  static Instance* getInstance(Class* aClass) {\n";
  text += "    return NEW1(" + name + ",aClass);\n";
  text += "  }\n\n";
  if (inheritsGetInstance(aClass)) text += "  using " + base + "::getInstance;\n\n";
  for (ZKAttribute* attribute : attributes) {
    attributeAccessors(text, str(attribute->getName()), str(attribute->getDataType()));
  }
  for (const End& end : ends) {
    if (end.one) {
      oneEndAccessors(text, end.name, end.partner);
    } else {
      manyEndAccessors(text, end.name, end.partner, end.storage);
    }
  }
  text += "  void handle(Handler* h) {\n";
  // The base's handle() is called first, so inherited fields are handled before the class's own.
  text += "    " + base + "::handle(h);\n";
  for (ZKAttribute* attribute : attributes) {
    std::string suffix = handlerSuffix(attribute->getDataType());
    // Only a String attribute passes its size: an attribute Name of type String and size 40 gives
    // h->handleString("Name",myName,40).
    std::string size = suffix == "String" ? "," + std::to_string(attribute->getDataSize()) : "";
    text += "    h->handle" + suffix + "(\"" + str(attribute->getName()) + "\",my" +
            str(attribute->getName()) + size + ");\n";
  }
  for (const End& end : ends) {
    // A one end passes its rule as an Association enumerator, e.g. Association::Cascading; a many
    // end passes no rule.
    text += end.one ? "    h->handleOneAssociated(\"" + end.association + "\",\"" + end.name +
                          "\",&my" + end.name + ",Association::" + end.rule + ");\n"
                    : "    h->handleManyAssociated(\"" + end.association + "\",\"" + end.name +
                          "\",&my" + end.name + ");\n";
  }
  text += "  }\n};\n\n#endif\n";
  return text;
}

}  // namespace zelkor
