// kov_fleet_design: designs the "Fleet" model through the tool's stored
// classes and generates its headers twice, as a user of the tool would:
//
//   <work>/v1/   the first generation of the design
//   <work>/v2/   after three deletions taken back with Undo (an attribute
//                in the middle of Owner, Owner's association with itself,
//                the class Garage with its associations), two edits as the
//                attribute dialog saves them (Colour on Car, Mileage on
//                the superclass Vehicle) and a second generation: the
//                model, Vehicle and both its subclasses at version 2 (a
//                subclass's records hold its superclass's fields), Owner
//                and Garage still at 1, in the layout they had at 1
//
// The design covers an abstract root with two subclasses, a cascading and
// a restricted one-to-many association, a many-to-many with a list at one
// end and a vector at the other, every attribute type, and an association
// of a class with itself.  The build compiles the application in FleetApp
// against each generation.  Exits 1 with a message on any failure.
#include <tests/zelkor/support/DesignBuilder.h>
#include <zelkor/editing/DesignEdits.h>
#include <zelkor/generator/HeaderGenerator.h>
#include <zelkor/model/Members.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using kovtest::DesignBuilder;

int fail(const std::string& aWhat) {
  std::fprintf(stderr, "kov_fleet_design: %s\n", aWhat.c_str());
  return 1;
}

struct Fleet {
  Pointer<ZKModel> model;
  Pointer<ZKClass> vehicle;
  Pointer<ZKClass> car;
  Pointer<ZKClass> owner;
  Pointer<ZKClass> garage;
  Pointer<ZKAttribute> born;
  Pointer<ZKRole> referrer;

  void release() {
    model = nullptr;
    vehicle = car = owner = garage = nullptr;
    born = nullptr;
    referrer = nullptr;
  }
};

Fleet design(ZKSchema& aSchema) {
  DesignBuilder design(aSchema);
  aSchema.startTransaction();
  ZKModel* fleet = design.model("Fleet");
  ZKClass* vehicle = design.addClass(fleet, "Vehicle", nullptr, true);
  ZKClass* car = design.addClass(fleet, "Car", vehicle);
  ZKClass* truck = design.addClass(fleet, "Truck", vehicle);
  ZKClass* owner = design.addClass(fleet, "Owner");
  ZKClass* garage = design.addClass(fleet, "Garage");
  design.attribute(vehicle, "Plate", "String", 12);
  design.attribute(vehicle, "Built", "Timestamp");
  design.attribute(vehicle, "Price", "double");
  design.attribute(car, "Seats", "int");
  design.attribute(car, "Electric", "bool");
  design.attribute(truck, "Load", "float");
  design.attribute(truck, "Axles", "unsigned int");
  design.attribute(owner, "Name", "String", 40);
  ZKAttribute* born = design.attribute(owner, "Born", "long");
  design.attribute(owner, "Customer", "unsigned long");
  design.attribute(owner, "Photo", "Blob");
  design.attribute(owner, "Note", "String", 0);
  design.attribute(garage, "Name", "String", 30);
  design.associate(fleet, "Ownership", owner, {"Owner", "One", "Cascading"}, vehicle,
                   {"Vehicles", "Many", "List"});
  design.associate(fleet, "Service", garage, {"Garage", "One", "Restricted"}, vehicle,
                   {"Serviced", "Many", "Vector"});
  design.associate(fleet, "Membership", owner, {"Customers", "Many", "List"}, garage,
                   {"Garages", "Many", "Vector"});
  ZKAssociation* referral = design.associate(fleet, "Referral", owner,
                                             {"Referrer", "One", "Restricted"}, owner,
                                             {"Referred", "Many", "List"});
  aSchema.commit();
  ZKRole* referrer = nullptr;
  for (ZKRole* role : zelkor::elementsOf(referral->getRoles())) {
    if (role->getName() == "Referrer") referrer = role;
  }
  return Fleet{fleet, vehicle, car, owner, garage, born, referrer};
}

// Deletions after the first generation, each taken back with Undo: the
// items come back, and the classes they belong to must come out of the
// next generation in the layout their stores keep.
void deleteAndUndo(ZKSchema& aSchema, const Fleet& aFleet) {
  zelkor::deleteAttribute(aSchema, aFleet.model, aFleet.owner, aFleet.born);
  zelkor::deleteAssociation(aSchema, aFleet.model, aFleet.owner, aFleet.referrer);
  zelkor::deleteClass(aSchema, aFleet.model, aFleet.garage);
  for (int undo = 0; undo < 3; ++undo) aSchema.undo();
}

// The edits after the first generation, saved as the attribute dialog
// saves them.
void editAfterFirstGeneration(ZKSchema& aSchema, const Fleet& aFleet) {
  zelkor::saveAttribute(aSchema, aFleet.car, nullptr, {"Colour", "String", 20});
  zelkor::saveAttribute(aSchema, aFleet.vehicle, nullptr, {"Mileage", "long", 0});
}

// The versions the second generation must give, exactly.
std::string wrongVersions(const Fleet& aFleet) {
  const std::pair<const char*, int> expected[] = {
      {"Vehicle", 2}, {"Car", 2}, {"Truck", 2}, {"Owner", 1}, {"Garage", 1}};
  std::string wrong;
  if (aFleet.model->getModelVersion() != 2) wrong += " Fleet";
  for (ZKClass* klass : zelkor::elementsOf(aFleet.model->getClasses())) {
    for (auto [name, version] : expected) {
      if (klass->getName() == name && klass->getModelVersion() != version) {
        wrong += " " + std::string(name) + "=" + std::to_string(klass->getModelVersion());
      }
    }
  }
  return wrong;
}

std::string generate(ZKSchema& aSchema, const Fleet& aFleet, const std::string& aDirectory) {
  std::filesystem::create_directories(aDirectory);
  zelkor::GenerationResult result =
      zelkor::generateHeaders(aSchema, aFleet.model, aDirectory + "/Fleet.h");
  return result.succeeded() ? std::string() : std::string(result.message());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: kov_fleet_design <work directory>");
  std::string work = argv[1];
  std::string store = work + "/design-store";
  std::filesystem::remove_all(store);
  std::filesystem::create_directories(store);
  try {
    ZKSchema schema;
    schema.open("kovflsm13", "designer", "design-pw", (store + "/database.kov").c_str(), "");
    Fleet fleet = design(schema);
    std::string failure = generate(schema, fleet, work + "/v1");
    if (failure.empty()) {
      deleteAndUndo(schema, fleet);
      editAfterFirstGeneration(schema, fleet);
      failure = generate(schema, fleet, work + "/v2");
    }
    std::string versions = wrongVersions(fleet);
    fleet.release();
    schema.close();
    if (!failure.empty()) return fail("generation failed: " + failure);
    if (!versions.empty()) return fail("the second generation gave wrong versions:" + versions);
  } catch (const Exception& anError) {
    return fail(anError.asString());
  }
  return 0;
}
