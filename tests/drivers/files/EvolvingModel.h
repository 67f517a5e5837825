// EvolvingModel.h: a small model whose declaration changes from one
// version of the application to the next, for the upgrade tests.  Classes
// in the generated form; each reports the members of the declaration the
// model was made with.
//
//   declaration 1 (model 1):  Gadget 1  Name String(30), Size int,
//                                       Weight double, Colour String(10),
//                                       maker (one, "Makes")
//                             Maker 1   Name String(30), gadgets (many)
//   declaration 2 (model 2):  Gadget 2  Name, Size long (retyped),
//                                       Weight float (narrowed), Notes
//                                       String (new), maker; Colour gone;
//                                       fans (many, "Likes", new)
//                             Maker 2   Name, gadgets, favourites (many,
//                                       "Likes", new)
//   declaration 3 (model 3):  Gadget 3  as 2, but Size bool
//                             Maker 2   as 2
//   declaration 4 (model 4):  Gadget 4  as 2, maker now a many-end;
//                                       "Likes" gone
//                             Maker 4   Name, gadgets
//   declaration 5 (model 1):  Gadget 1  as 1, but Size long: changed without
//                                       a new version
//                             Maker 1   as 1
#ifndef KOV_TESTS_DRIVERS_FILES_EVOLVING_MODEL_H
#define KOV_TESTS_DRIVERS_FILES_EVOLVING_MODEL_H

#include <db/lib.h>

class Maker;

class Gadget : public Instance
{
private:
  String myName;
  int mySize;
  long myLongSize;
  bool myBoolSize;
  double myWeight;
  float myFloatWeight;
  String myColour;
  String myNotes;
  OneAssociated<Maker> mymaker;
  AssociatedList<Maker> mymakers;
  AssociatedList<Maker> myfans;
  int myDeclaration;
public:
  Gadget(Class* aClass, int aDeclaration) : Instance(aClass), myDeclaration(aDeclaration) {;}

  void setName(const String& aVal) { if (myName != aVal) { change(); myName = aVal; } }
  const String& getName() const { return myName; }
  void setSize(int aVal) { if (mySize != aVal) { change(); mySize = aVal; } }
  int getSize() const { return mySize; }
  long getLongSize() const { return myLongSize; }
  bool getBoolSize() const { return myBoolSize; }
  void setWeight(double aVal) { if (myWeight != aVal) { change(); myWeight = aVal; } }
  float getFloatWeight() const { return myFloatWeight; }
  void setColour(const String& aVal) { if (myColour != aVal) { change(); myColour = aVal; } }
  const String& getNotes() const { return myNotes; }
  void setmaker(Maker* i) { set(mymaker,(Instance*)i); }
  Maker* getmaker() { get(mymaker); return mymaker; }
  const AssociatedList<Maker>& getmakers() { get(mymakers); return mymakers; }
  void addfans(Maker* i) { add(myfans,(Instance*)i); }
  const AssociatedList<Maker>& getfans() { get(myfans); return myfans; }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,30);
    switch (myDeclaration) {
      case 1:
        h->handleInt("Size",mySize);
        h->handleDouble("Weight",myWeight);
        h->handleString("Colour",myColour,10);
        h->handleOneAssociated("Makes","maker",&mymaker,Association::Restricted);
        break;
      case 5:
        h->handleLong("Size",myLongSize);
        h->handleDouble("Weight",myWeight);
        h->handleString("Colour",myColour,10);
        h->handleOneAssociated("Makes","maker",&mymaker,Association::Restricted);
        break;
      case 4:
        h->handleLong("Size",myLongSize);
        h->handleFloat("Weight",myFloatWeight);
        h->handleString("Notes",myNotes,0);
        h->handleManyAssociated("Makes","maker",&mymakers);
        break;
      default:
        if (myDeclaration == 3) {
          h->handleBool("Size",myBoolSize);
        } else {
          h->handleLong("Size",myLongSize);
        }
        h->handleFloat("Weight",myFloatWeight);
        h->handleString("Notes",myNotes,0);
        h->handleOneAssociated("Makes","maker",&mymaker,Association::Restricted);
        h->handleManyAssociated("Likes","fans",&myfans);
        break;
    }
  }
};

class Maker : public Instance
{
private:
  String myName;
  AssociatedList<Gadget> mygadgets;
  AssociatedList<Gadget> myfavourites;
  int myDeclaration;
public:
  Maker(Class* aClass, int aDeclaration) : Instance(aClass), myDeclaration(aDeclaration) {;}

  void setName(const String& aVal) { if (myName != aVal) { change(); myName = aVal; } }
  const String& getName() const { return myName; }
  const AssociatedList<Gadget>& getgadgets() { get(mygadgets); return mygadgets; }
  const AssociatedList<Gadget>& getfavourites() { get(myfavourites); return myfavourites; }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,30);
    h->handleManyAssociated("Makes","gadgets",&mygadgets);
    if (myDeclaration == 2 || myDeclaration == 3) {
      h->handleManyAssociated("Likes","favourites",&myfavourites);
    }
  }
};

// The model of one declaration.
class Workshop : public Model
{
public:
  explicit Workshop(int aDeclaration) : Model("Workshop"), myDeclaration(aDeclaration) {}

  Class* getGadgetClass() const { return myGadgetClass; }
  Class* getMakerClass() const { return myMakerClass; }

  void defineModel() {
    static const int gadgetVersions[] = {0, 1, 2, 3, 4, 1};
    static const int makerVersions[] = {0, 1, 2, 2, 4, 1};
    static const int modelVersions[] = {0, 1, 2, 3, 4, 1};
    setVersion(modelVersions[myDeclaration]);
    myGadgetClass = addClass("Gadget",gadgetVersions[myDeclaration],newGadget);
    myMakerClass = addClass("Maker",makerVersions[myDeclaration],newMaker);
  }

private:
  // Each object is made for the declaration of its class's model.
  static Instance* newGadget(Class* aClass) {
    return new Gadget(aClass, static_cast<Workshop*>(aClass->getModel())->myDeclaration);
  }
  static Instance* newMaker(Class* aClass) {
    return new Maker(aClass, static_cast<Workshop*>(aClass->getModel())->myDeclaration);
  }

  int myDeclaration;
  Class* myGadgetClass = nullptr;
  Class* myMakerClass = nullptr;
};

#endif
