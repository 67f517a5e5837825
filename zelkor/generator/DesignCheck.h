// DesignCheck.h: whether a stored design can be written as C++ that
// compiles and opens a store.
//
// checkDesign() lists every problem that keeps the headers of a model from
// compiling or from declaring a sound model, one sentence each naming the
// item: names that are not C++ identifiers, keywords or the library's own;
// classes whose names (or include guards) coincide; superclasses outside
// the model or in a cycle; attribute types and pluralities, holder kinds
// and rules outside the values the generator knows; associations that do
// not join two classes of the model, or share a name (letter case aside),
// an association whose ends both hold many named like a class (its link
// table would be the class's table), and association ends of one
// association that differ only in letter case; two members of one class,
// its superclasses included, that would get one name; and the names that
// meet inside the design, those the database stores compose from it
// included (views, indices, procedures, packages, columns: DesignView.h),
// and those a store cannot make (too long for it, StoreNames.h).  An empty
// list means the design can be generated.
//
// memberClash() is the last check for a single name, for the dialogs that
// edit one attribute or association end: it names the member of aClass,
// of its superclasses or of its subclasses that aName would collide with.
// inheritedClash() is the same check for a new superclass.  The names that
// meet other names (a class named like an accessor, DesignView.h) and
// those the stores take for one (letterCaseClash()) the dialogs check with
// the rules below as well, so they refuse in the generator's words.
//
// Reading the design fetches members from the store, so both may raise the
// library's errors.
//
// Thread-safety: used on the thread that owns the tool's connection.
#ifndef ZELKOR_GENERATOR_DESIGN_CHECK_H
#define ZELKOR_GENERATOR_DESIGN_CHECK_H

#include <zelkor/model/ZKSchema.h>

#include <vector>

namespace zelkor {

std::vector<String> checkDesign(ZKModel* aModel);

// The member of aClass (or of a class above or below it) that a member
// named aName would collide with, e.g. 'the attribute "Owner" of class
// "Car"'; empty when there is none.  anEdited is the attribute, or the role
// whose name is being given (its partner class then is aClass), that is
// renamed: its current member is skipped.
String memberClash(ZKClass* aClass, const String& aName, Instance* anEdited);

// What would collide if aClass inherited from aSuperClass: a member of
// aClass or of a class below it that has the name of a member of
// aSuperClass or of a class above it, e.g. 'the attribute "Plate" of class
// "Vehicle" and the attribute "Plate" would be two members named
// "Plate".'; empty when nothing would.
String inheritedClash(ZKClass* aClass, ZKClass* aSuperClass);

// The generated model declares, for each class K, the members my<K>Class
// and get<K>Class: a model named like one of them would declare a member
// of its own name, which C++ does not allow.  Why aModelName cannot stand
// beside a class named aClassName, e.g. 'The model "getCarClass" would
// have the member getCarClass of the class "Car" under its own name.';
// empty when it can.
String modelNameClash(const String& aModelName, const String& aClassName);
// Why a class named aClassName cannot be in the model named aModelName: the
// same name, or the same but for letter case (their headers' include
// guards would be one), or modelNameClash(); empty when it can.
String classInModelClash(const String& aModelName, const String& aClassName);

// The database stores take two names that differ only in letter case for
// one (of a table, a column or an index).  When aFirstName and aSecondName
// differ so, why they cannot stand together, from their descriptions
// ('the class "Holds"', 'the association "holds"'): 'The class "Holds" and
// the association "holds" differ only in letter case, which the database
// stores do not tell apart.'; empty otherwise (equal names included, which
// each check refuses in its own words).
String letterCaseClash(const String& aFirstName, const String& aFirstDescription,
                       const String& aSecondName, const String& aSecondDescription);
// Why a class named aClass and an association named anAssociation whose
// ends both hold many cannot stand together, their names being one or
// differing only in letter case: the link table would bear the class
// table's name, e.g. 'The link table of the association "Car", whose ends
// both hold many, would bear the name of the table of the class "Car";
// rename the association or the class.'
String linkTableClash(const String& aClass, const String& anAssociation);
// Whether both ends of anAssociation hold many: it has a link table.
bool holdsManyAtBothEnds(ZKAssociation* anAssociation);

// letterCaseClash() for the two ends of the association anAssociation,
// which name the columns and indices of its link table.
String endsCaseClash(const String& anAssociation, const String& aFirstEnd,
                     const String& aSecondEnd);

}  // namespace zelkor

#endif
