// DesignEdits.h: the changes a user makes to a stored design, each as one
// transaction on the tool's connection.
//
// The dialogs and the main frame's Delete read their controls and call
// these; the main frame's lists follow through its listener after the
// commit.  Each save creates the item when it is given none, writes every
// field that differs from the stored one, and marks what the change makes
// differ in the generated code as changed since the last generation:
//
//   - the model, on every change;
//   - a class whose stored layout changes, and every class below it (a
//     subclass's records carry its superclasses' fields): the class of an
//     attribute that is saved or deleted, a class that is saved (its
//     superclass may have changed), both classes of an association that
//     is created, renamed or deleted, and the class at the other end of
//     an association end whose name, plurality or kind changed (the end
//     is a member of that class);
//   - when a class is deleted, the classes at the other end of its
//     associations (and of its subclasses' associations), which lose a
//     member.
//
// The header generator raises the version of every class so marked, and
// of the model, so that the application's store is upgraded for the new
// layout.  Undo and Redo replay these transactions with their marks;
// HeaderGenerator.h tells why the marks they bring back are right.
//
// Every function raises the library's errors; the transaction is then not
// left open (a failed commit has rolled back, see InTransaction.h).  A
// save answers the item it wrote: the new one, or anEdited.
//
// Thread-safety: on the thread that owns aSchema (the GUI thread).
#ifndef ZELKOR_EDITING_DESIGN_EDITS_H
#define ZELKOR_EDITING_DESIGN_EDITS_H

#include <zelkor/model/ZKSchema.h>

namespace zelkor {

struct ClassValues {
  String name;
  ZKClass* superClass = nullptr;
  bool isAbstract = false;
};

struct AttributeValues {
  String name;
  String type;
  int size = 0;
};

// One end of an association as the dialog shows it: the role's name, its
// plurality ("One" or "Many") and the choice below it (a rule for "One",
// a holder kind for "Many").
struct EndValues {
  String name;
  String plurality;
  String kind;
};

struct AssociationValues {
  String name;
  EndValues from;
  EndValues to;
  // The partner class; only a new association takes it.
  ZKClass* toClass = nullptr;
};

ZKModel* saveModel(Model& aSchema, ZKModel* anEdited, const String& aName);

ZKClass* saveClass(Model& aSchema, ZKModel* aModel, ZKClass* anEdited,
                   const ClassValues& aValues);

ZKAttribute* saveAttribute(Model& aSchema, ZKClass* aClass, ZKAttribute* anEdited,
                           const AttributeValues& aValues);

// anEdited is the role at aFromClass's end of the edited association, or
// null for a new association; answers that role.
ZKRole* saveAssociation(Model& aSchema, ZKModel* aModel, ZKClass* aFromClass, ZKRole* anEdited,
                        const AssociationValues& aValues);

// Deletes aClass with its subclasses, attributes and roles, and every
// association that any of them takes part in.
void deleteClass(Model& aSchema, ZKModel* aModel, ZKClass* aClass);
void deleteAttribute(Model& aSchema, ZKModel* aModel, ZKClass* aClass, ZKAttribute* anAttribute);
// Deletes aRole's association with both its roles; aClass is aRole's class.
void deleteAssociation(Model& aSchema, ZKModel* aModel, ZKClass* aClass, ZKRole* aRole);

// Marks aClass and every class below it as changed since the last
// generation (inside the caller's transaction).
void markLayoutChanged(ZKClass* aClass);

// The length field's text as a size: an optional sign and decimal digits
// (an empty text gives 0); -1 for any other text, or a number too large
// for a size.
int sizeValue(const String& aText);

}  // namespace zelkor

#endif
