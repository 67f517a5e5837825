// Saving and deleting design items: what each edit writes, what it
// removes with it, and which classes it marks as changed since the last
// generation (and so raises at the next one); and that no edit, undo or
// redo leaves a class counted as unchanged in another layout than the one
// generated under its version.
#include "support/DesignBuilder.h"
#include "support/SchemaStore.h"

#include <zelkor/editing/DesignEdits.h>
#include <zelkor/generator/DesignCheck.h>
#include <zelkor/generator/HeaderGenerator.h>
#include <zelkor/generator/HeaderText.h>
#include <zelkor/model/DesignLabels.h>
#include <zelkor/model/InTransaction.h>
#include <zelkor/model/Members.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zelkor;
using kovtest::DesignBuilder;
using kovtest::SchemaStore;
using Names = std::vector<std::string>;

// Fleet, generated once (every class at version 1, nothing changed):
//   Vehicle (abstract: Plate, Price) <- Car, Truck; Owner (Name); Garage
//   Ownership: Owner "Owner" One/Cascading  -- Vehicle "Vehicles" Many/List
//   Service:   Garage "Garage" One/Restricted -- Car "Serviced" Many/Vector
//   Membership: Owner "Customers" Many/List -- Garage "Garages" Many/Vector
class DesignEditsTest : public ::testing::Test {
protected:
  void SetUp() override {
    DesignBuilder design(schema);
    inTransaction(schema, [&] {
      fleet = design.model("Fleet");
      vehicle = design.addClass(fleet, "Vehicle", nullptr, true);
      car = design.addClass(fleet, "Car", vehicle);
      truck = design.addClass(fleet, "Truck", vehicle);
      owner = design.addClass(fleet, "Owner");
      garage = design.addClass(fleet, "Garage");
      plate = design.attribute(vehicle, "Plate", "String", 12);
      design.attribute(vehicle, "Price", "double");
      name = design.attribute(owner, "Name", "String", 40);
      design.associate(fleet, "Ownership", owner, {"Owner", "One", "Cascading"}, vehicle,
                       {"Vehicles", "Many", "List"});
      design.associate(fleet, "Service", garage, {"Garage", "One", "Restricted"}, car,
                       {"Serviced", "Many", "Vector"});
      design.associate(fleet, "Membership", owner, {"Customers", "Many", "List"}, garage,
                       {"Garages", "Many", "Vector"});
    });
    generate();
  }

  void TearDown() override {
    fleet = nullptr;
    vehicle = car = truck = owner = garage = nullptr;
    plate = name = nullptr;
  }

  // The sorted names of the items in aList that aWanted accepts.
  template <class T>
  static Names namesOf(const std::vector<T*>& aList,
                       const std::function<bool(T*)>& aWanted = [](T*) { return true; }) {
    Names names;
    for (T* item : aList) {
      if (aWanted(item)) names.push_back(static_cast<const char*>(item->getName()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The model's classes marked as changed.
  Names changedClasses() {
    return namesOf<ZKClass>(elementsOf(fleet->getClasses()),
                            [](ZKClass* aClass) { return !aClass->getClosed(); });
  }
  Names classNames() { return namesOf<ZKClass>(elementsOf(fleet->getClasses())); }
  Names associationNames() {
    return namesOf<ZKAssociation>(elementsOf(fleet->getAssociations()));
  }

  ZKRole* roleOf(ZKClass* aClass, const char* anAssociation) {
    for (ZKRole* role : elementsOf(aClass->getRoles())) {
      if (role->getAssociation()->getName() == anAssociation) return role;
    }
    return nullptr;
  }

  // A class's record layout as the stores see it: what its handle() and
  // those of its superclasses report, in order.
  static std::string layoutOf(ZKClass* aClass) {
    std::string layout;
    for (ZKClass* klass = aClass; klass != nullptr; klass = klass->getSuperClass()) {
      std::string header = classHeader(klass), own;
      for (size_t at = header.find("    h->handle"); at != std::string::npos;
           at = header.find("    h->handle", at + 1)) {
        own += header.substr(at, header.find('\n', at) - at + 1);
      }
      layout = own + layout;
    }
    return layout;
  }

  // Generates, and notes the layout of every class under its version.  A
  // version generated before keeps the layout it was first generated in:
  // that is what stores built on it keep.
  void generate() {
    closeDesign(schema, fleet, Timestamp());
    for (ZKClass* klass : elementsOf(fleet->getClasses())) {
      generated.emplace(std::make_pair(klass->getObjectID(), klass->getModelVersion()),
                        layoutOf(klass));
    }
  }

  // The classes that break the rule: counted as unchanged since the last
  // generation (so the next one keeps their version), yet in another
  // layout than the one generated under that version.
  Names unsoundClasses() {
    return namesOf<ZKClass>(elementsOf(fleet->getClasses()), [this](ZKClass* aClass) {
      if (!aClass->getClosed()) return false;
      auto found = generated.find({aClass->getObjectID(), aClass->getModelVersion()});
      return found == generated.end() || found->second != layoutOf(aClass);
    });
  }

  int versionOf(const char* aClass) {
    for (ZKClass* klass : elementsOf(fleet->getClasses())) {
      if (klass->getName() == aClass) return klass->getModelVersion();
    }
    return -1;
  }

  SchemaStore store;
  ZKSchema& schema = store.schema;
  Pointer<ZKModel> fleet;
  Pointer<ZKClass> vehicle, car, truck, owner, garage;
  Pointer<ZKAttribute> plate, name;
  std::map<std::pair<unsigned long, int>, std::string> generated;
};

TEST_F(DesignEditsTest, EachEditMarksTheClassesWhoseRecordsItChanges) {
  struct Case {
    const char* edit;
    std::function<void()> run;
    Names changed;
  };
  const EndValues one{"Owner", "One", "Cascading"};
  const Case cases[] = {
      {"an attribute of a superclass", [&] { saveAttribute(schema, vehicle, nullptr, {"Colour", "String", 20}); },
       {"Car", "Truck", "Vehicle"}},
      {"an attribute of a leaf class", [&] { saveAttribute(schema, car, nullptr, {"Seats", "int", 0}); },
       {"Car"}},
      {"a renamed attribute", [&] { saveAttribute(schema, owner, name, {"FullName", "String", 40}); },
       {"Owner"}},
      {"a deleted attribute", [&] { deleteAttribute(schema, fleet, vehicle, plate); },
       {"Car", "Truck", "Vehicle"}},
      {"a new superclass", [&] { saveClass(schema, fleet, truck, {"Truck", nullptr, false}); },
       {"Truck"}},
      {"a class saved unchanged", [&] { saveClass(schema, fleet, garage, {"Garage", nullptr, false}); },
       {"Garage"}},
      {"a new association",
       [&] {
         saveAssociation(schema, fleet, owner, nullptr,
                         {"Repair", {"Client", "Many", "List"}, {"Workshop", "One", "Restricted"}, garage});
       },
       {"Garage", "Owner"}},
      {"an association end's holder changed: the class holding it",
       [&] {
         saveAssociation(schema, fleet, owner, roleOf(owner, "Ownership"),
                         {"Ownership", one, {"Vehicles", "Many", "Vector"}, nullptr});
       },
       {"Owner"}},
      {"an association end renamed: the class holding it, and those below",
       [&] {
         saveAssociation(schema, fleet, owner, roleOf(owner, "Ownership"),
                         {"Ownership", {"Keeper", "One", "Cascading"}, {"Vehicles", "Many", "List"}, nullptr});
       },
       {"Car", "Truck", "Vehicle"}},
      {"an association renamed: both classes",
       [&] {
         saveAssociation(schema, fleet, owner, roleOf(owner, "Ownership"),
                         {"Owning", one, {"Vehicles", "Many", "List"}, nullptr});
       },
       {"Car", "Owner", "Truck", "Vehicle"}},
      {"an association saved unchanged",
       [&] {
         saveAssociation(schema, fleet, owner, roleOf(owner, "Ownership"),
                         {"Ownership", one, {"Vehicles", "Many", "List"}, nullptr});
       },
       {}},
      {"a deleted association", [&] { deleteAssociation(schema, fleet, garage, roleOf(garage, "Service")); },
       {"Car", "Garage"}},
      {"a deleted class: its partners", [&] { deleteClass(schema, fleet, garage); }, {"Car", "Owner"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    c.run();
    EXPECT_EQ(changedClasses(), c.changed);
    EXPECT_FALSE(fleet->getClosed()) << "every edit marks the model";
    EXPECT_EQ(unsoundClasses(), Names());
    // Undo brings back every stored value, the marks among them, and every
    // item the edit removed or added; the layouts follow creation order,
    // not the order in which undo links items again.  So the marks that
    // come back are right: each class is back in its generated layout.
    schema.undo();
    EXPECT_TRUE(changedClasses().empty()) << "undo takes the marks back, with the layouts";
    EXPECT_EQ(unsoundClasses(), Names());
    EXPECT_TRUE(fleet->getClosed());
    schema.redo();
    EXPECT_EQ(changedClasses(), c.changed) << "redo brings the marks back with the edit";
    EXPECT_EQ(unsoundClasses(), Names());
    schema.undo();
    EXPECT_EQ(unsoundClasses(), Names());
  }
}

// Several edits taken back and brought back one by one, then two taken
// back again and a generation: after every step, each class counted as
// unchanged is in the layout generated under its version.
TEST_F(DesignEditsTest, NoUndoOrRedoLeavesAnUnchangedClassInAnotherLayout) {
  deleteAttribute(schema, fleet, vehicle, plate);
  deleteAssociation(schema, fleet, garage, roleOf(garage, "Service"));
  saveAttribute(schema, car, nullptr, {"Seats", "int", 0});
  deleteClass(schema, fleet, owner);
  const int edits = 4;
  for (int step = 0; step < edits; ++step) {
    schema.undo();
    EXPECT_EQ(unsoundClasses(), Names()) << "after undo " << step + 1;
  }
  EXPECT_TRUE(changedClasses().empty());
  for (int step = 0; step < edits; ++step) {
    schema.redo();
    EXPECT_EQ(unsoundClasses(), Names()) << "after redo " << step + 1;
  }
  for (int step = 0; step < 2; ++step) schema.undo();
  generate();
  EXPECT_EQ(unsoundClasses(), Names()) << "the generation raised every class that changed";
  EXPECT_EQ(versionOf("Car"), 2);
  EXPECT_EQ(versionOf("Owner"), 1);
}

// A generation hands out versions that applications are built on.  Taking
// it back (or a change before it) would bring back lower versions and
// "unchanged" marks, and a later generation would write another layout
// under a version already generated: Undo stops at the last generation.
TEST_F(DesignEditsTest, UndoDoesNotReachBackPastAGeneration) {
  saveAttribute(schema, vehicle, nullptr, {"Colour", "String", 20});
  generate();
  EXPECT_EQ(versionOf("Vehicle"), 2);
  EXPECT_FALSE(schema.isUndoable());
  EXPECT_THROW(schema.undo(), Exception) << "nothing to undo";
  EXPECT_EQ(versionOf("Vehicle"), 2);
  EXPECT_TRUE(vehicle->getClosed());

  saveAttribute(schema, vehicle, nullptr, {"Weight", "float", 0});
  schema.undo();
  EXPECT_TRUE(vehicle->getClosed()) << "an edit after the generation is undone as before";
  EXPECT_FALSE(schema.isUndoable());
  saveAttribute(schema, vehicle, nullptr, {"Axles", "int", 0});
  generate();
  EXPECT_EQ(versionOf("Vehicle"), 3);
  EXPECT_EQ(unsoundClasses(), Names());
}

TEST_F(DesignEditsTest, TheNextGenerationRaisesExactlyTheMarkedClasses) {
  saveAttribute(schema, vehicle, nullptr, {"Colour", "String", 20});
  closeDesign(schema, fleet, Timestamp());
  EXPECT_EQ(fleet->getModelVersion(), 2);
  const std::pair<const char*, int> versions[] = {
      {"Vehicle", 2}, {"Car", 2}, {"Truck", 2}, {"Owner", 1}, {"Garage", 1}};
  for (auto [klass, version] : versions) EXPECT_EQ(versionOf(klass), version) << klass;
}

// A class with several associations loses them all: the roles it takes
// part in are collected before any removal changes that member.
TEST_F(DesignEditsTest, DeletingAClassRemovesEveryAssociationOfItAndOfItsSubclasses) {
  deleteClass(schema, fleet, owner);
  EXPECT_EQ(classNames(), (Names{"Car", "Garage", "Truck", "Vehicle"}));
  EXPECT_EQ(associationNames(), (Names{"Service"}));

  deleteClass(schema, fleet, vehicle);
  EXPECT_EQ(classNames(), (Names{"Garage"})) << "subclasses go with their superclass";
  EXPECT_TRUE(associationNames().empty()) << "a subclass's association goes too";
  EXPECT_TRUE(elementsOf(garage->getRoles()).empty());
  EXPECT_TRUE(checkDesign(fleet).empty()) << "no association is left with one end";
}

TEST_F(DesignEditsTest, ANewAssociationStoresBothEndsWithTheirRuleOrHolder) {
  ZKRole* first = saveAssociation(
      schema, fleet, owner, nullptr,
      {"Repair", {"Client", "One", "Cascading"}, {"Jobs", "Many", "Vector"}, garage});
  ZKRole* second = partnerRole(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->getOwner(), owner.operator ZKClass*());
  EXPECT_EQ(second->getOwner(), garage.operator ZKClass*());
  EXPECT_EQ(first->getAssociation()->getModel(), fleet.operator ZKModel*());
  struct Stored {
    ZKRole* role;
    const char *name, *plurality, *rule, *type;
  };
  for (const Stored& s : {Stored{first, "Client", "One", "Cascading", "List"},
                          Stored{second, "Jobs", "Many", "Restricted", "Vector"}}) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.role->getName(), s.name);
    EXPECT_EQ(s.role->getPlurality(), s.plurality);
    EXPECT_EQ(s.role->getRule(), s.rule);
    EXPECT_EQ(s.role->getRoleType(), s.type);
  }
}

TEST_F(DesignEditsTest, AnExistingAssociationKeepsItsPartnerClass) {
  ZKRole* role = roleOf(owner, "Ownership");
  saveAssociation(schema, fleet, owner, role,
                  {"Owning", {"Holder", "One", "Restricted"}, {"Cars", "Many", "List"}, garage});
  ZKRole* partner = partnerRole(role);
  EXPECT_EQ(partner->getOwner(), vehicle.operator ZKClass*());
  EXPECT_EQ(role->getAssociation()->getName(), "Owning");
  EXPECT_EQ(partner->getName(), "Cars");
}

TEST(SizeValueTest, ReadsASignedDecimalAndGivesMinusOneForAnythingElse) {
  const std::pair<const char*, int> cases[] = {
      {"", 0}, {"30", 30}, {"+7", 7}, {"-5", -5}, {"007", 7}, {"12a", -1}, {" 1", -1},
      {"+", 0}, {"1.5", -1}, {"99999999999999999999", -1}, {"2147483647", 2147483647}};
  for (auto [text, value] : cases) EXPECT_EQ(sizeValue(text), value) << '"' << text << '"';
}

}  // namespace
