// ZKAssociation.h: one association of a designed model, in the tool's own
// store; its two roles are kept in the order they were linked.
//
// Thread-safety: used on the GUI thread, which owns the tool's connection.
#ifndef _ZKASSOCIATION_H_
#define _ZKASSOCIATION_H_

#include <db/lib.h>

class ZKModel;
class ZKRole;

class ZKAssociation : public Instance
{
private:
  String myName;
  OneAssociated<ZKModel> myModel;
  AssociatedList<ZKRole> myRoles;
public:
  ZKAssociation(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(ZKAssociation,aClass);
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

  void setModel(ZKModel* i) {
    set(myModel,(Instance*)i);
  }

  ZKModel* getModel() {
    get(myModel);
    return myModel;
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

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,40);
    h->handleOneAssociated("Associations","Of",&myModel,Association::Cascading);
    h->handleManyAssociated("Roles","From",&myRoles);
  }
};

#endif
