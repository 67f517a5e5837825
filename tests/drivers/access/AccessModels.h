// AccessModels.h: small models of the Access driver's tests, written as
// the model design tool generates them.
//
//   Notes     one class Note: Brief String(255), Lengthy String(256),
//             Open String(0), Tiny String(1); indices on Tiny (unique) and
//             on Brief; a subclass Reminder with one index of its own.
//             (Note is a word Access reserves and Open a keyword ODBC
//             reserves, which the driver quotes.)
//   Couples   one class Person: Name String(20); "Marriage" a one-to-one
//             association of Person with itself (husband, wife).
//   LibraryV2 the test library (tests/drivers/files/LibraryModel.h) at
//             model version 2: Tag at class version 2 with a new attribute
//             Color String(10), Author at class version 2 unchanged.
//   Pricing   one class Ware whose attributes change their types from the
//             first declaration (model and class version 1) to the second
//             (version 2): Price double to int, Label String(20) to
//             String(5), Stock long to unsigned int.
//   Wares     a model named as the test says whose classes, named as the
//             test says, hold Ware's first fields, at the model's version.
#ifndef KOV_TESTS_DRIVERS_ACCESS_ACCESS_MODELS_H
#define KOV_TESTS_DRIVERS_ACCESS_ACCESS_MODELS_H

#include "tests/drivers/files/LibraryModel.h"

#include <db/lib.h>

#include <string>
#include <vector>

class Note : public Instance
{
private:
  String myBrief;
  String myLengthy;
  String myOpen;
  String myTiny;
public:
  Note(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Note,aClass);
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Brief",myBrief,255);
    h->handleString("Lengthy",myLengthy,256);
    h->handleString("Open",myOpen,0);
    h->handleString("Tiny",myTiny,1);
  }
};

class Reminder : public Note
{
private:
  int myPriority;
public:
  Reminder(Class* aClass) : Note(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Reminder,aClass);
  }

  void handle(Handler* h) {
    Note::handle(h);
    h->handleInt("Priority",myPriority);
  }
};

class Notes : public Model
{
public:
  Class* myNoteClass;
  Class* myReminderClass;

  Notes() : Model("Notes") {;}

  void defineModel() {
    setVersion(1);
    myNoteClass = addClass("Note",1,Note::getInstance);
    myReminderClass = addClass("Reminder",1,Reminder::getInstance);
    myReminderClass->subclassOf(myNoteClass);
    myNoteClass->addIndex("Tiny",true);
    myNoteClass->addIndex("Brief, Tiny",false);
    myReminderClass->addIndex("Priority",false);
  }
};

class Person : public Instance
{
private:
  String myName;
  OneAssociated<Person> myhusband;
  OneAssociated<Person> mywife;
public:
  Person(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Person,aClass);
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

  void setwife(Person* i) {
    set(mywife,(Instance*)i);
  }

  Person* getwife() {
    get(mywife);
    return mywife;
  }

  Person* gethusband() {
    get(myhusband);
    return myhusband;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,20);
    h->handleOneAssociated("Marriage","husband",&myhusband,Association::Cascading);
    h->handleOneAssociated("Marriage","wife",&mywife,Association::Cascading);
  }
};

class Couples : public Model
{
public:
  Class* myPersonClass;

  Couples() : Model("Couples") {;}

  void defineModel() {
    setVersion(1);
    myPersonClass = addClass("Person",1,Person::getInstance);
  }
};

class TagV2 : public Instance
{
private:
  String myName;
  bool myActive;
  String myColor;
public:
  TagV2(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(TagV2,aClass);
  }

  const String& getName() const {
    return myName;
  }

  const bool& getActive() const {
    return myActive;
  }

  const String& getColor() const {
    return myColor;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,30);
    h->handleBool("Active",myActive);
    h->handleString("Color",myColor,10);
  }
};

class LibraryV2 : public Model
{
public:
  Class* myTagClass;

  LibraryV2() : Model("Library") {;}

  void defineModel() {
    setVersion(2);
    Class* item = addClass("Item",1,Item::getInstance);
    item->setAbstract();
    Class* book = addClass("Book",1,Book::getInstance);
    Class* rare = addClass("RareBook",1,RareBook::getInstance);
    addClass("Member",1,Member::getInstance);
    addClass("Author",2,Author::getInstance);
    addClass("Shelf",1,Shelf::getInstance);
    myTagClass = addClass("Tag",2,TagV2::getInstance);
    book->subclassOf(item);
    rare->subclassOf(book);
  }
};

class Ware : public Instance
{
private:
  double myPrice;
  int myWholePrice;
  String myLabel;
  long myStock;
  unsigned int myUnsignedStock;
  int myDeclaration;
public:
  Ware(Class* aClass, int aDeclaration) : Instance(aClass), myPrice(0), myWholePrice(0),
      myStock(0), myUnsignedStock(0), myDeclaration(aDeclaration) {;}

  void setPrice(double aVal) { if (myPrice != aVal) { change(); myPrice = aVal; } }
  double getPrice() const { return myPrice; }
  int getWholePrice() const { return myWholePrice; }
  void setLabel(const String& aVal) { if (myLabel != aVal) { change(); myLabel = aVal; } }
  const String& getLabel() const { return myLabel; }
  void setStock(long aVal) { if (myStock != aVal) { change(); myStock = aVal; } }
  long getStock() const { return myStock; }
  unsigned int getUnsignedStock() const { return myUnsignedStock; }

  void handle(Handler* h) {
    Instance::handle(h);
    if (myDeclaration == 1) {
      h->handleDouble("Price",myPrice);
      h->handleString("Label",myLabel,20);
      h->handleLong("Stock",myStock);
    } else {
      h->handleInt("Price",myWholePrice);
      h->handleString("Label",myLabel,5);
      h->handleUInt("Stock",myUnsignedStock);
    }
  }
};

class Pricing : public Model
{
public:
  Class* myWareClass = nullptr;

  explicit Pricing(int aDeclaration) : Model("Pricing"), myDeclaration(aDeclaration) {;}

  void defineModel() {
    setVersion(myDeclaration);
    myWareClass = addClass("Ware",myDeclaration,newWare);
  }

private:
  static Instance* newWare(Class* aClass) {
    return new Ware(aClass, static_cast<Pricing*>(aClass->getModel())->myDeclaration);
  }

  int myDeclaration;
};

class Wares : public Model
{
public:
  Wares(const char* aName, int aVersion, std::vector<std::string> someClasses)
      : Model(aName), myVersion(aVersion), myClassNames(std::move(someClasses)) {;}

  void defineModel() {
    setVersion(myVersion);
    for (const std::string& name : myClassNames) addClass(name.c_str(),myVersion,newWare);
  }

private:
  static Instance* newWare(Class* aClass) {
    return new Ware(aClass, 1);
  }

  int myVersion;
  std::vector<std::string> myClassNames;
};

#endif
