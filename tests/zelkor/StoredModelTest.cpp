// The tool's stored model: what each stored class reports (the storage
// format), the associations they form, the upgrade of an empty store, and
// what the library does with the stored objects (no-op setters, cascading
// removal, a design surviving a reopen).
#include "support/DesignBuilder.h"
#include "support/SchemaStore.h"

#include <zelkor/model/Members.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kovtest::DesignBuilder;
using kovtest::SchemaStore;
using zelkor::elementsOf;

// Writes each report as one line, e.g. "String Name 30" or
// "One Classes Of Cascading".
class ReportRecorder : public Handler {
public:
  // One entry per handler call, in the order the instance reports them.
  std::vector<std::string> lines;

  void handleULong(const String& n, unsigned long&) override { add("ULong", n); }
  void handleLong(const String& n, long&) override { add("Long", n); }
  // Only strings add their maximum length, for example "String Name 30".
  void handleString(const String& n, String&, int aMax) override {
    add("String", n, std::to_string(aMax));
  }
  void handleInt(const String& n, int&) override { add("Int", n); }
  void handleUInt(const String& n, unsigned int&) override { add("UInt", n); }
  void handleBool(const String& n, bool&) override { add("Bool", n); }
  void handleFloat(const String& n, float&) override { add("Float", n); }
  void handleDouble(const String& n, double&) override { add("Double", n); }
  void handleTimestamp(const String& n, Timestamp&) override { add("Timestamp", n); }
  void handleBlob(const String& n, Blob&) override { add("Blob", n); }
  // A one end adds its role and rule, and a many end adds only its role. The values are never
  // read.
  void handleOneAssociated(const String& anAssociation, const String& aRole,
                           OneAssociatedInstance*, Association::ConsistencyRule aRule) override {
    add("One", anAssociation, std::string(aRole) +
                                  (aRule == Association::Cascading ? " Cascading" : " Restricted"));
  }
  void handleManyAssociated(const String& anAssociation, const String& aRole,
                            ManyAssociatedInstances*) override {
    add("Many", anAssociation, static_cast<const char*>(aRole));
  }

private:
  // The space and extra text are appended only when there is extra text, so "Int ModelVersion" has
  // no trailing space.
  void add(const char* aKind, const String& aName, const std::string& aMore = "") {
    lines.push_back(std::string(aKind) + " " + static_cast<const char*>(aName) +
                    (aMore.empty() ? "" : " " + aMore));
  }
};

class StoredModelTest : public ::testing::Test {
protected:
  SchemaStore store;
  ZKSchema& schema = store.schema;
  DesignBuilder design{store.schema};
};

TEST_F(StoredModelTest, EachClassReportsItsFieldsInTheStoredOrder) {
  struct Case {
    const char* className;
    std::vector<std::string> reports;
  };
  // Every class's report starts with the object id and version, before its own fields.
  const std::string id = "ULong KovObjectID", version = "ULong KovVersion";
  const Case cases[] = {
      {"ZKModel",
       {id, version, "String Name 30", "Int ModelVersion", "Bool Closed", "Timestamp ClosingTime",
        "Many Classes Has", "Many Associations Has"}},
      {"ZKClass",
       {id, version, "String Name 30", "Int ModelVersion", "Bool Abstract",
        "One Classes Of Cascading", "One Inheritance From Cascading", "Many Inheritance Of",
        "Bool Closed", "Many Attributes Of", "Many Participation From"}},
      {"ZKAttribute",
       {id, version, "String Name 40", "String DataType 20", "Int DataSize",
        "One Attributes From Cascading"}},
      {"ZKRole",
       {id, version, "String Name 20", "String RoleType 30", "String Plurality 30",
        "String Rule 30", "One Participation Of Cascading", "One Roles Of Cascading"}},
      {"ZKAssociation",
       {id, version, "String Name 40", "One Associations Of Cascading", "Many Roles From"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    // The dummy instance exists only to be asked for its report, and the test deletes it right
    // away.
    Instance* dummy = schema.getClass(c.className)->getDummy();
    ReportRecorder recorder;
    dummy->handle(&recorder);
    delete dummy;
    // Compared as whole vectors, so both the order and the count of the reports must match.
    EXPECT_EQ(recorder.lines, c.reports);
  }
}

TEST_F(StoredModelTest, TheMembersFormSixAssociationsWithACascadingOneEnd) {
  struct Case {
    const char* association;
    const char* manyClass;
    const char* manyRole;
    const char* oneClass;
    const char* oneRole;
  };
  // Inheritance joins ZKClass to itself: the many end Of and the one end From are both ZKClass.
  const Case cases[] = {
      {"Classes", "ZKModel", "Has", "ZKClass", "Of"},
      {"Associations", "ZKModel", "Has", "ZKAssociation", "Of"},
      {"Inheritance", "ZKClass", "Of", "ZKClass", "From"},
      {"Attributes", "ZKClass", "Of", "ZKAttribute", "From"},
      {"Participation", "ZKClass", "From", "ZKRole", "Of"},
      {"Roles", "ZKAssociation", "From", "ZKRole", "Of"},
  };
  EXPECT_EQ(schema.getAssociations().size(), 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.association);
    Association* association = schema.getAssociation(c.association);
    ASSERT_NE(association, nullptr);
    // Every association has a cascading rule, which is why removing a model below also removes its
    // classes, attributes, roles and associations.
    EXPECT_EQ(association->getConsistencyRule(), Association::Cascading);
    EXPECT_EQ(association->getClassFor(c.manyRole), schema.getClass(c.manyClass));
    EXPECT_EQ(association->getClassFor(c.oneRole), schema.getClass(c.oneClass));
    EXPECT_EQ(association->getPluralityFor(c.manyRole), Association::Many);
    EXPECT_EQ(association->getPluralityFor(c.oneRole), Association::One);
  }
}

TEST_F(StoredModelTest, AnEmptyStoreIsUpgradedToVersionOneOfTheModelAndEveryClass) {
  DBDriver* driver = schema.getDriver();
  // A fresh store is brought to model version 1 and class version 1 for each of the five stored
  // classes.
  EXPECT_EQ(driver->getVersion("ZKModel", "MODEL"), 1);
  for (const char* name : {"ZKModel", "ZKClass", "ZKAttribute", "ZKRole", "ZKAssociation"}) {
    EXPECT_EQ(driver->getVersion(name, "CLASS"), 1) << name;
  }
}

TEST_F(StoredModelTest, ANewModelStartsAtVersionZeroMadeNow) {
  Timestamp before;
  schema.startTransaction();
  ZKModel* model = static_cast<ZKModel*>(schema.getClass("ZKModel")->newInstance());
  schema.commit();
  Timestamp after;
  EXPECT_EQ(model->getModelVersion(), 0);
  // A new model's closing time falls between two timestamps taken before and after its creation,
  // so it is set when the model is made.
  EXPECT_LE(before, model->getClosingTime());
  EXPECT_LE(model->getClosingTime(), after);
}

// Counts change and removal events and records the class of each removed instance, so one counter
// can listen to several classes.
class ChangeCounter : public Listener {
public:
  int changed = 0;
  int removed = 0;
  std::vector<std::string> removedClasses;
  void instanceChanged(const InstanceEvent&) override { ++changed; }
  void instanceRemoved(const InstanceEvent& anEvent) override {
    ++removed;
    removedClasses.push_back(static_cast<const char*>(anEvent.getClass()->getName()));
  }
};

TEST_F(StoredModelTest, SettingAFieldToItsValueQueuesNothing) {
  schema.startTransaction();
  ZKModel* model = design.model("Fleet");
  ZKClass* car = design.addClass(model, "Car");
  schema.commit();
  ChangeCounter counter;
  car->addListener(&counter);
  schema.startTransaction();
  // These three setters are given the values Car already has, so none of them queues a change.
  car->setName("Car");
  car->setAbstract(false);
  car->setModelVersion(0);
  schema.commit();
  EXPECT_EQ(counter.changed, 0);
  schema.startTransaction();
  car->setName("Automobile");
  schema.commit();
  EXPECT_EQ(counter.changed, 1);
  // The counter is a local, so it is taken off the listener list before it goes out of scope.
  car->removeListener(&counter);
}

TEST_F(StoredModelTest, RemovingAModelRemovesEverythingItHolds) {
  schema.startTransaction();
  ZKModel* model = design.model("Fleet");
  ZKClass* vehicle = design.addClass(model, "Vehicle", nullptr, true);
  ZKClass* car = design.addClass(model, "Car", vehicle);
  ZKClass* owner = design.addClass(model, "Owner");
  design.attribute(car, "Seats", "int");
  design.associate(model, "Ownership", owner, {"Owner", "One", "Cascading"}, vehicle,
                   {"Vehicles", "Many", "List"});
  schema.commit();

  ChangeCounter counter;
  for (const char* name : {"ZKModel", "ZKClass", "ZKAttribute", "ZKRole", "ZKAssociation"}) {
    schema.getClass(name)->addListener(&counter);
  }
  schema.startTransaction();
  model->remove();
  schema.commit();
  for (const char* name : {"ZKModel", "ZKClass", "ZKAttribute", "ZKRole", "ZKAssociation"}) {
    schema.getClass(name)->removeListener(&counter);
  }

  std::multiset<std::string> removed(counter.removedClasses.begin(),
                                     counter.removedClasses.end());
  // The counts follow the design: 1 model, 3 classes, 1 attribute (Seats), 2 roles for the single
  // association Ownership, and 1 association.
  EXPECT_EQ(removed.count("ZKModel"), 1u);
  EXPECT_EQ(removed.count("ZKClass"), 3u);
  EXPECT_EQ(removed.count("ZKAttribute"), 1u);
  EXPECT_EQ(removed.count("ZKRole"), 2u);
  EXPECT_EQ(removed.count("ZKAssociation"), 1u);

  // After reopening, none of the five classes has a stored instance left.
  store.reopen();
  for (const char* name : {"ZKModel", "ZKClass", "ZKAttribute", "ZKRole", "ZKAssociation"}) {
    Selection all(schema.getClass(name));
    EXPECT_FALSE(all.next()) << name << " left in the store";
  }
}

TEST_F(StoredModelTest, ADesignReadsBackAfterAReopen) {
  schema.startTransaction();
  ZKModel* model = design.model("Fleet");
  ZKClass* vehicle = design.addClass(model, "Vehicle", nullptr, true);
  ZKClass* car = design.addClass(model, "Car", vehicle);
  design.attribute(car, "Plate", "String", 12);
  design.associate(model, "Ownership", car, {"Owner", "One", "Restricted"}, vehicle,
                   {"Cars", "Many", "Vector"});
  schema.commit();

  store.reopen();
  Selection models(schema.getClass("ZKModel"));
  ASSERT_TRUE(models.next());
  Pointer<ZKModel> read(static_cast<ZKModel*>(models.value()));
  EXPECT_EQ(read->getName(), "Fleet");
  std::vector<ZKClass*> classes = elementsOf(read->getClasses());
  ASSERT_EQ(classes.size(), 2u);
  // The order of the classes read back is not assumed, so Vehicle and Car are picked by name.
  ZKClass* readVehicle = classes[0]->getName() == "Vehicle" ? classes[0] : classes[1];
  ZKClass* readCar = classes[0] == readVehicle ? classes[1] : classes[0];
  EXPECT_TRUE(readVehicle->getAbstract());
  EXPECT_EQ(readCar->getSuperClass(), readVehicle);
  std::vector<ZKAttribute*> attributes = elementsOf(readCar->getAttributes());
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes[0]->getName(), "Plate");
  EXPECT_EQ(attributes[0]->getDataType(), "String");
  EXPECT_EQ(attributes[0]->getDataSize(), 12);
  std::vector<ZKRole*> roles = elementsOf(readCar->getRoles());
  ASSERT_EQ(roles.size(), 1u);
  EXPECT_EQ(roles[0]->getName(), "Owner");
  EXPECT_EQ(roles[0]->getPlurality(), "One");
  EXPECT_EQ(roles[0]->getRule(), "Restricted");
  ZKAssociation* association = roles[0]->getAssociation();
  ASSERT_NE(association, nullptr);
  EXPECT_EQ(association->getName(), "Ownership");
  EXPECT_EQ(association->getModel(), read);
  std::vector<ZKRole*> ends = elementsOf(association->getRoles());
  ASSERT_EQ(ends.size(), 2u);
  // The association's ends come back in the order they were given: Car's one end first, then
  // Vehicle's many end with its Vector holder.
  EXPECT_EQ(ends[0], roles[0]);
  EXPECT_EQ(ends[1]->getOwner(), readVehicle);
  EXPECT_EQ(ends[1]->getRoleType(), "Vector");
}

}  // namespace
