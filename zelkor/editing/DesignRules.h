// DesignRules.h: the names and choices the design dialogs refuse, and why.
//
// Each check answers the first refusal in the order the dialog shows them,
// or an empty Refusal.  Beyond a missing name and white space, a name is
// refused when the store could not keep it (longer than its stored field:
// 30 for models and classes, 40 for attributes and associations, 20 for
// roles; the store would cut it silently) and wherever the header
// generator would refuse the design, in the generator's words (not a C++
// identifier, a keyword for a class or model, a name taken by the library
// or by what db/lib.h includes, two classes or members that would get one
// name, a model or class that would get a member of its own name or the
// model's name, an association whose ends both hold many named like a
// class but for letter case).  An association named exactly like a class
// is refused whatever its ends, as the dialogs always have.  A String attribute's
// length must be one the store keeps: 0 (no limit) to MaxStringLength.  A
// superclass that is the class itself or lies below it would make a cycle,
// which the library refuses; one whose members share a name with the
// class's own or its subclasses' is refused as the generator would refuse
// it.
//
// Reading the design fetches members from the store, so the checks may
// raise the library's errors.
//
// Thread-safety: on the thread that owns the tool's connection.
#ifndef ZELKOR_EDITING_DESIGN_RULES_H
#define ZELKOR_EDITING_DESIGN_RULES_H

#include <zelkor/editing/DesignEdits.h>

namespace zelkor {

// The control a refusal sends the user back to.
enum class Field { Name, RoleName, PartnerRoleName, Parent, PartnerClass, Length };

struct Refusal {
  String message;  // empty: nothing refused
  Field field = Field::Name;
  // The field's text is selected as well as focused (not for a missing
  // name or choice).
  bool selectText = true;

  explicit operator bool() const { return message.size() > 0; }
};

// Stored field sizes of the names.
enum NameLimit { ModelNameLimit = 30, ClassNameLimit = 30, AttributeNameLimit = 40,
                 RoleNameLimit = 20, AssociationNameLimit = 40 };

// The longest maximum length of a String attribute: the stored size is an
// int.
const int MaxStringLength = 2147483647;

Refusal checkModel(Model& aSchema, ZKModel* anEdited, const String& aName);
Refusal checkClass(ZKModel* aModel, ZKClass* anEdited, const ClassValues& aValues);
// aValues.size as sizeValue() reads the length field: -1 for a text that
// is no length.
Refusal checkAttribute(ZKClass* aClass, ZKAttribute* anEdited, const AttributeValues& aValues);
// anEdited as for saveAssociation; aValues.toClass null when no partner
// class is chosen.
Refusal checkAssociation(ZKModel* aModel, ZKClass* aFromClass, ZKRole* anEdited,
                         const AssociationValues& aValues);

}  // namespace zelkor

#endif
