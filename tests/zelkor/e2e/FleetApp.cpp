// kov_fleet_app_v1 / kov_fleet_app_v2: an application built on the headers
// zelkor generated for the "Fleet" design (see FleetDesign.cpp), first
// generation and second.
//
//   kov_fleet_app_v1 <store directory>   stores owners, garages, cars and
//       trucks in a fresh flat-file store, reads them back after a reopen,
//       selects, and tries the association rules
//   kov_fleet_app_v2 <store directory>   opens the store the first program
//       left, which the library upgrades to the second generation (new
//       attributes on Car and on its superclass Vehicle), reads the classes
//       that kept their version (their items were deleted and brought back
//       with Undo in between), and stores the new attributes
//
// Each prints what it checks and exits 1 when anything differs.
#include "AppChecks.h"
#include "Fleet.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using e2e::check;
using e2e::failures;
using e2e::first;
using e2e::make;

// Both programs open the same store with these credentials, so the second generation's program
// must use the same pair as the first.
const char* kUser = "fleet";
const char* kPassword = "fleet-pw";

// A template, so one check serves whichever collection type each association end returns; T is
// deduced from a raw pointer, which is why callers pass Pointer values through operator Owner*().
template <class T, class Holder>
bool holds(const Holder& aHolder, T* anInstance) {
  return aHolder.contains(anInstance);
}

const unsigned char kPhoto[] = {0x89, 'P', 'N', 'G', 0, 255, 7};

#ifndef FLEET_V2

// Everything is made in one transaction and written by the single commit at its end; readBack
// later finds Ann and Bob by Name, and the car and truck through their owners.
void store(Fleet& aFleet) {
  aFleet.startTransaction();
  Owner* ann = make<Owner>(aFleet.getOwnerClass());
  ann->setName("Ann");
  ann->setBorn(-1234567L);
  // 4000000000 is above 2147483647, the largest signed 32-bit value, so reading it back shows the
  // unsigned range is kept.
  ann->setCustomer(4000000000UL);
  ann->setPhoto(Blob(kPhoto, sizeof kPhoto));
  ann->setNote("prefers the north garage");
  Owner* bob = make<Owner>(aFleet.getOwnerClass());
  bob->setName("Bob");
  bob->setReferrer(ann);
  Garage* north = make<Garage>(aFleet.getGarageClass());
  north->setName("North");
  Car* car = make<Car>(aFleet.getCarClass());
  car->setPlate("K-AB 1");
  car->setBuilt(Timestamp(2020, 1, 2, 3, 4, 5));
  car->setPrice(19999.5);
  car->setSeats(5);
  car->setElectric(true);
  car->setOwner(ann);
  car->setGarage(north);
  Truck* truck = make<Truck>(aFleet.getTruckClass());
  truck->setPlate("K-TR 9");
  truck->setPrice(80000.0);
  truck->setLoad(7.5f);
  truck->setAxles(3u);
  truck->setOwner(bob);
  // Only Ann's end of the many-to-many is added here; readBack expects North's Customers end to
  // list her as well.
  ann->addGarages(north);
  aFleet.commit();
}

// Runs after a close and reopen, so the values come from the store rather than from the objects
// made by store().
void readBack(Fleet& aFleet) {
  Pointer<Owner> ann = first<Owner>(aFleet.getOwnerClass(), "Name", "Ann");
  check(ann != nullptr, "Ann reads back");
  // Every later check dereferences ann, so a missing Ann stops here after one recorded failure.
  if (ann == nullptr) return;
  check(ann->getBorn() == -1234567L, "a long reads back");
  check(ann->getCustomer() == 4000000000UL, "an unsigned long reads back");
  check(ann->getPhoto() == Blob(kPhoto, sizeof kPhoto), "a blob reads back");
  check(ann->getNote() == "prefers the north garage", "an unlimited String reads back");
  check(ann->getVehicles().size() == 1, "Ann owns one vehicle");
  Car* car = static_cast<Car*>(ann->getVehicles().at(0));
  // Compares the stored class objects, which tells a Car from a Truck that shares the same base.
  check(car->getClass() == aFleet.getCarClass(), "her vehicle is a car");
  check(car->getPlate() == "K-AB 1" && car->getSeats() == 5 && car->getElectric() &&
            car->getPrice() == 19999.5 && car->getBuilt() == Timestamp(2020, 1, 2, 3, 4, 5),
        "the car's attributes, its superclass's included, read back");
  Garage* north = car->getGarage();
  check(north != nullptr && north->getName() == "North", "a one end reads back");
  check(holds(ann->getGarages(), north) && holds(north->getCustomers(), ann.operator Owner*()),
        "both ends of a many-to-many read back");
  Owner* bob = first<Owner>(aFleet.getOwnerClass(), "Name", "Bob");
  // Bob's referrer points back into Owner itself, so both ends of the self-association are checked
  // on the same class.
  check(bob != nullptr && bob->getReferrer() == ann, "an association with itself reads back");
  check(holds(ann->getReferred(), bob), "its other end too");
  // truck stays null when Bob is missing or does not own exactly one vehicle, so the next check
  // fails instead of dereferencing.
  Truck* truck = bob != nullptr && bob->getVehicles().size() == 1
                     ? static_cast<Truck*>(bob->getVehicles().at(0))
                     : nullptr;
  check(truck != nullptr && truck->getLoad() == 7.5f && truck->getAxles() == 3u,
        "a float and an unsigned int read back");
}

// Must run before applyRules, which removes the truck; the expected string puts K-AB 1 before K-TR
// 9, as an ascending sort on Plate would, since A precedes T.
void select(Fleet& aFleet) {
  Selection vehicles(aFleet.getVehicleClass());
  vehicles.orderBy(vehicles["Plate"], true);
  std::string plates;
  while (vehicles.next()) plates += std::string(static_cast<Vehicle*>(vehicles.value())->getPlate()) + ";";
  check(plates == "K-AB 1;K-TR 9;", "a selection over the abstract root covers both subclasses");
  Selection cheap(aFleet.getVehicleClass());
  // The car at 19999.5 passes and the truck at 80000.0 does not, so exactly one vehicle is found.
  cheap.where(cheap["Price"] < 50000.0);
  int found = 0;
  while (cheap.next()) ++found;
  check(found == 1, "a condition selects");
}

// North services Ann's car through a restricted end, so its removal is expected to fail at commit
// with the code COMFAIL; any other exception leaves refused false.
void applyRules(Fleet& aFleet) {
  Pointer<Garage> north = first<Garage>(aFleet.getGarageClass(), "Name", "North");
  bool refused = false;
  try {
    aFleet.startTransaction();
    north->remove();
    aFleet.commit();
  } catch (const Exception& anError) {
    refused = std::strcmp(anError.getCode(), "COMFAIL") == 0;
  }
  check(refused, "a restricted end keeps a serviced garage from being removed");
  check(first<Garage>(aFleet.getGarageClass(), "Name", "North") != nullptr,
        "the garage is still there");

  Owner* bob = first<Owner>(aFleet.getOwnerClass(), "Name", "Bob");
  aFleet.startTransaction();
  // Bob owns the truck through the cascading end, so removing him is expected to take the truck
  // with him, leaving no Truck to select.
  bob->remove();
  aFleet.commit();
  Selection trucks(aFleet.getTruckClass());
  check(!trucks.next(), "removing an owner removes the vehicles it owns (cascading)");
}

// A truck for the second program: its class's records change layout with
// the second generation.
void keepATruck(Fleet& aFleet) {
  Owner* ann = first<Owner>(aFleet.getOwnerClass(), "Name", "Ann");
  aFleet.startTransaction();
  Truck* truck = make<Truck>(aFleet.getTruckClass());
  truck->setPlate("K-TR 7");
  truck->setLoad(3.5f);
  truck->setAxles(2u);
  truck->setOwner(ann);
  aFleet.commit();
}

int run(const std::string& aDirectory) {
  std::filesystem::create_directories(aDirectory);
  std::string database = aDirectory + "/database.kov";
  Fleet fleet;
  fleet.open("kovflsm13", kUser, kPassword, database.c_str(), "");
  store(fleet);
  // The close and reopen between store and readBack make the checks read what the store kept.
  fleet.close();
  fleet.open("kovflsm13", kUser, kPassword, database.c_str(), "");
  readBack(fleet);
  select(fleet);
  applyRules(fleet);
  keepATruck(fleet);
  fleet.close();
  // The outcome is reported through the failures count in main, not through this return value.
  return 0;
}

#else

// Opens the store the first program left in aDirectory; nothing is created here.
int run(const std::string& aDirectory) {
  std::string database = aDirectory + "/database.kov";
  Fleet fleet;
  fleet.open("kovflsm13", kUser, kPassword, database.c_str(), "");
  DBDriver* driver = fleet.getDriver();
  check(driver->getVersion("Fleet", "MODEL") == 2, "the store is upgraded to the model's version 2");
  check(driver->getVersion("Car", "CLASS") == 2 && driver->getVersion("Truck", "CLASS") == 2 &&
            driver->getVersion("Owner", "CLASS") == 1 && driver->getVersion("Garage", "CLASS") == 1,
        "the changed classes, and the subclasses of a changed class, alone are at version 2");
  Pointer<Car> car = first<Car>(fleet.getCarClass(), "Plate", "K-AB 1");
  check(car != nullptr, "the car stored before the upgrade reads back");
  // Every later step dereferences car, so it stops here.
  if (car == nullptr) return 1;
  check(car->getSeats() == 5 && car->getElectric() && car->getPrice() == 19999.5,
        "its values survive the upgrade");
  // Records written before the upgrade carry no value for the new attributes, so they read as an
  // empty string and zero.
  check(car->getColour() == "" && car->getMileage() == 0, "the new attributes start empty");
  Truck* truck = first<Truck>(fleet.getTruckClass(), "Plate", "K-TR 7");
  check(truck != nullptr && truck->getLoad() == 3.5f && truck->getAxles() == 2u &&
            truck->getMileage() == 0,
        "a subclass of the changed class reads back in its new layout");
  Owner* owner = car->getOwner();
  check(owner != nullptr && owner->getName() == "Ann", "its links survive the upgrade");
  check(owner != nullptr && owner->getBorn() == -1234567L && owner->getCustomer() == 4000000000UL &&
            owner->getPhoto() == Blob(kPhoto, sizeof kPhoto) &&
            owner->getNote() == "prefers the north garage",
        "a class that kept its version reads back in the layout its store keeps");
  Garage* north = car->getGarage();
  check(north != nullptr && north->getName() == "North" && owner != nullptr &&
            holds(north->getCustomers(), owner) && holds(owner->getGarages(), north),
        "a class deleted and brought back reads back, with its associations");
  fleet.startTransaction();
  car->setColour("red");
  // truck may be null after a failed check above, hence the guard.
  if (truck != nullptr) truck->setMileage(120000L);
  fleet.commit();
  fleet.close();

  // Reopening makes the next checks read the new attribute values from the store.
  fleet.open("kovflsm13", kUser, kPassword, database.c_str(), "");
  car = first<Car>(fleet.getCarClass(), "Plate", "K-AB 1");
  check(car != nullptr && car->getColour() == "red", "the new attribute is stored");
  Truck* reread = first<Truck>(fleet.getTruckClass(), "Plate", "K-TR 7");
  check(reread != nullptr && reread->getMileage() == 120000L,
        "the superclass's new attribute is stored for the subclass");
  // Lets the Pointer release its object before the store closes.
  car = nullptr;
  fleet.close();
  return 0;
}

#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <store directory>\n", argv[0]);
    return 2;
  }
  try {
    // The value run returns is not used; the failures counter gathered by the checks decides the
    // exit code.
    run(argv[1]);
  } catch (const Exception& anError) {
    std::printf("FAILED: %s\n", anError.asString());
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
