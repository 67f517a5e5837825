// DesignEdits.cpp: saving and deleting the items of a stored design.
#include <zelkor/editing/DesignEdits.h>

#include <zelkor/model/DesignLabels.h>
#include <zelkor/model/InTransaction.h>
#include <zelkor/model/Members.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace zelkor {

namespace {

template <class T>
T* make(Model& aSchema, const char* aClassName) {
  return static_cast<T*>(aSchema.getClass(aClassName)->newInstance());
}

template <class T>
bool contains(const std::vector<T*>& aList, T* anItem) {
  return std::find(aList.begin(), aList.end(), anItem) != aList.end();
}

// Does nothing for a null model. It writes only when the model is closed, so repeated calls within
// one transaction open the model once.
void markModelChanged(ZKModel* aModel) {
  if (aModel != nullptr && aModel->getClosed()) aModel->setClosed(false);
}

// aClass and the classes below it, aClass first; a cycle ends the walk.
void collectLine(ZKClass* aClass, std::vector<ZKClass*>& aLine) {
  if (aClass == nullptr || contains(aLine, aClass)) return;
  aLine.push_back(aClass);
  for (ZKClass* sub : elementsOf(aClass->getSubClasses())) collectLine(sub, aLine);
}

// The class at aRole's end; null for no role.
ZKClass* ownerOf(ZKRole* aRole) { return aRole == nullptr ? nullptr : aRole->getOwner(); }

// Each stored field is derived from the kind alone, and any kind other than these two gives the
// defaults. Example: "Vector" gives rule "Restricted" and holder "Vector"; "Cascading" gives rule
// "Cascading" and holder "List"; "One" with "Restricted" gives "Restricted" and "List".
void writeEnd(ZKRole* aRole, const EndValues& anEnd) {
  aRole->setName(anEnd.name);
  aRole->setPlurality(anEnd.plurality);
  // A one end keeps "List" as its holder, a many end "Restricted" as its
  // rule: the stored role always holds both.
  aRole->setRule(anEnd.kind == "Cascading" ? "Cascading" : "Restricted");
  aRole->setRoleType(anEnd.kind == "Vector" ? "Vector" : "List");
}

// This must map the kind exactly as writeEnd does. Otherwise an end saved unchanged would compare
// as changed, and the class at the other end would be marked for nothing.
bool endDiffers(ZKRole* aRole, const EndValues& anEnd) {
  String rule = anEnd.kind == "Cascading" ? "Cascading" : "Restricted";
  String type = anEnd.kind == "Vector" ? "Vector" : "List";
  return aRole->getName() != anEnd.name || aRole->getPlurality() != anEnd.plurality ||
         aRole->getRule() != rule || aRole->getRoleType() != type;
}

}  // namespace

// Starts no transaction of its own. Only closed classes are written, and a null class gives an
// empty line and no change.
void markLayoutChanged(ZKClass* aClass) {
  std::vector<ZKClass*> line;
  collectLine(aClass, line);
  for (ZKClass* klass : line) {
    if (klass->getClosed()) klass->setClosed(false);
  }
}

// Examples: "+12" gives 12, "-3" gives -3, "" and a lone "+" give 0, "1a" gives -1, and
// "3000000000" gives -1 through the range test. Text of "-1" also answers -1.
int sizeValue(const String& aText) {
  const char* text = aText;
  // The sign is stepped over so that the digit test covers only what follows it.
  const char* digits = (*text == '+' || *text == '-') ? text + 1 : text;
  for (const char* at = digits; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return -1;
  }
  // Caught before strtol, which would read an empty digit run as 0 anyway.
  if (*digits == '\0') return 0;
  errno = 0;
  long value = std::strtol(text, nullptr, 10);
  // errno is cleared first so that a leftover ERANGE is not mistaken for this call's. The INT
  // bounds catch values that fit a long but not an int.
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN) return -1;
  return static_cast<int>(value);
}

ZKModel* saveModel(Model& aSchema, ZKModel* anEdited, const String& aName) {
  // A Pointer is used so that the model made inside the lambda is the one returned.
  Pointer<ZKModel> model(anEdited);
  inTransaction(aSchema, [&] {
    // A model is made only when none was given.
    if (model == nullptr) model = make<ZKModel>(aSchema, "ZKModel");
    model->setName(aName);
    markModelChanged(model);
  });
  return model;
}

ZKClass* saveClass(Model& aSchema, ZKModel* aModel, ZKClass* anEdited,
                   const ClassValues& aValues) {
  Pointer<ZKClass> klass(anEdited);
  inTransaction(aSchema, [&] {
    if (klass == nullptr) {
      klass = make<ZKClass>(aSchema, "ZKClass");
      klass->setModel(aModel);
    }
    // Compared before the set below overwrites it. Once the set is done, the difference cannot be
    // seen any more.
    bool newSuperClass = klass->getSuperClass() != aValues.superClass;
    if (klass->getClosed()) klass->setClosed(false);
    markModelChanged(aModel);
    klass->setName(aValues.name);
    // Set also when unchanged, so that the transaction holds the link.
    klass->setSuperClass(aValues.superClass);
    // Only a superclass change alters the records of the class and those below it. A rename or a
    // new abstract flag opens just this class, at the step above.
    if (newSuperClass) markLayoutChanged(klass);
    klass->setAbstract(aValues.isAbstract);
  });
  return klass;
}

ZKAttribute* saveAttribute(Model& aSchema, ZKClass* aClass, ZKAttribute* anEdited,
                           const AttributeValues& aValues) {
  Pointer<ZKAttribute> attribute(anEdited);
  inTransaction(aSchema, [&] {
    if (attribute == nullptr) {
      attribute = make<ZKAttribute>(aSchema, "ZKAttribute");
      attribute->setOwner(aClass);
    }
    // The owning class and every subclass are marked, since subclass records carry the attribute.
    // The model comes from the class, not from the caller.
    markLayoutChanged(aClass);
    markModelChanged(aClass->getModel());
    attribute->setName(aValues.name);
    attribute->setDataType(aValues.type);
    attribute->setDataSize(aValues.size);
  });
  return attribute;
}

ZKRole* saveAssociation(Model& aSchema, ZKModel* aModel, ZKClass* aFromClass, ZKRole* anEdited,
                        const AssociationValues& aValues) {
  Pointer<ZKRole> from(anEdited);
  // The partner role and the association are read before any write. This lets an edit reach both
  // ends and the shared association.
  Pointer<ZKRole> to(anEdited == nullptr ? nullptr : partnerRole(anEdited));
  Pointer<ZKAssociation> association(anEdited == nullptr ? nullptr : anEdited->getAssociation());
  inTransaction(aSchema, [&] {
    // Each end is a member, named after it, of the class at the other end:
    // which classes' records change follows from which end changed.
    bool renamed = true, fromChanged = true, toChanged = true;
    if (from == nullptr) {
      from = make<ZKRole>(aSchema, "ZKRole");
      from->setOwner(aFromClass);
      to = make<ZKRole>(aSchema, "ZKRole");
      to->setOwner(aValues.toClass);
      association = make<ZKAssociation>(aSchema, "ZKAssociation");
      from->setAssociation(association);
      to->setAssociation(association);
      association->setModel(aModel);
    } else {
      // Example: only the first end's name changes from "Owner" to "Keeper". Then renamed is
      // false, fromChanged true and toChanged false, and only the class at the other end is
      // marked. A null partner role counts as unchanged.
      renamed = association->getName() != aValues.name;
      fromChanged = endDiffers(from, aValues.from);
      toChanged = to != nullptr && endDiffers(to, aValues.to);
    }
    association->setName(aValues.name);
    writeEnd(from, aValues.from);
    if (to != nullptr) writeEnd(to, aValues.to);
    // The first end is reported as changed even when it is not, so that
    // the lists hear of the association.
    from->change();
    if ((renamed || fromChanged) && ownerOf(to) != nullptr) markLayoutChanged(ownerOf(to));
    // ownerOf(from) is not tested for null here because markLayoutChanged does nothing for null.
    if (renamed || toChanged) markLayoutChanged(ownerOf(from));
    markModelChanged(aModel);
  });
  return from;
}

void deleteClass(Model& aSchema, ZKModel* aModel, ZKClass* aClass) {
  Pointer<ZKClass> doomed(aClass);
  inTransaction(aSchema, [&] {
    markModelChanged(aModel);
    // Everything that goes with the class: its subclasses (removed with
    // it), and the associations of all of them.  Collected before any
    // removal, which changes the members walked here.
    std::vector<ZKClass*> line;
    // Every item is gathered into local lists before the first remove.
    collectLine(doomed, line);
    std::vector<Pointer<ZKAssociation>> associations;
    std::vector<Pointer<ZKClass>> partners;
    for (ZKClass* klass : line) {
      for (ZKRole* role : elementsOf(klass->getRoles())) {
        ZKAssociation* association = role->getAssociation();
        if (association == nullptr) continue;
        // An association met from both ends, as with a class linked to its own subclass, is kept
        // once.
        bool seen = std::any_of(associations.begin(), associations.end(),
                                [&](const Pointer<ZKAssociation>& p) { return p == association; });
        if (!seen) associations.emplace_back(association);
        ZKClass* partner = ownerOf(partnerRole(role));
        // A partner inside the deleted line is left out, since it goes too.
        if (partner != nullptr && !contains(line, partner)) partners.emplace_back(partner);
      }
    }
    for (Pointer<ZKClass>& partner : partners) markLayoutChanged(partner);
    for (Pointer<ZKAssociation>& association : associations) {
      // An association already marked removed is skipped, so remove is called on each at most
      // once.
      if (!association->isRemoved()) association->remove();
    }
    // The class goes last, after every association of its line.
    doomed->remove();
  });
}

void deleteAttribute(Model& aSchema, ZKModel* aModel, ZKClass* aClass, ZKAttribute* anAttribute) {
  Pointer<ZKAttribute> doomed(anAttribute);
  inTransaction(aSchema, [&] {
    doomed->remove();
    markModelChanged(aModel);
    // change() reports the class whether or not it was closed. markLayoutChanged writes only the
    // closed classes below it.
    aClass->change();
    markLayoutChanged(aClass);
  });
}

void deleteAssociation(Model& aSchema, ZKModel* aModel, ZKClass* aClass, ZKRole* aRole) {
  Pointer<ZKRole> role(aRole);
  inTransaction(aSchema, [&] {
    markModelChanged(aModel);
    aClass->change();
    markLayoutChanged(aClass);
    // The partner is found while the role is still linked, before anything is removed.
    ZKClass* partner = ownerOf(partnerRole(role));
    if (partner != nullptr) markLayoutChanged(partner);
    ZKAssociation* association = role->getAssociation();
    if (association != nullptr) {
      association->remove();
    } else {
      role->remove();
    }
  });
}

}  // namespace zelkor
