// ZKClass.h: one class of a designed model, in the tool's own store.
//
// "Closed" is reported after the association members: stores lay records
// out in report order, so that order is part of the storage format.
//
// Thread-safety: used on the GUI thread, which owns the tool's connection.
#ifndef _ZKCLASS_H_
#define _ZKCLASS_H_

#include <db/lib.h>

class ZKModel;
class ZKAttribute;
class ZKRole;

// Each setter calls change() only when the new value differs, so setting an equal value leaves the
// object unmarked; each association getter calls get() first, so the member is fetched before it
// is returned.
class ZKClass : public Instance
{
private:
  String myName;
  int myModelVersion;
  // False while the class has changes that no generation took up yet.
  bool myClosed;
  bool myAbstract;
  OneAssociated<ZKModel> myModel;
  // mySuperClass and mySubClasses are the two ends of "Inheritance", reported in handle as "From"
  // and "Of".
  OneAssociated<ZKClass> mySuperClass;
  AssociatedList<ZKClass> mySubClasses;
  // Attributes are kept in an AssociatedVector, while subclasses and roles are kept in
  // AssociatedLists; Members.h has an elementsOf for each kind.
  AssociatedVector<ZKAttribute> myAttributes;
  AssociatedList<ZKRole> myRoles;
public:
  // A new class starts at ModelVersion 0, closed because nothing is pending yet, and not abstract.
  ZKClass(Class* aClass)
    : Instance(aClass), myModelVersion(0), myClosed(true), myAbstract(false) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(ZKClass,aClass);
  }

  void setName(const String& aVal) {
    if (myName != aVal) {
      change();
      myName = aVal;
    }
  }

  const String& getName() const {
    return myName;
  }

  void setModelVersion(const int& aVal) {
    if (myModelVersion != aVal) {
      change();
      myModelVersion = aVal;
    }
  }

  const int& getModelVersion() const {
    return myModelVersion;
  }

  void setClosed(const bool& aVal) {
    if (myClosed != aVal) {
      change();
      myClosed = aVal;
    }
  }

  const bool& getClosed() const {
    return myClosed;
  }

  void setAbstract(const bool& aVal) {
    if (myAbstract != aVal) {
      change();
      myAbstract = aVal;
    }
  }

  const bool& getAbstract() const {
    return myAbstract;
  }

  void setModel(ZKModel* i) {
    set(myModel,(Instance*)i);
  }

  ZKModel* getModel() {
    get(myModel);
    return myModel;
  }

  void setSuperClass(ZKClass* i) {
    set(mySuperClass,(Instance*)i);
  }

  ZKClass* getSuperClass() {
    get(mySuperClass);
    return mySuperClass;
  }

  void addSubClasses(ZKClass* i) {
    add(mySubClasses,(Instance*)i);
  }

  void removeSubClasses(ZKClass* i) {
    remove(mySubClasses,(Instance*)i);
  }

  const AssociatedList<ZKClass>& getSubClasses() {
    get(mySubClasses);
    return mySubClasses;
  }

  void addAttributes(ZKAttribute* i) {
    add(myAttributes,(Instance*)i);
  }

  void removeAttributes(ZKAttribute* i) {
    remove(myAttributes,(Instance*)i);
  }

  const AssociatedVector<ZKAttribute>& getAttributes() {
    get(myAttributes);
    return myAttributes;
  }

  void addRoles(ZKRole* i) {
    add(myRoles,(Instance*)i);
  }

  void removeRoles(ZKRole* i) {
    remove(myRoles,(Instance*)i);
  }

  const AssociatedList<ZKRole>& getRoles() {
    get(myRoles);
    return myRoles;
  }

  // Reports each field to the handler in a fixed order, and that order is the record layout, so
  // inserting, moving or dropping a call changes how existing records are read.
  void handle(Handler* h) {
    Instance::handle(h);
    // Name is reported with 30 as its third argument, where the association's and the attribute's
    // names use 40.
    h->handleString("Name",myName,30);
    h->handleInt("ModelVersion",myModelVersion);
    h->handleBool("Abstract",myAbstract);
    // Only the single-valued ends carry Association::Cascading; the many-valued ends are reported
    // without it.
    h->handleOneAssociated("Classes","Of",&myModel,Association::Cascading);
    h->handleOneAssociated("Inheritance","From",&mySuperClass,Association::Cascading);
    h->handleManyAssociated("Inheritance","Of",&mySubClasses);
    h->handleBool("Closed",myClosed);
    h->handleManyAssociated("Attributes","Of",&myAttributes);
    h->handleManyAssociated("Participation","From",&myRoles);
  }
};

#endif
