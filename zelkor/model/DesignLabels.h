// DesignLabels.h: how the main frame names the stored classes, attributes
// and association ends in its lists, and the partner end of an association.
//
//   class        "Car", or "Car : Vehicle" when it has a superclass
//   attribute    "plate : String(12)", "seats : int" (only a String shows
//                its size)
//   association  "<association> <partner role> <partner class>(1)" when the
//                partner end holds one object, "(*)" when it holds many
//
// Reading a member fetches it from the store when it was not fetched yet,
// so these may raise the library's errors.
//
// Thread-safety: used on the thread that owns the tool's connection.
#ifndef ZELKOR_MODEL_DESIGN_LABELS_H
#define ZELKOR_MODEL_DESIGN_LABELS_H

#include <zelkor/model/ZKSchema.h>

namespace zelkor {

// The other of the association's two roles: the second when the first is
// aRole, else the first.  Null when aRole has no association or the
// association has no other role.
ZKRole* partnerRole(ZKRole* aRole);

// True when the partner end of aRole's association holds many objects.
bool partnerIsMany(ZKRole* aRole);

String classLabel(ZKClass* aClass);
String attributeLabel(ZKAttribute* anAttribute);
String associationLabel(ZKRole* aRole);

}  // namespace zelkor

#endif
