// RenamingModel.h: a small model whose later declarations rename
// association ends and a class, for the tests of what each store's
// upgrade keeps of their links.  Classes in the generated form.
//
//   declaration 1 (model 1):  Pilot 1  Name String(20), plane (one,
//                                      "Flying"), routes (many, "Flies")
//                             Plane 1  Name String(20), pilot (one,
//                                      "Flying")
//                             Route 1  Name String(20), pilots (many,
//                                      "Flies")
//   declaration 2 (model 2):  Pilot 2  its ends renamed: aircraft
//                                      ("Flying"), lines ("Flies")
//                             Plane 1, Route 1 as in 1
//   declaration 3 (model 2):  Pilot 1, Plane 1 as in 1; the class Route
//                             renamed Airway 1
//
// fillFlights() stores pilots Amy and Ben, planes P1 and P2, routes R1 and
// R2: Amy flies P1 on R1 and R2, Ben flies P2 on R2.  flights() reads a
// model back from every end; flightsAfterUpgrade() does both around an
// upgrade.
#ifndef KOV_TESTS_DRIVERS_FILES_RENAMING_MODEL_H
#define KOV_TESTS_DRIVERS_FILES_RENAMING_MODEL_H

#include <db/lib.h>

#include <string>

class Plane;
class Route;

class Pilot : public Instance
{
private:
  String myName;
  OneAssociated<Plane> myplane;
  AssociatedList<Route> myroutes;
  int myDeclaration;
public:
  Pilot(Class* aClass, int aDeclaration) : Instance(aClass), myDeclaration(aDeclaration) {;}

  void setName(const String& aVal) { if (myName != aVal) { change(); myName = aVal; } }
  const String& getName() const { return myName; }
  void setplane(Plane* i) { set(myplane,(Instance*)i); }
  Plane* getplane() { get(myplane); return myplane; }
  void addroutes(Route* i) { add(myroutes,(Instance*)i); }
  const AssociatedList<Route>& getroutes() { get(myroutes); return myroutes; }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,20);
    const bool renamed = myDeclaration == 2;
    h->handleOneAssociated("Flying",renamed ? "aircraft" : "plane",&myplane,
                           Association::Cascading);
    h->handleManyAssociated("Flies",renamed ? "lines" : "routes",&myroutes);
  }
};

class Plane : public Instance
{
private:
  String myName;
  OneAssociated<Pilot> mypilot;
public:
  Plane(Class* aClass) : Instance(aClass) {;}

  void setName(const String& aVal) { if (myName != aVal) { change(); myName = aVal; } }
  const String& getName() const { return myName; }
  Pilot* getpilot() { get(mypilot); return mypilot; }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,20);
    h->handleOneAssociated("Flying","pilot",&mypilot,Association::Cascading);
  }
};

class Route : public Instance
{
private:
  String myName;
  AssociatedList<Pilot> mypilots;
public:
  Route(Class* aClass) : Instance(aClass) {;}

  void setName(const String& aVal) { if (myName != aVal) { change(); myName = aVal; } }
  const String& getName() const { return myName; }
  const AssociatedList<Pilot>& getpilots() { get(mypilots); return mypilots; }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,20);
    h->handleManyAssociated("Flies","pilots",&mypilots);
  }
};

// The model of one declaration.
class Airline : public Model
{
public:
  explicit Airline(int aDeclaration) : Model("Airline"), myDeclaration(aDeclaration) {}

  Class* getPilotClass() const { return myPilotClass; }
  Class* getPlaneClass() const { return myPlaneClass; }
  Class* getRouteClass() const { return myRouteClass; }

  void defineModel() {
    setVersion(myDeclaration == 1 ? 1 : 2);
    myPilotClass = addClass("Pilot",myDeclaration == 2 ? 2 : 1,newPilot);
    myPlaneClass = addClass("Plane",1,newPlane);
    myRouteClass = addClass(myDeclaration == 3 ? "Airway" : "Route",1,newRoute);
  }

private:
  static Instance* newPilot(Class* aClass) {
    return new Pilot(aClass, static_cast<Airline*>(aClass->getModel())->myDeclaration);
  }
  static Instance* newPlane(Class* aClass) { return new Plane(aClass); }
  static Instance* newRoute(Class* aClass) { return new Route(aClass); }

  int myDeclaration;
  Class* myPilotClass = nullptr;
  Class* myPlaneClass = nullptr;
  Class* myRouteClass = nullptr;
};

// Stores the flights of declaration 1 in anAirline, opened.
inline void fillFlights(Airline& anAirline) {
  anAirline.startTransaction();
  Pilot* amy = static_cast<Pilot*>(anAirline.getPilotClass()->newInstance());
  amy->setName("Amy");
  Pilot* ben = static_cast<Pilot*>(anAirline.getPilotClass()->newInstance());
  ben->setName("Ben");
  Plane* p1 = static_cast<Plane*>(anAirline.getPlaneClass()->newInstance());
  p1->setName("P1");
  Plane* p2 = static_cast<Plane*>(anAirline.getPlaneClass()->newInstance());
  p2->setName("P2");
  Route* r1 = static_cast<Route*>(anAirline.getRouteClass()->newInstance());
  r1->setName("R1");
  Route* r2 = static_cast<Route*>(anAirline.getRouteClass()->newInstance());
  r2->setName("R2");
  amy->setplane(p1);
  ben->setplane(p2);
  amy->addroutes(r1);
  amy->addroutes(r2);
  ben->addroutes(r2);
  anAirline.commit();
}

template <class T>
std::string flightName(T* anObject) {
  return anObject == nullptr ? std::string("-") : std::string(anObject->getName());
}

template <class T>
std::string flightNames(const AssociatedList<T>& someObjects) {
  std::string names;
  for (int i = 0; i < someObjects.size(); ++i) {
    names += (i > 0 ? " " : "") + flightName(someObjects.at(i));
  }
  return "[" + names + "]";
}

// Every object of an opened airline with its partners, from every end, in
// the order of the objects' ids: "Amy: P1 [R1 R2]; ...; P1: Amy; ...; R1:
// [Amy]; ...".
inline std::string flights(Airline& anAirline) {
  std::string text;
  Selection pilots(anAirline.getPilotClass());
  while (pilots.next()) {
    Pointer<Pilot> pilot(static_cast<Pilot*>(pilots.value()));
    text += flightName<Pilot>(pilot) + ": " + flightName(pilot->getplane()) + " " +
            flightNames(pilot->getroutes()) + "; ";
  }
  Selection planes(anAirline.getPlaneClass());
  while (planes.next()) {
    Pointer<Plane> plane(static_cast<Plane*>(planes.value()));
    text += flightName<Plane>(plane) + ": " + flightName(plane->getpilot()) + "; ";
  }
  Selection routes(anAirline.getRouteClass());
  while (routes.next()) {
    Pointer<Route> route(static_cast<Route*>(routes.value()));
    text += flightName<Route>(route) + ": " + flightNames(route->getpilots()) + "; ";
  }
  return text;
}

// Fills a new store with declaration 1, then opens it with aDeclaration
// (an upgrade) and reads it back; anOpen(model) opens a model on the store.
template <class Open>
std::string flightsAfterUpgrade(int aDeclaration, Open anOpen) {
  {
    Airline first(1);
    anOpen(first);
    fillFlights(first);
    first.close();
  }
  Airline upgraded(aDeclaration);
  anOpen(upgraded);
  const std::string text = flights(upgraded);
  upgraded.close();
  return text;
}

#endif
