// OfficeModel.h: a model of two classes joined one to one, written as the
// model design tool generates headers (classes in dependency order).
//
//   Clerk   Name String(30)
//   Desk    Label String(10)
//
//   "Seating"  Clerk.desk (one)  --  Desk.occupant (one)
//
// Each end is a one-member, so each class's records keep the partner.
#ifndef KOV_TESTS_CONFORMANCE_OFFICE_MODEL_H
#define KOV_TESTS_CONFORMANCE_OFFICE_MODEL_H

#include <db/lib.h>

class Desk;

class Clerk : public Instance
{
private:
  String myName;
  OneAssociated<Desk> mydesk;
public:
  Clerk(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Clerk,aClass);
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

  void setdesk(Desk* i) {
    set(mydesk,(Instance*)i);
  }

  Desk* getdesk() {
    get(mydesk);
    return mydesk;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,30);
    h->handleOneAssociated("Seating","desk",&mydesk,Association::Restricted);
  }
};

class Desk : public Instance
{
private:
  String myLabel;
  OneAssociated<Clerk> myoccupant;
public:
  Desk(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Desk,aClass);
  }

  void setLabel(const String& aVal) {
    if (myLabel != aVal) {
      change();
      myLabel = aVal;
    }
  }

  const String& getLabel() const {
    return myLabel;
  }

  void setoccupant(Clerk* i) {
    set(myoccupant,(Instance*)i);
  }

  Clerk* getoccupant() {
    get(myoccupant);
    return myoccupant;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Label",myLabel,10);
    h->handleOneAssociated("Seating","occupant",&myoccupant,Association::Restricted);
  }
};

class Office : public Model
{
private:
  Class* myClerkClass;
  Class* myDeskClass;
public:
  Class* getClerkClass() const {
    return myClerkClass;
  }

  Class* getDeskClass() const {
    return myDeskClass;
  }

  Office() : Model("Office") {;}

  void defineModel() {
    setVersion(1);
    myClerkClass = addClass("Clerk",1,Clerk::getInstance);
    myDeskClass = addClass("Desk",1,Desk::getInstance);
  }
};

#endif
