// ZKModel.h: one model designed in zelkor, as the tool keeps it in its own
// store.  Written in the form the header generator gives every persistent
// class; what handle() reports is the tool's storage format in every store.
//
// Thread-safety: used on the GUI thread, which owns the tool's connection.
#ifndef _ZKMODEL_H_
#define _ZKMODEL_H_

#include <db/lib.h>

class ZKClass;
class ZKAssociation;

class ZKModel : public Instance
{
private:
  String myName;
  int myModelVersion;
  // False while the design has changes that no generation took up yet.
  bool myClosed;
  // When the headers were last generated.
  Timestamp myClosingTime;
  AssociatedList<ZKClass> myClasses;
  AssociatedList<ZKAssociation> myAssociations;
public:
  ZKModel(Class* aClass) : Instance(aClass), myModelVersion(0), myClosed(true) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(ZKModel,aClass);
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

  void setClosingTime(const Timestamp& aVal) {
    if (myClosingTime != aVal) {
      change();
      myClosingTime = aVal;
    }
  }

  const Timestamp& getClosingTime() const {
    return myClosingTime;
  }

  void addClasses(ZKClass* i) {
    add(myClasses,(Instance*)i);
  }

  void removeClasses(ZKClass* i) {
    remove(myClasses,(Instance*)i);
  }

  const AssociatedList<ZKClass>& getClasses() {
    get(myClasses);
    return myClasses;
  }

  void addAssociations(ZKAssociation* i) {
    add(myAssociations,(Instance*)i);
  }

  void removeAssociations(ZKAssociation* i) {
    remove(myAssociations,(Instance*)i);
  }

  const AssociatedList<ZKAssociation>& getAssociations() {
    get(myAssociations);
    return myAssociations;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,30);
    h->handleInt("ModelVersion",myModelVersion);
    h->handleBool("Closed",myClosed);
    h->handleTimestamp("ClosingTime",myClosingTime);
    h->handleManyAssociated("Classes","Has",&myClasses);
    h->handleManyAssociated("Associations","Has",&myAssociations);
  }
};

#endif
