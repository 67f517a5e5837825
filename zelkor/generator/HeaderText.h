// HeaderText.h: the text of the generated headers of a designed model.
//
// modelHeader() writes the model class: a Model subclass named after the
// model whose defineModel() declares its version, every class with its
// version and factory, the abstract ones, and then the superclass of each
// class.  classHeader() writes one persistent class: an Instance subclass
// (or a subclass of its superclass) with a member, a setter and a getter
// per attribute, a member and accessors per association end, the factory
// and handle(); below a class with a member named Instance, a using
// declaration brings that member's getInstance() in beside the class's own
// factory getInstance(Class*), which would hide it.  A float or double
// setter tells -0.0 from 0.0 (std::signbit, so such a header includes
// <cmath>): the plain comparison of the other setters takes them for one
// value and would drop the sign.  Both are exactly the form db/lib.h expects
// of an application's model; versions are the stored ones, so the caller
// raises them first.
//
// The model header includes every class header, superclasses before their
// subclasses (a class header needs its base class declared).  Classes,
// attributes and association ends come in the order they were created
// (inCreationOrder, Members.h), not in the order a member happens to hold
// them: a record's layout is the order of its fields, and it must come out
// the same in every session, also after Undo has brought an item back.
//
// The texts assume a design that checkDesign() accepts.  Reading the design
// fetches members from the store, so both may raise the library's errors.
//
// Thread-safety: used on the thread that owns the tool's connection.
#ifndef ZELKOR_GENERATOR_HEADER_TEXT_H
#define ZELKOR_GENERATOR_HEADER_TEXT_H

#include <zelkor/model/ZKSchema.h>

#include <string>

namespace zelkor {

std::string modelHeader(ZKModel* aModel);
std::string classHeader(ZKClass* aClass);

// The handler operation of a stored data type: "unsigned int" gives
// "UInt", "unsigned long" "ULong", any other its name with the first letter
// in upper case ("int" gives "Int", "Timestamp" stays).
std::string handlerSuffix(const String& aDataType);

}  // namespace zelkor

#endif
