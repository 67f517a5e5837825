// CppNames.h: which names of a design can stand in the generated C++.
//
// The generator inserts the names of a design into C++ source: a model or
// class name becomes a class at global scope, beside everything db/lib.h
// brings in with `using namespace Kov`, and the name of its header, which
// applications find on their include path; an attribute or role name
// becomes a data member my<Name> and the accessors get<Name>, set<Name>,
// add<Name>, remove<Name> of an Instance subclass; and an association name
// becomes a string literal that the stores use to name their storage.  So
// every name must be a C++ identifier.  A class or model name stands alone
// in the code: it must be no keyword (in GNU's mode too, where typeof is
// one), not be reserved to the compiler, a
// name of the library, a member its class inherits (Instance's, Model's)
// or that every generated class declares, a name or macro that db/lib.h's
// includes or the C library's headers declare, nor a header that they
// include or any header of the C and C++ libraries (SystemNames.h).  An
// attribute, role or association name stands only inside other names or a
// string, so a keyword is fine there ("class" gives myclass, getclass); it
// must not make an accessor that hides one of Instance's own (getClass,
// getObjectID, getVersion for every member; addListener, removeListener,
// addPointer, removePointer for an end that holds many), nor report a field
// under the names the engine reports itself (for an attribute, letter case
// aside: the database stores do not tell column names apart by it).
//
// nameProblem() gives the sentence that refuses a name, saying what to
// rename (empty when it is acceptable); the generator and the design
// dialogs show the same words.
//
// Thread-safety: pure functions.
#ifndef ZELKOR_GENERATOR_CPP_NAMES_H
#define ZELKOR_GENERATOR_CPP_NAMES_H

#include <db/lib.h>

#include <vector>

namespace zelkor {

enum class NameKind { Model, Class, Attribute, Role, Association };

// "model name", "class name", ...: how messages speak of a kind of name.
const char* describe(NameKind aKind);

// Letters, digits and "_", not starting with a digit, not empty.
bool isIdentifier(const String& aName);
// A word g++ or clang++ takes for a keyword in -std=c++20 or in
// -std=gnu++20 (typeof), an alternative token among them (SystemNames.h),
// or an identifier with a special meaning after a class name (final,
// override, import, module).
bool isKeyword(const String& aName);
// Every word isKeyword() takes, in no particular order.
std::vector<const char*> keywords();
// A name that generated code sees through db/lib.h: the namespace Kov and
// the types in it, and the library's macros.
bool isLibraryName(const String& aName);
// A name reserved to the compiler and the standard library at global
// scope: a leading "_", or "__" anywhere.
bool isReservedIdentifier(const String& aName);
// The member of Instance that a member named aName (holding many partners
// when aMany) would hide with one of its accessors, e.g. "getClass", or
// the field the engine reports itself under that name ("KovObjectID");
// empty when there is none.
String hiddenMember(const String& aName, bool aMany);

// Why aName cannot be a name of aKind (an association end holding many
// when aMany), e.g. 'The class name "class" is a C++ keyword; rename the
// class.'; empty when it can.
String nameProblem(const String& aName, NameKind aKind, bool aMany = false);

}  // namespace zelkor

#endif
