// ZKRole.h: one end of a designed association, in the tool's own store.
// Plurality is "One" or "Many"; RoleType the holder of a many end ("List"
// or "Vector"); Rule the consistency rule of a one end ("Cascading" or
// "Restricted").  RoleType is reported before Plurality: report order is
// the storage format.
//
// Thread-safety: used on the GUI thread, which owns the tool's connection.
#ifndef _ZKROLE_H_
#define _ZKROLE_H_

#include <db/lib.h>

class ZKClass;
class ZKAssociation;

class ZKRole : public Instance
{
private:
  String myName;
  String myPlurality;
  String myRoleType;
  String myRule;
  OneAssociated<ZKClass> myOwner;
  OneAssociated<ZKAssociation> myAssociation;
public:
  ZKRole(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(ZKRole,aClass);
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

  void setPlurality(const String& aVal) {
    if (myPlurality != aVal) {
      change();
      myPlurality = aVal;
    }
  }

  const String& getPlurality() const {
    return myPlurality;
  }

  void setRoleType(const String& aVal) {
    if (myRoleType != aVal) {
      change();
      myRoleType = aVal;
    }
  }

  const String& getRoleType() const {
    return myRoleType;
  }

  void setRule(const String& aVal) {
    if (myRule != aVal) {
      change();
      myRule = aVal;
    }
  }

  const String& getRule() const {
    return myRule;
  }

  void setOwner(ZKClass* i) {
    set(myOwner,(Instance*)i);
  }

  ZKClass* getOwner() {
    get(myOwner);
    return myOwner;
  }

  void setAssociation(ZKAssociation* i) {
    set(myAssociation,(Instance*)i);
  }

  ZKAssociation* getAssociation() {
    get(myAssociation);
    return myAssociation;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,20);
    h->handleString("RoleType",myRoleType,30);
    h->handleString("Plurality",myPlurality,30);
    h->handleString("Rule",myRule,30);
    h->handleOneAssociated("Participation","Of",&myOwner,Association::Cascading);
    h->handleOneAssociated("Roles","Of",&myAssociation,Association::Cascading);
  }
};

#endif
