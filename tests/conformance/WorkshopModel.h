// WorkshopModel.h: two shapes of design that the SQL stores once could not
// store, written as the model design tool generates them.
//
//   Shape      abstract, Name String(20), Canvas (one) of Framing
//   Polygon    an abstract Shape: no concrete class lies below Shape
//   Canvas     Title String(20), Shapes (many) of Framing
//   Part       Name String(20), Kits (many) of Containing
//   Kit        a Part with Parts (many) of Containing: a many-to-many
//              association between a class and its own subclass, whose
//              link table has the columns Kits_Part and Parts_Kit; a Kit
//              can stand at either end.
#ifndef KOV_TESTS_CONFORMANCE_WORKSHOP_MODEL_H
#define KOV_TESTS_CONFORMANCE_WORKSHOP_MODEL_H

#include <db/lib.h>

class Canvas;
class Kit;

class Shape : public Instance
{
private:
  String myName;
  OneAssociated<Canvas> myCanvas;
public:
  Shape(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Shape,aClass);
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,20);
    h->handleOneAssociated("Framing","Canvas",&myCanvas,Association::Cascading);
  }
};

class Polygon : public Shape
{
public:
  Polygon(Class* aClass) : Shape(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Polygon,aClass);
  }

  void handle(Handler* h) {
    Shape::handle(h);
  }
};

class Canvas : public Instance
{
private:
  String myTitle;
  AssociatedList<Shape> myShapes;
public:
  Canvas(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Canvas,aClass);
  }

  void setTitle(const String& aVal) {
    if (myTitle != aVal) {
      change();
      myTitle = aVal;
    }
  }

  const String& getTitle() const {
    return myTitle;
  }

  const AssociatedList<Shape>& getShapes() {
    get(myShapes);
    return myShapes;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Title",myTitle,20);
    h->handleManyAssociated("Framing","Shapes",&myShapes);
  }
};

class Part : public Instance
{
private:
  String myName;
  AssociatedList<Kit> myKits;
public:
  Part(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Part,aClass);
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

  void addKits(Kit* i) {
    add(myKits,(Instance*)i);
  }

  const AssociatedList<Kit>& getKits() {
    get(myKits);
    return myKits;
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,20);
    h->handleManyAssociated("Containing","Kits",&myKits);
  }
};

class Kit : public Part
{
private:
  AssociatedList<Part> myParts;
public:
  Kit(Class* aClass) : Part(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Kit,aClass);
  }

  void addParts(Part* i) {
    add(myParts,(Instance*)i);
  }

  void removeParts(Part* i) {
    remove(myParts,(Instance*)i);
  }

  const AssociatedList<Part>& getParts() {
    get(myParts);
    return myParts;
  }

  void handle(Handler* h) {
    Part::handle(h);
    h->handleManyAssociated("Containing","Parts",&myParts);
  }
};

class Workshop : public Model
{
public:
  Class* myShapeClass = nullptr;
  Class* myPolygonClass = nullptr;
  Class* myCanvasClass = nullptr;
  Class* myPartClass = nullptr;
  Class* myKitClass = nullptr;

  Workshop() : Model("Workshop") {;}

  void defineModel() {
    setVersion(1);
    myShapeClass = addClass("Shape",1,Shape::getInstance);
    myShapeClass->setAbstract();
    myPolygonClass = addClass("Polygon",1,Polygon::getInstance);
    myPolygonClass->setAbstract();
    myCanvasClass = addClass("Canvas",1,Canvas::getInstance);
    myPartClass = addClass("Part",1,Part::getInstance);
    myKitClass = addClass("Kit",1,Kit::getInstance);
    myPolygonClass->subclassOf(myShapeClass);
    myKitClass->subclassOf(myPartClass);
  }
};

#endif
