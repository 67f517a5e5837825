// FleetModel.h: the test model of the SQL Server driver, in the form the
// header generator writes (accessors left out where no test needs them).
//
//   Vehicle (abstract)   Make char[255], Built Timestamp, Owner (one)
//     Car : Vehicle      Doors int, Seats unsigned int, Mileage unsigned long,
//                        Offset long, Electric bool, Consumption float,
//                        Price double, Photo Blob, Notes char[0],
//                        Plate char[8000]
//     Truck : Vehicle    Code char[256], Remarks char[8001], Payload double
//   Person               Name char[255], Vehicles (many), Mentor (one),
//                        Pupils (many), Husband (one), Wife (one)
//   Garage               Name char[30], Vehicles (many)
//
//   Ownership  Vehicle.Owner (one, restricted) <-> Person.Vehicles (many)
//   Mentoring  Person.Mentor (one, cascading) <-> Person.Pupils (many):
//              a self-association, one to many
//   Marriage   Person.Husband (one) <-> Person.Wife (one): a
//              self-association, one to one
//   Parking    Garage.Vehicles (many) <-> Vehicle.Garages (many)
//
//   Indices: Vehicle "Make"; Car "Plate,Doors" (unique); Person "Name"
//   (unique).
// The versions are given to the constructor, so a test can declare a newer
// model against a store an older one made.  Unlike generated classes, the
// attributes start at 0, so that objects made with Class::getDummy hold
// defined values.
#ifndef KOV_TESTS_DRIVERS_SQLSERVER_FLEET_MODEL_H
#define KOV_TESTS_DRIVERS_SQLSERVER_FLEET_MODEL_H

#include <db/lib.h>

class Person;
class Garage;

class Vehicle : public Instance
{
public:
  String myMake;
  Timestamp myBuilt;
  OneAssociated<Person> myOwner;
  AssociatedList<Garage> myGarages;

  Vehicle(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Vehicle,aClass);
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Make",myMake,255);
    h->handleTimestamp("Built",myBuilt);
    h->handleOneAssociated("Ownership","Owner",&myOwner,Association::Restricted);
    h->handleManyAssociated("Parking","Garages",&myGarages);
  }
};

class Car : public Vehicle
{
public:
  int myDoors = 0;
  unsigned int mySeats = 0;
  unsigned long myMileage = 0;
  long myOffset = 0;
  bool myElectric = false;
  float myConsumption = 0;
  double myPrice = 0;
  Blob myPhoto;
  String myNotes;
  String myPlate;

  Car(Class* aClass) : Vehicle(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Car,aClass);
  }

  void handle(Handler* h) {
    Vehicle::handle(h);
    h->handleInt("Doors",myDoors);
    h->handleUInt("Seats",mySeats);
    h->handleULong("Mileage",myMileage);
    h->handleLong("Offset",myOffset);
    h->handleBool("Electric",myElectric);
    h->handleFloat("Consumption",myConsumption);
    h->handleDouble("Price",myPrice);
    h->handleBlob("Photo",myPhoto);
    h->handleString("Notes",myNotes,0);
    h->handleString("Plate",myPlate,8000);
  }
};

class Truck : public Vehicle
{
public:
  String myCode;
  String myRemarks;
  double myPayload = 0;

  Truck(Class* aClass) : Vehicle(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Truck,aClass);
  }

  void handle(Handler* h) {
    Vehicle::handle(h);
    h->handleString("Code",myCode,256);
    h->handleString("Remarks",myRemarks,8001);
    h->handleDouble("Payload",myPayload);
  }
};

class Person : public Instance
{
public:
  String myName;
  AssociatedList<Vehicle> myVehicles;
  OneAssociated<Person> myMentor;
  AssociatedList<Person> myPupils;
  OneAssociated<Person> myHusband;
  OneAssociated<Person> myWife;

  Person(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Person,aClass);
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,255);
    h->handleManyAssociated("Ownership","Vehicles",&myVehicles);
    h->handleOneAssociated("Mentoring","Mentor",&myMentor,Association::Cascading);
    h->handleManyAssociated("Mentoring","Pupils",&myPupils);
    h->handleOneAssociated("Marriage","Husband",&myHusband,Association::Cascading);
    h->handleOneAssociated("Marriage","Wife",&myWife,Association::Cascading);
  }
};

class Garage : public Instance
{
public:
  String myName;
  AssociatedList<Vehicle> myVehicles;

  Garage(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Garage,aClass);
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleString("Name",myName,30);
    h->handleManyAssociated("Parking","Vehicles",&myVehicles);
  }
};

struct FleetVersions {
  int model = 1;
  int vehicle = 1;
  int car = 1;
  int truck = 1;
  int person = 1;
  int garage = 1;
};

class Fleet : public Model
{
private:
  FleetVersions myVersions;
public:
  Class* myVehicleClass = nullptr;
  Class* myCarClass = nullptr;
  Class* myTruckClass = nullptr;
  Class* myPersonClass = nullptr;
  Class* myGarageClass = nullptr;

  explicit Fleet(const FleetVersions& aVersions = FleetVersions())
      : Model("Fleet"), myVersions(aVersions) {;}

  void defineModel() {
    setVersion(myVersions.model);
    myVehicleClass = addClass("Vehicle",myVersions.vehicle,Vehicle::getInstance);
    myVehicleClass->setAbstract();
    myCarClass = addClass("Car",myVersions.car,Car::getInstance);
    myTruckClass = addClass("Truck",myVersions.truck,Truck::getInstance);
    myPersonClass = addClass("Person",myVersions.person,Person::getInstance);
    myGarageClass = addClass("Garage",myVersions.garage,Garage::getInstance);
    myCarClass->subclassOf(myVehicleClass);
    myTruckClass->subclassOf(myVehicleClass);
    myVehicleClass->addIndex("Make",false);
    myCarClass->addIndex("Plate,Doors",true);
    myPersonClass->addIndex("Name",true);
  }
};

#endif
