// The names and choices the design dialogs refuse: each refusal's words,
// the field it sends the user to, and the names that pass.
#include "support/DesignBuilder.h"
#include "support/SchemaStore.h"
#include "support/StoreSpaces.h"

#include <zelkor/editing/DesignRules.h>
#include <zelkor/model/InTransaction.h>
#include <zelkor/model/Members.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zelkor;
using kovtest::DesignBuilder;
using kovtest::SchemaStore;
using kovtest::kAccessNames;
using kovtest::kObjectNames;

// What a check answered: its message ("" when it passed) and field.
struct Answer {
  std::string message;
  Field field = Field::Name;
};

// Copies the refusal's message into a std::string, so the EXPECT_EQ checks below compare text;
// comparing two const char* values with EXPECT_EQ would compare their addresses.
Answer answer(const Refusal& aRefusal) {
  return {static_cast<const char*>(aRefusal.message), aRefusal.field};
}

// Fleet: Vehicle (Plate) <- Car <- SportsCar; Owner (Name);
// Ownership: Owner "Owner" One -- Vehicle "Vehicles" Many;
// Boat (Plate); Raft <- Dinghy (Plate); setup.
// Beside it the model Other.
class DesignRulesTest : public ::testing::Test {
protected:
  // Builds the Fleet design in a single inTransaction call, and every check in the tests runs
  // after it has returned. Each subclass is added after the class passed as its superclass. Dinghy
  // is not kept in a member: the cases reach it only through the superclass Raft and through the
  // text of the expected messages.
  void SetUp() override {
    DesignBuilder design(schema);
    inTransaction(schema, [&] {
      fleet = design.model("Fleet");
      vehicle = design.addClass(fleet, "Vehicle");
      // Vehicle <- Car <- SportsCar is the three-level chain that the cycle cases need: a class
      // may inherit neither from a direct subclass nor from a deeper one.
      car = design.addClass(fleet, "Car", vehicle);
      sportsCar = design.addClass(fleet, "SportsCar", car);
      owner = design.addClass(fleet, "Owner");
      design.attribute(owner, "Name", "String", 40);
      design.attribute(vehicle, "Plate", "String", 12);
      // As the expected messages show, the "Owner" end gives Vehicle the member getOwner and the
      // "Vehicles" end gives Owner the member addVehicles. So each end's members land in the class
      // on the other side from where its triple is written.
      design.associate(fleet, "Ownership", owner, {"Owner", "One", "Cascading"}, vehicle,
                       {"Vehicles", "Many", "List"});
      // Boat has its own String Plate of length 8. Putting Boat under Vehicle would give it a
      // second member named Plate.
      boat = design.addClass(fleet, "Boat");
      design.attribute(boat, "Plate", "String", 8);
      raft = design.addClass(fleet, "Raft");
      // Dinghy's int Plate gives Raft a subclass that holds Plate. So both putting Raft under a
      // Vehicle class and adding a differently cased Plate to Raft are expected to be refused.
      design.attribute(design.addClass(fleet, "Dinghy", raft), "Plate", "int");
      // The lower-case name equals the setter that an attribute or one end named "up" would
      // produce: set + up = setup.
      setup = design.addClass(fleet, "setup");
      // A second model, so that ModelNames can meet a duplicate model name.
      design.model("Other");
    });
    // The loop keeps the last role it sees. Owner takes part only in Ownership, so that role is
    // the one kept.
    for (ZKRole* role : elementsOf(owner->getRoles())) ownership = role;
  }

  void TearDown() override {
    fleet = nullptr;
    vehicle = car = sportsCar = owner = boat = raft = setup = nullptr;
    ownership = nullptr;
  }

  // store must stay declared before schema: members are initialized in declaration order, and
  // schema binds a reference to store.schema.
  SchemaStore store;
  ZKSchema& schema = store.schema;
  Pointer<ZKModel> fleet;
  Pointer<ZKClass> vehicle, car, sportsCar, owner, boat, raft, setup;
  Pointer<ZKRole> ownership;  // Owner's end of Ownership
};

// A check's answer with the message and field it should give ("" when it
// should pass).
struct RefusalCase {
  // Labels the case in SCOPED_TRACE output.
  const char* what;
  // Holds an answer computed when the case list is built. So every check in one expectAnswers list
  // runs before any expectation, and before any design change that comes after the list.
  Refusal refusal;
  std::string message;
  Field field;
};

// Compares each case's computed answer with its expected message and field. Unlike most tests
// here, it also checks the field when the check passed.
void expectAnswers(const std::vector<RefusalCase>& someCases) {
  for (const RefusalCase& c : someCases) {
    SCOPED_TRACE(c.what);
    Answer got = answer(c.refusal);
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.field, c.field);
  }
}

// Shared by the class, attribute and association cases whose name holds a space, tab or newline.
const std::string kWhiteSpace = "The name cannot contain any white space";
// The tail of a keyword refusal; each case puts the quoted name in front of it.
const std::string kKeyword = "is a C++ keyword; rename the class.";

// Runs checkClass on names alone: no superclass and not abstract, with edited null for a new
// class. Every refusal here is expected to point at Field::Name.
TEST_F(DesignRulesTest, ClassNames) {
  struct Case {
    const char* name;
    ZKClass* edited;
    std::string message;  // "" when accepted
  };
  // Worked cases. A 31-character name exceeds the 30 kept. "Big\rCar" draws the identifier
  // message, not the white-space one that space, tab and newline get. Renaming Owner to
  // setVehicles passes because the many end Vehicles gives Owner addVehicles, not setVehicles.
  // addPlate under Raft passes because Dinghy's Plate is an attribute and gets no adder.
  const Case cases[] = {
      {"Garage", nullptr, ""},
      {"Car", car, ""},  // its own name
      {"", nullptr, "Give a name to the class"},
      {"Big Car", nullptr, kWhiteSpace},
      {"Big\tCar", nullptr, kWhiteSpace},
      {"Big\nCar", nullptr, kWhiteSpace},
      {"Big\rCar", nullptr,
       "The class name \"Big\rCar\" is not a C++ identifier: use letters, digits and \"_\", and "
       "do not start with a digit."},
      {"A123456789012345678901234567890", nullptr,
       "The class name \"A123456789012345678901234567890\" has 31 characters; the tool keeps "
       "at most 30: shorten it."},
      {"class", nullptr, "The class name \"class\" " + kKeyword},
      {"Selection", nullptr, "The class name \"Selection\" is a name of the Kov library; rename the class."},
      {"Car", nullptr, "There is already a class with this name"},
      {"Car", vehicle, "There is already a class with this name"},
      {"Ownership", nullptr, "There is already an association with this name"},
      {"CAR", nullptr,
       "The class names \"Car\" and \"CAR\" differ only in letter case: both headers would use "
       "the include guard _CAR_H_; rename one of them."},
      {"Fleet", nullptr, "The class name \"Fleet\" is the model's name; rename the class or the model."},
      {"FLEET", nullptr,
       "The class name \"FLEET\" is the model's name but for letter case: both headers would use "
       "the include guard _FLEET_H_; rename the class or the model."},
      {"change", nullptr,
       "The class name \"change\" would hide the member function Instance::change inside the "
       "generated class; rename the class."},
      {"time", nullptr,
       "The class name \"time\" is taken by the function time of time.h, which db/lib.h "
       "includes; rename the class."},
      // A class may not get a member of its own name.
      {"getName", owner,
       "The class \"getName\" would have the member getName of the attribute \"Name\" under "
       "its own name; rename one of them."},
      {"addVehicles", owner,
       "The class \"addVehicles\" would have the member addVehicles of the association end "
       "\"Vehicles\" of the association \"Ownership\" under its own name; rename one of them."},
      {"setVehicles", owner, ""},  // a many end has no setter
      {"getName", nullptr, ""},
      // Nor the member of a class that holds it, or that it inherits, or of
      // its subclass.
      {"getOwner", owner,
       "The class \"Vehicle\" would have the member getOwner of the association end \"Owner\" "
       "of the association \"Ownership\" under the name of the class \"getOwner\" that it "
       "holds; rename one of them."},
      {"getPlate", car,
       "The class \"getPlate\" would have the member getPlate of the attribute \"Plate\" of "
       "class \"Vehicle\" under its own name; rename one of them."},
      {"setPlate", raft,
       "The class \"Dinghy\" would have the member setPlate of the attribute \"Plate\" under "
       "the name of its superclass \"setPlate\"; rename one of them."},
      {"addPlate", raft, ""},
      // An association with an end that holds one has no table of its own:
      // a class of its name in other letters is taken.
      {"ownership", nullptr, ""},
  };
  // Each case only renames, so the expected field is always Name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer got = answer(checkClass(fleet, c.edited, {c.name, nullptr, false}));
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.field, Field::Name);
  }
}

// A cycle, or a superclass whose members would meet members of one name.
TEST_F(DesignRulesTest, SuperclassesThatCannotBeGenerated) {
  // edited null means a new class, which the loop names "New".
  struct Case {
    ZKClass* edited;
    ZKClass* superClass;
    std::string message;
  };
  // Boat under Vehicle meets Vehicle's Plate. Raft under SportsCar meets the Plate that SportsCar
  // inherits from Vehicle and the Plate of Raft's subclass Dinghy. Vehicle under Owner passes:
  // Name and Plate differ, and so do the members that the ends give.
  const Case cases[] = {
      {vehicle, car, "The class \"Vehicle\" cannot inherit from \"Car\", which inherits from it."},
      {vehicle, sportsCar,
       "The class \"Vehicle\" cannot inherit from \"SportsCar\", which inherits from it."},
      {car, car, "The class \"Car\" cannot inherit from \"Car\", itself."},
      {sportsCar, vehicle, ""},
      {vehicle, owner, ""},
      {nullptr, sportsCar, ""},
      {boat, vehicle,
       "The class \"Boat\" cannot inherit from \"Vehicle\": the attribute \"Plate\" of class "
       "\"Vehicle\" and the attribute \"Plate\" would be two members named \"Plate\"; rename one of them."},
      {raft, sportsCar,
       "The class \"Raft\" cannot inherit from \"SportsCar\": the attribute \"Plate\" of class "
       "\"Vehicle\" and the attribute \"Plate\" of class \"Dinghy\" would be two members named "
       "\"Plate\"; rename one of them."},
      {boat, owner, ""},
  };
  for (const Case& c : cases) {
    // Accepted cases all trace as "", so a failing accepted case is told apart only by its order.
    SCOPED_TRACE(c.message);
    // An edited class keeps its own name, so only the superclass can draw a refusal.
    Answer got = answer(checkClass(fleet, c.edited, {c.edited ? c.edited->getName() : "New",
                                                     c.superClass, false}));
    EXPECT_EQ(got.message, c.message);
    // The field is checked only for refusals; what an accepted answer carries in field is left
    // open.
    if (!c.message.empty()) {
      EXPECT_EQ(got.field, Field::Parent);
    }
  }
}

// Checks attribute names given type int and size 0, so that only the name can be refused.
TEST_F(DesignRulesTest, AttributeNames) {
  // Owner's only attribute is Name, so front() is that attribute.
  ZKAttribute* nameAttribute = elementsOf(owner->getAttributes()).front();
  struct Case {
    ZKClass* owner;
    const char* name;
    ZKAttribute* edited;
    std::string message;
  };
  // "int" passes because its members are myint and getint. "Version" is refused because getVersion
  // is every persistent class's. "name" under Owner clashes with Name by case, yet "NAME" passes
  // when it edits Name itself. "PLATE" on Raft meets subclass Dinghy's Plate. "up" on setup yields
  // the setter setup, the class's own name. Length: 41 characters against at most 40.
  const Case cases[] = {
      {owner, "Born", nullptr, ""},
      {owner, "Name", nameAttribute, ""},
      {car, "Name", nullptr, ""},  // another class
      {car, "name", nullptr, ""},
      {owner, "", nullptr, "Give a name to the attribute"},
      {owner, "Full Name", nullptr, kWhiteSpace},
      {owner, "A123456789012345678901234567890123456789X", nullptr,
       "The attribute name \"A123456789012345678901234567890123456789X\" has 41 characters; "
       "the tool keeps at most 40: shorten it."},
      {owner, "1st", nullptr,
       "The attribute name \"1st\" is not a C++ identifier: use letters, digits and \"_\", and "
       "do not start with a digit."},
      // A keyword stands only inside the member's names: myint, getint.
      {owner, "int", nullptr, ""},
      {owner, "Version", nullptr,
       "The attribute name \"Version\" would give its class the accessor getVersion, which "
       "would hide the member function getVersion every persistent class has; rename the "
       "attribute."},
      // getX and setX hide nothing of Instance's.
      {owner, "Listener", nullptr, ""},
      {owner, "Pointer", nullptr, ""},
      {owner, "Instance", nullptr, ""},
      {owner, "Name", nullptr,
       "This class has already an attribute with this name; rename this attribute."},
      {owner, "Vehicles", nullptr,
       "The attribute \"Vehicles\" and the association end \"Vehicles\" of the association "
       "\"Ownership\" would be two members named \"Vehicles\"; rename one of them."},
      {sportsCar, "Plate", nullptr,
       "The attribute \"Plate\" and the attribute \"Plate\" of class \"Vehicle\" would be two "
       "members named \"Plate\"; rename one of them."},
      {vehicle, "Seats", nullptr, ""},
      // The stores take names in other letters for one column.
      {owner, "name", nullptr,
       "The attribute \"Name\" of class \"Owner\" and the attribute \"name\" of class "
       "\"Owner\" differ only in letter case, which the database stores do not tell apart; rename one of them."},
      {owner, "NAME", nameAttribute, ""},  // itself
      {sportsCar, "plate", nullptr,
       "The attribute \"Plate\" of class \"Vehicle\" and the attribute \"plate\" of class "
       "\"SportsCar\" differ only in letter case, which the database stores do not tell "
       "apart; rename one of them."},
      {raft, "PLATE", nullptr,
       "The attribute \"PLATE\" of class \"Raft\" and the attribute \"Plate\" of class "
       "\"Dinghy\" differ only in letter case, which the database stores do not tell apart; rename one of them."},
      {owner, "kovVersion", nullptr,
       "The attribute name \"kovVersion\" and the field KovVersion every persistent class has "
       "differ only in letter case, which the database stores do not tell apart; rename the "
       "attribute."},
      {setup, "up", nullptr,
       "The class \"setup\" would have the member setup of the attribute \"up\" under its own "
       "name; rename one of them."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null edited means the attribute is new, so an existing attribute of the same name counts
    // as a duplicate.
    Answer got = answer(checkAttribute(c.owner, c.edited, {c.name, "int", 0}));
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.field, Field::Name);
  }
}

// The store keeps a String's maximum length as an int; the length field's
// text reaches the check as sizeValue() reads it.
TEST_F(DesignRulesTest, StringLengths) {
  // 2147483647 is the largest int; the cases probe one past it ("2147483648"), a value far beyond
  // it, a negative value and trailing letters.
  const std::string refused =
      "The length must be a whole number from 0 (no limit) to 2147483647.";
  struct Case {
    const char* type;
    const char* length;
    std::string message;
  };
  const Case cases[] = {
      {"String", "30", ""},
      {"String", "", ""},  // 0: no limit
      {"String", "2147483647", ""},
      {"String", "2147483648", refused},
      {"String", "999999999999", refused},
      {"String", "-1", refused},
      {"String", "12a", refused},
      {"int", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // Always the new attribute Born on Owner, so that only the length can be refused; a refusal
    // points at Field::Length.
    Answer got = answer(checkAttribute(owner, nullptr, {"Born", c.type, sizeValue(c.length)}));
    EXPECT_EQ(got.message, c.message);
    if (!c.message.empty()) {
      EXPECT_EQ(got.field, Field::Length);
    }
  }
}

// Checks associations from Owner. The role end is One and Restricted, the partner end Many and
// List, and to is the partner class. Going by the expected messages, the role's members land in
// the partner class and the partner role's members land in Owner.
TEST_F(DesignRulesTest, AssociationNamesAndEnds) {
  struct Case {
    const char* what;
    ZKRole* edited;
    AssociationValues values;
    std::string message;
    Field field;
  };
  // Builds the common shape with one end holding one and the other holding many, so a case only
  // names things and picks the partner class.
  auto values = [](const char* aName, const char* aRole, const char* aPartner, ZKClass* aTo) {
    return AssociationValues{aName, {aRole, "One", "Restricted"}, {aPartner, "Many", "List"}, aTo};
  };
  ZKClass* to = car;
  // Role "Plate" with partner Car meets the Plate that Car inherits from Vehicle. Partner role
  // "Name" meets Owner's Name. Role "up" toward setup gives setup the setter setup; as a Many end
  // it has no setter and passes. Blanks alone draw the white-space message, not the empty-name
  // one. "car" passes with a one end but, with both ends Many, its link table meets Car's table by
  // case.
  const Case cases[] = {
      {"accepted", nullptr, values("Driving", "Driver", "Driven", to), "", Field::Name},
      {"its own name", ownership, values("Ownership", "Owner", "Vehicles", nullptr), "",
       Field::Name},
      {"no name", nullptr, values("", "", "", to), "Give a name to the association", Field::Name},
      {"no role", nullptr, values("Driving", "", "", to), "Give a name to the role",
       Field::RoleName},
      {"no partner role", nullptr, values("Driving", "Driver", "", to), "Give a name to the role",
       Field::PartnerRoleName},
      {"blanks only", nullptr, values("  ", "Driver", "Driven", to), kWhiteSpace, Field::Name},
      {"white role", nullptr, values("Driving", "The Driver", "Driven", to),
       "The role cannot contain any white space", Field::RoleName},
      {"white partner", nullptr, values("Driving", "Driver", "Driven\t", to),
       "The role cannot contain any white space", Field::PartnerRoleName},
      {"long role", nullptr, values("Driving", "A12345678901234567890", "Driven", to),
       "The role name \"A12345678901234567890\" has 21 characters; the tool keeps at most 20: "
       "shorten it.",
       Field::RoleName},
      // A keyword stands only inside the member's names: mynew, getnew.
      {"keyword partner", nullptr, values("Driving", "Driver", "new", to), "", Field::Name},
      {"keyword association", nullptr, values("class", "Driver", "Driven", to), "", Field::Name},
      // An end holding many gets addX and removeX: addListener and
      // removeListener are Instance's; one end holding one gets setX only.
      {"a many end named Listener", nullptr, values("Driving", "Driver", "Listener", to),
       "The role name \"Listener\" would give its class the accessor addListener, which would "
       "hide the member function addListener every persistent class has; rename the "
       "association end.",
       Field::PartnerRoleName},
      {"a one end named Listener", nullptr, values("Driving", "Listener", "Driven", to), "",
       Field::Name},
      {"same roles", nullptr, values("Driving", "Driver", "Driver", to),
       "The roles should have different names; rename one of the two roles.", Field::RoleName},
      {"a class's name", nullptr, values("Car", "Driver", "Driven", to),
       "There is already a class with this name", Field::Name},
      {"another association's name", nullptr, values("Ownership", "Driver", "Driven", to),
       "There is already an association with this name", Field::Name},
      {"no partner class", nullptr, values("Driving", "Driver", "Driven", nullptr),
       "Select the associated class", Field::PartnerClass},
      {"a role taken in the partner class", nullptr, values("Driving", "Plate", "Driven", to),
       "The association end \"Plate\" of the association \"Driving\" and the attribute \"Plate\" "
       "of class \"Vehicle\" would be two members named \"Plate\"; rename one of them.",
       Field::RoleName},
      {"a partner role taken in the first class", nullptr,
       values("Driving", "Driver", "Name", to),
       "The association end \"Name\" of the association \"Driving\" and the attribute \"Name\" "
       "would be two members named \"Name\"; rename one of them.",
       Field::PartnerRoleName},
      {"a role whose setter is its partner class's name", nullptr,
       values("Rigging", "up", "Riggers", setup),
       "The class \"setup\" would have the member setup of the association end \"up\" of the "
       "association \"Rigging\" under its own name; rename one of them.",
       Field::RoleName},
      {"a many end has no setter", nullptr,
       AssociationValues{"Rigging", {"up", "Many", "List"}, {"Riggers", "Many", "List"}, setup},
       "", Field::Name},
      {"a partner role whose setter is its class's name", nullptr,
       AssociationValues{"Rigging", {"Riggers", "Many", "List"}, {"up", "One", "Restricted"},
                         setup},
       "The class \"Owner\" would have the member setup of the association end \"up\" of the "
       "association \"Rigging\" under the name of the class \"setup\" that it holds; rename one of them.",
       Field::PartnerRoleName},
      // The stores take names in other letters for one.
      {"another association's name in other letters", nullptr,
       values("OWNERSHIP", "Driver", "Driven", to),
       "The association \"Ownership\" and the association \"OWNERSHIP\" differ only in letter "
       "case, which the database stores do not tell apart; rename one of them.",
       Field::Name},
      {"a class's name in other letters, with an end holding one", nullptr,
       values("car", "Driver", "Driven", to), "", Field::Name},
      {"a class's name in other letters, both ends holding many", nullptr,
       AssociationValues{"car", {"Driver", "Many", "List"}, {"Driven", "Many", "List"}, to},
       "The link table of the association \"car\", whose ends both hold many, and the table of "
       "the class \"Car\" would bear names that differ only in letter case, which the database "
       "stores do not tell apart; rename the association or the class.",
       Field::Name},
      {"its own name in other letters", ownership,
       values("OwnerShip", "Owner", "Vehicles", nullptr), "", Field::Name},
      {"roles in other letters", nullptr, values("Driving", "Driver", "driver", to),
       "The association end \"Driver\" and the association end \"driver\" of the association "
       "\"Driving\" differ only in letter case, which the database stores do not tell apart; rename one of them.",
       Field::RoleName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Owner is the first class in every case. Cases that edit ownership pass a null partner class
    // and are expected to pass, while a new association with none is refused at
    // Field::PartnerClass.
    Answer got = answer(checkAssociation(fleet, owner, c.edited, c.values));
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.field, c.field);
  }
}

// The names the SQL stores compose (views, indices, one-end columns ...)
// must differ from each other as the stores see them, whichever of two
// names comes second: a class's name, an attribute's, an association's
// end, a superclass that makes a view, a class that stops being abstract.
TEST_F(DesignRulesTest, NamesTheStoresCompose) {
  // Names the Owner end as the class Vehicle holds it, so the same words serve every message that
  // includes it.
  const std::string ownerEnd = "the association end \"Owner\" of the association "
                               "\"Ownership\" of class \"Vehicle\"";
  DesignBuilder design(schema);
  // Checks a new class under an optional superclass, not abstract.
  auto newClass = [this](const char* aName, ZKClass* aSuperClass = nullptr) {
    return checkClass(fleet, nullptr, {aName, aSuperClass, false});
  };
  // These checks run against the fixture as set up. Vehicle and Car have subclasses, so their
  // views are expected to be named Vehicle_C and Car_C, and a class table of either name collides.
  // Car's index of the Owner end is expected to be named Car_Ownership. The column Owner_Ownership
  // meets owner_ownership only by case. Vehicle_Cs and Owner_Ownerships show that a longer name
  // passes.
  expectAnswers({
      {"a new class Vehicle_C", newClass("Vehicle_C"),
       "The view of the class \"Vehicle\" and the table of the class \"Vehicle_C\" would "
       "both be named Vehicle_C among " + kObjectNames +
           "; rename the class \"Vehicle\" or the class \"Vehicle_C\".",
       Field::Name},
      {"Boat renamed Car_C", checkClass(fleet, boat, {"Car_C", nullptr, false}),
       "The view of the class \"Car\" and the table of the class \"Car_C\" would both be "
       "named Car_C among " + kObjectNames + "; rename the class \"Car\" or the class \"Car_C\".",
       Field::Name},
      {"a new class Car_Ownership", newClass("Car_Ownership"),
       "The index of " + ownerEnd + " in the table of the class \"Car\" and the table of the "
       "class \"Car_Ownership\" would both be named Car_Ownership among " + kAccessNames +
           "; rename the class \"Car\", the association \"Ownership\" or the class "
           "\"Car_Ownership\".",
       Field::Name},
      {"Car gets the attribute owner_ownership",
       checkAttribute(car, nullptr, {"owner_ownership", "int", 0}),
       "The column of " + ownerEnd + " and the column of the attribute \"owner_ownership\" "
       "would be named Owner_Ownership and owner_ownership, one name among the columns of the "
       "table Car; rename " + ownerEnd + " or the attribute \"owner_ownership\".",
       Field::Name},
      {"a new association C, whose index in Car is named like Car's view",
       checkAssociation(fleet, owner, nullptr,
                        {"C", {"Skipper", "One", "Cascading"}, {"Cars", "Many", "List"}, car}),
       "The view of the class \"Car\" and the index of the association end \"Skipper\" of "
       "the association \"C\" in the table of the class \"Car\" would both be named Car_C "
       "among " + kAccessNames + "; rename the class \"Car\" or the association \"C\".",
       Field::RoleName},
      // The neighbours.
      {"a new class Boat_C, Boat having no subclasses", newClass("Boat_C"), "", Field::Name},
      {"a new class Vehicle_Cs", newClass("Vehicle_Cs"), "", Field::Name},
      {"Car gets the attribute Owner_Ownerships",
       checkAttribute(car, nullptr, {"Owner_Ownerships", "int", 0}), "", Field::Name},
  });
  // Boat_C and Raft_pk are stored; Raft is abstract, so has no index.
  inTransaction(schema, [&] {
    // Stores a class Boat_C, so a view that Boat later gains has a table to meet.
    design.addClass(fleet, "Boat_C");
    // Making Raft abstract first means the next class, Raft_pk, is expected to meet nothing now.
    raft->setAbstract(true);
    // Its table name would meet Raft's primary key index once Raft stops being abstract.
    design.addClass(fleet, "Raft_pk");
  });
  // These checks run after the transaction above. Ferry under Boat gives Boat a subclass, and with
  // it a view named Boat_C that meets the stored table Boat_C, so the field is Parent. Passing
  // abstract false for Raft gives it the index Raft_pk; passing true keeps it abstract and passes.
  expectAnswers({
      {"a new class under Boat", newClass("Ferry", boat),
       "The view of the class \"Boat\" and the table of the class \"Boat_C\" would both be "
       "named Boat_C among " + kObjectNames + "; rename the class \"Boat\" or the class "
           "\"Boat_C\".",
       Field::Parent},
      {"Raft no longer abstract", checkClass(fleet, raft, {"Raft", nullptr, false}),
       "The primary key index of the class \"Raft\" and the table of the class \"Raft_pk\" "
       "would both be named Raft_pk among " + kAccessNames +
           "; rename the class \"Raft\" or the class \"Raft_pk\".",
       Field::Name},
      {"Raft staying abstract", checkClass(fleet, raft, {"Raft", nullptr, true}), "",
       Field::Name},
  });
}

// Runs checkModel with edited null for a new model, or Fleet for renaming it; only the message is
// compared. "other" passes while "Other" is refused, so duplicate models are compared with letter
// case. "Car" and getCarClass are refused only when renaming Fleet, whose classes they would meet.
TEST_F(DesignRulesTest, ModelNames) {
  ZKModel* edited = fleet;
  struct Case {
    const char* name;
    ZKModel* edited;
    std::string message;
  };
  const Case cases[] = {
      {"Shop", nullptr, ""},
      {"Fleet", edited, ""},
      {"other", nullptr, ""},
      {"Other", nullptr, "There is another model with this name, Select another"},
      {"Other", edited, "There is another model with this name, Select another"},
      {"", nullptr, "The model name is empty."},
      {"My Fleet", nullptr,
       "The model name \"My Fleet\" is not a C++ identifier: use letters, digits and \"_\", and "
       "do not start with a digit."},
      {"Model", nullptr, "The model name \"Model\" is a name of the Kov library; rename the model."},
      {"A123456789012345678901234567890", nullptr,
       "The model name \"A123456789012345678901234567890\" has 31 characters; the tool keeps "
       "at most 30: shorten it."},
      {"setVersion", nullptr,
       "The model name \"setVersion\" would hide the member function Model::setVersion inside "
       "the generated model; rename the model."},
      {"errno", nullptr,
       "The model name \"errno\" is taken by the macro errno of errno.h, which db/lib.h "
       "includes; rename the model."},
      // The generated model declares getCarClass and myCarClass.
      {"getCarClass", edited,
       "The model \"getCarClass\" would have the member getCarClass of the class \"Car\" under "
       "its own name; rename the model or the class."},
      {"myCarClass", edited,
       "The model \"myCarClass\" would have the member myCarClass of the class \"Car\" under "
       "its own name; rename the model or the class."},
      {"getCarClass", nullptr, ""},
      // Renamed to the name of one of its classes: refused here, not only
      // when the model is generated.
      {"Car", edited, "The class name \"Car\" is the model's name; rename the class or the model."},
      {"CAR", edited,
       "The class name \"Car\" is the model's name but for letter case: both headers would use "
       "the include guard _CAR_H_; rename the class or the model."},
      {"Car", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The field of a model refusal is not checked.
    EXPECT_EQ(answer(checkModel(schema, c.edited, c.name)).message, c.message);
  }
}

}  // namespace

// A member named N gives its class myN, getN and setN (addN and removeN for
// an end that holds many), which meet the names of classes: the class's
// own, its superclass's, and those of the classes it holds.  Each meeting
// is refused whichever of the two names comes second.
//
// Yard: A --Link-- B, ends Ra (A's, one) and Rb (B's, many);
//       A --Hold-- getW, ends Keeper (A's, one) and Ws (getW's, many);
//       S (Val) <- T, S <- getZ; Z <- V (Val); getW <- K; R (V, W); getV;
//       setVal; Low (val); and, as an earlier version could store it,
//       P --Past-- getPb, ends Pa (P's, one) and Pb (many): P would have
//       getPb.
class MeetingNamesTest : public ::testing::Test {
protected:
  // Builds the Yard design in one transaction. Classes named like accessors (getW, getZ, getV,
  // setVal, getPb) let each kind of edit meet a member under a class name: the class's own, its
  // superclass's, a subclass's, or one it holds.
  void SetUp() override {
    DesignBuilder design(schema);
    inTransaction(schema, [&] {
      yard = design.model("Yard");
      a = design.addClass(yard, "A");
      b = design.addClass(yard, "B");
      // As the expected messages show, B gets setRa from the one end Ra, and A gets getRb from the
      // many end Rb.
      design.associate(yard, "Link", a, {"Ra", "One", "Cascading"}, b, {"Rb", "Many", "List"});
      getW = design.addClass(yard, "getW");
      design.associate(yard, "Hold", a, {"Keeper", "One", "Cascading"}, getW,
                       {"Ws", "Many", "List"});
      s = design.addClass(yard, "S");
      design.attribute(s, "Val", "int");
      t = design.addClass(yard, "T", s);
      // getZ is a subclass of S, so giving S an attribute Z yields getZ in getZ itself.
      design.addClass(yard, "getZ", s);
      z = design.addClass(yard, "Z");
      v = design.addClass(yard, "V", z);
      design.attribute(v, "Val", "int");
      // K's superclass is named getW, so an attribute W on K meets it.
      k = design.addClass(yard, "K", getW);
      r = design.addClass(yard, "R");
      design.attribute(r, "V", "int");
      design.attribute(r, "W", "int");
      getV = design.addClass(yard, "getV");
      setVal = design.addClass(yard, "setVal");
      low = design.addClass(yard, "Low");
      design.attribute(low, "val", "int");
      p = design.addClass(yard, "P");
      // The design already holds a meeting: the end Pb gives P the member getPb, the name of a
      // class P holds. The last case shows that this does not block an unrelated edit of P.
      design.associate(yard, "Past", p, {"Pa", "One", "Cascading"},
                       design.addClass(yard, "getPb"), {"Pb", "Many", "List"});
    });
    // A takes part in both Link and Hold, so the Hold end is picked by its name, Keeper.
    for (ZKRole* role : elementsOf(a->getRoles())) {
      if (role->getName() == "Keeper") keeper = role;
    }
  }

  void TearDown() override {
    yard = nullptr;
    a = b = getW = s = t = z = v = k = r = getV = setVal = low = p = nullptr;
    keeper = nullptr;
  }

  SchemaStore store;
  // Same order rule as the other fixture: store must come before the reference bound to its
  // schema.
  ZKSchema& schema = store.schema;
  Pointer<ZKModel> yard;
  Pointer<ZKClass> a, b, getW, s, t, z, v, k, r, getV, setVal, low, p;
  Pointer<ZKRole> keeper;  // A's end of Hold
};

TEST_F(MeetingNamesTest, EachMeetingIsRefusedWhicheverNameComesSecond) {
  // Message for a member that lands in aHolder under the name of a class aHolder holds.
  auto holds = [](const std::string& aHolder, const std::string& aName,
                  const std::string& aMember) {
    return "The class \"" + aHolder + "\" would have the member " + aName + " of " + aMember +
           " under the name of the class \"" + aName + "\" that it holds; rename one of them.";
  };
  // Message for a class whose own member carries the class's name.
  auto ownName = [](const std::string& aName, const std::string& aMember) {
    return "The class \"" + aName + "\" would have the member " + aName + " of " + aMember +
           " under its own name; rename one of them.";
  };
  // Message for a member of aClass named like its superclass.
  auto superClass = [](const std::string& aClass, const std::string& aName,
                       const std::string& aMember) {
    return "The class \"" + aClass + "\" would have the member " + aName + " of " + aMember +
           " under the name of its superclass \"" + aName + "\"; rename one of them.";
  };
  // Renames a class while keeping its current superclass, so the name is the only change.
  auto renamed = [this](ZKClass* aClass, const char* aName) {
    return checkClass(yard, aClass, {aName, aClass->getSuperClass(), false});
  };
  // Changes only the superclass. A null class stands for a new class named setW.
  auto inherit = [this](ZKClass* aClass, ZKClass* aSuperClass) {
    return checkClass(yard, aClass, {aClass ? aClass->getName() : "setW", aSuperClass, false});
  };
  // Checks a new int attribute with size 0.
  auto attribute = [](ZKClass* aClass, const char* aName) {
    return checkAttribute(aClass, nullptr, {aName, "int", 0});
  };
  // Traces: T renamed getVal meets the Val that T inherits from S. Z renamed getVal meets the Val
  // of its subclass V. A getting W yields getW, a class A holds through Hold. Renaming Ws to W
  // gives A getW too. A under R inherits W and yields the same getW. setRb and addRa pass because
  // a many end has no setter and a one end has no adder.
  expectAnswers({
      // The class's name second.
      {"B renamed getRb", renamed(b, "getRb"),
       holds("A", "getRb", "the association end \"Rb\" of the association \"Link\""),
       Field::Name},
      {"A renamed setRa", renamed(a, "setRa"),
       holds("B", "setRa", "the association end \"Ra\" of the association \"Link\""),
       Field::Name},
      {"T renamed getVal", renamed(t, "getVal"),
       ownName("getVal", "the attribute \"Val\" of class \"S\""), Field::Name},
      {"Z renamed getVal", renamed(z, "getVal"),
       superClass("V", "getVal", "the attribute \"Val\""), Field::Name},
      // The attribute's name second.
      {"A gets the attribute W", attribute(a, "W"),
       holds("A", "getW", "the attribute \"W\""), Field::Name},
      {"K gets the attribute W", attribute(k, "W"),
       superClass("K", "getW", "the attribute \"W\""), Field::Name},
      {"S gets the attribute Z", attribute(s, "Z"),
       ownName("getZ", "the attribute \"Z\" of class \"S\""), Field::Name},
      // The role's name second.
      {"Hold's end Ws renamed W",
       checkAssociation(yard, a, keeper,
                        {"Hold", {"Keeper", "One", "Cascading"}, {"W", "Many", "List"}, nullptr}),
       holds("A", "getW", "the association end \"W\" of the association \"Hold\""),
       Field::PartnerRoleName},
      {"a new association getW --W-- B",
       checkAssociation(yard, getW, nullptr,
                        {"Shelving", {"W", "One", "Restricted"}, {"Ps", "Many", "List"}, b}),
       holds("B", "getW", "the association end \"W\" of the association \"Shelving\""),
       Field::RoleName},
      // The superclass second.
      {"getV under R", inherit(getV, r),
       ownName("getV", "the attribute \"V\" of class \"R\""), Field::Parent},
      {"a new class setW under R", inherit(nullptr, r),
       ownName("setW", "the attribute \"W\" of class \"R\""), Field::Parent},
      {"V under setVal", inherit(v, setVal), superClass("V", "setVal", "the attribute \"Val\""),
       Field::Parent},
      {"A under R", inherit(a, r), holds("A", "getW", "the attribute \"W\" of class \"R\""),
       Field::Parent},
      {"Low (val) under S (Val)", inherit(low, s),
       "The attribute \"Val\" of class \"S\" and the attribute \"val\" of class \"Low\" differ "
       "only in letter case, which the database stores do not tell apart; rename one of them.",
       Field::Parent},
      // The neighbours meet nothing.
      {"B renamed setRb: a many end has no setter", renamed(b, "setRb"), "", Field::Name},
      {"A renamed addRa: a one end has no adder", renamed(a, "addRa"), "", Field::Name},
      {"getV renamed addV under R",
       checkClass(yard, getV, {"addV", r, false}), "", Field::Name},
      {"A gets the attribute Wx", attribute(a, "Wx"), "", Field::Name},
      // A problem the design had already stands in no other edit's way.
      {"P gets an attribute beside its old problem", attribute(p, "Since"), "", Field::Name},
  });
}
