// DesignView.h: the C++ names a design declares, copied out of the store,
// and the names in it that meet.
//
// Every class of a model becomes a C++ class with a member per attribute
// and per association end it takes part in (HeaderText.h).  A member named
// N gives the class the names myN and getN, and setN (an attribute, or an
// end that holds one partner) or addN and removeN (an end that holds
// many).  Those names meet the other names of the design:
//   1. a class named like a member it has or inherits: inside the class
//      its own name stands for the class, so the member cannot be called
//      (the header may compile, an application's call does not);
//   2. a class named like a member of a class that holds it through an
//      association end: inside the holder the name means the member, and
//      the holder's header does not compile;
//   3. a superclass named like a member of its subclass: the subclass's
//      constructor cannot name its base;
// and the database stores, which take names that differ only in letter
// case for one:
//   4. two attributes of one class, its superclasses' included, whose
//      names differ only in letter case (columns of one table);
//   5. two names that the database stores compose from the design's names
//      (storeNames(): tables, views, indices, stored procedures, packages,
//      columns) that come out alike, letter case aside, in one set of
//      names a store keeps apart, such as the view Car_C of a class Car
//      with subclasses beside a class named Car_C;
//   6. a name the stores compose that is longer than a store takes, or a
//      column Oracle takes under no name (StoreNames::limitProblem).
// meetings() lists these problems, one sentence each naming both names.
// The generator refuses a design that has any (DesignCheck.h); a dialog
// tries its edit on a copy of the view (setClass, setAttribute, setEnd) and
// refuses it when the copy has a problem the design had not (newMeeting),
// so an edit is refused whichever of the two names came second.
//
// Building a view reads the design, fetching members from the store, and
// may raise the library's errors; a view is not read again afterwards.
//
// Thread-safety: built on the thread that owns the tool's connection.
#ifndef ZELKOR_GENERATOR_DESIGN_VIEW_H
#define ZELKOR_GENERATOR_DESIGN_VIEW_H

#include <zelkor/model/ZKSchema.h>

#include <db/StoreNames.h>

#include <vector>

namespace zelkor {

// One member of a generated class: an attribute, or an association end
// named after the opposite role.
struct DesignMember {
  String name;
  // 'the attribute "Plate"', 'the association end "Owner" of the
  // association "Ownership"'
  String description;
  Instance* source;  // the attribute, or the role whose name it carries
  ZKClass* owner;
  bool attribute = false;
  bool many = false;           // an end holding many: add and remove, no set
  ZKClass* partner = nullptr;  // the class an end holds
  String association{};        // an end's association
};

// A name a database store gives something of a design (StoreNames.h).
using StoreName = Kov::StoreNames::Name;

// aClass's members in the order the generator writes them: its attributes,
// then its association ends.  An end whose association or other role is
// missing is left out.
std::vector<DesignMember> membersOf(ZKClass* aClass);

// The names aMember gives its class: myN, getN, and setN or addN, removeN.
std::vector<String> namesOf(const DesignMember& aMember);

class DesignView {
public:
  // The classes of aModel; none for a null model.
  explicit DesignView(ZKModel* aModel);

  // aClass, or the new class when it is null (added by the first such
  // call), named aName, inheriting from aSuperClass (null: none), abstract
  // (no table of its own) or not.
  void setClass(ZKClass* aClass, const String& aName, ZKClass* aSuperClass, bool anAbstract);
  // anAttribute of aClass, or a new one when it is null, named aName.
  void setAttribute(ZKClass* aClass, ZKAttribute* anAttribute, const String& aName);
  // The member of aHolder that carries anEnd's name (a new one when anEnd
  // is null), named aName, holding one or many aPartner through the
  // association named anAssociation.
  void setEnd(ZKClass* aHolder, ZKRole* anEnd, const String& aName, bool aMany,
              ZKClass* aPartner, const String& anAssociation);

  // The problems 1 to 6 above, each once, class by class, then the store
  // names.
  std::vector<String> meetings() const;

  // The names the SQL stores make of the design: per concrete class its
  // table with columns, indices, stored procedures and Oracle package, and
  // the copies an upgrade makes; per class with subclasses its view; per
  // association whose ends both hold many its link table with the same;
  // and the stores' own tables, indices, procedure, sequence and package.
  std::vector<StoreName> storeNames() const;

private:
  struct ViewClass {
    ZKClass* source;  // null for a new class
    String name;
    ZKClass* superClass;
    bool abstract;
    std::vector<DesignMember> members;
  };

  const ViewClass* find(ZKClass* aClass) const;
  ViewClass* find(ZKClass* aClass);
  // aClass and its superclasses in the view, nearest first; a cycle ends
  // the walk.
  std::vector<const ViewClass*> lineOf(const ViewClass& aClass) const;
  // aClass's name in the view.
  String nameOf(ZKClass* aClass) const;
  // aMember's description as aViewer's problems tell it: with its class
  // when that is another.
  String describe(const DesignMember& aMember, const ViewClass& aViewer) const;
  void addProblems(const ViewClass& aClass, std::vector<String>& aProblems) const;
  bool hasSubclasses(const ViewClass& aClass) const;
  // Problems 5 and 6.
  void addStoreNameClashes(std::vector<String>& aProblems) const;

  std::vector<ViewClass> myClasses;
};

// The first of anAfter's meetings that aBefore does not have; empty when
// there is none.
String newMeeting(const DesignView& aBefore, const DesignView& anAfter);

}  // namespace zelkor

#endif
