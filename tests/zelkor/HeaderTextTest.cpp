// The text of the generated headers, compared exactly: an empty model, the
// order of abstract and subclass declarations, the include order, each data
// type's member and handle line, one and many ends with list and vector
// holders, a subclass's base, and a class associated with itself.
#include "support/DesignBuilder.h"
#include "support/SchemaStore.h"

#include <zelkor/generator/HeaderText.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using kovtest::DesignBuilder;
using kovtest::SchemaStore;
using zelkor::classHeader;
using zelkor::modelHeader;

// The builder creates stored objects, so each test runs inside a transaction. TearDown commits
// only if the test has not already closed it.
class HeaderTextTest : public ::testing::Test {
protected:
  void SetUp() override { schema.startTransaction(); }
  void TearDown() override {
    if (schema.transactionStarted()) schema.commit();
  }

  SchemaStore store;
  ZKSchema& schema = store.schema;
  DesignBuilder design{store.schema};
};

TEST_F(HeaderTextTest, AnEmptyModelDeclaresOnlyItsVersion) {
  ZKModel* model = design.model("Empty");
  // The guard name is the upper-cased model name wrapped in underscores: "Empty" gives _EMPTY_H_.
  // With no classes, nothing appears between the two blank lines and the private section is empty.
  EXPECT_EQ(modelHeader(model),
            "#ifndef _EMPTY_H_\n"
            "#define _EMPTY_H_\n"
            "\n"
            "#include <db/lib.h>\n"
            "\n"
            "\n"
            "class Empty : public Model\n"
            "{\n"
            "private:\n"
            "public:\n"
            "  Empty() : Model(\"Empty\") {;}\n"
            "\n"
            "  void defineModel() {\n"
            "    setVersion(0);\n"
            "  }\n"
            "};\n"
            "\n"
            "#endif\n");
}

// Car is stored first and only later made a subclass of Vehicle: its header
// is still included after Vehicle's, which it needs; the declarations keep
// the stored order, abstract right after its class, superclasses last.
TEST_F(HeaderTextTest, AbstractClassesAndSubclassesInTheModelHeader) {
  ZKModel* model = design.model("Fleet");
  ZKClass* car = design.addClass(model, "Car");
  ZKClass* vehicle = design.addClass(model, "Vehicle", nullptr, true);
  design.addClass(model, "Truck", vehicle);
  // Car becomes Vehicle's subclass only after Truck. Its include still follows Vehicle's, and its
  // subclassOf line comes first among the subclass lines, in stored order.
  car->setSuperClass(vehicle);
  // Versions are set by hand so each can be seen in its addClass line: model 3, Car 2, Vehicle 1,
  // and Truck left at 0.
  model->setModelVersion(3);
  car->setModelVersion(2);
  vehicle->setModelVersion(1);
  EXPECT_EQ(modelHeader(model),
            "#ifndef _FLEET_H_\n"
            "#define _FLEET_H_\n"
            "\n"
            "#include <db/lib.h>\n"
            "\n"
            "#include \"Vehicle.h\"\n"
            "#include \"Car.h\"\n"
            "#include \"Truck.h\"\n"
            "\n"
            "class Fleet : public Model\n"
            "{\n"
            "private:\n"
            "  Class* myCarClass;\n"
            "  Class* myVehicleClass;\n"
            "  Class* myTruckClass;\n"
            "public:\n"
            "  Class* getCarClass() const {\n"
            "    return myCarClass;\n"
            "  }\n"
            "\n"
            "  Class* getVehicleClass() const {\n"
            "    return myVehicleClass;\n"
            "  }\n"
            "\n"
            "  Class* getTruckClass() const {\n"
            "    return myTruckClass;\n"
            "  }\n"
            "\n"
            "  Fleet() : Model(\"Fleet\") {;}\n"
            "\n"
            "  void defineModel() {\n"
            "    setVersion(3);\n"
            "    myCarClass = addClass(\"Car\",2,Car::getInstance);\n"
            "    myVehicleClass = addClass(\"Vehicle\",1,Vehicle::getInstance);\n"
            "    myVehicleClass->setAbstract();\n"
            "    myTruckClass = addClass(\"Truck\",0,Truck::getInstance);\n"
            "    myCarClass->subclassOf(myVehicleClass);\n"
            "    myTruckClass->subclassOf(myVehicleClass);\n"
            "  }\n"
            "};\n"
            "\n"
            "#endif\n");
}

TEST_F(HeaderTextTest, AClassWithoutMembersDerivesFromInstance) {
  ZKModel* model = design.model("Fleet");
  ZKClass* tag = design.addClass(model, "Tag");
  // A class with no attributes or ends derives from Instance. Its handle only forwards to
  // Instance::handle, and getInstance is the factory the model header passes to addClass.
  EXPECT_EQ(classHeader(tag),
            "#ifndef _TAG_H_\n"
            "#define _TAG_H_\n"
            "\n"
            "#include <db/lib.h>\n"
            "\n"
            "\n"
            "class Tag : public Instance\n"
            "{\n"
            "private:\n"
            "public:\n"
            "  Tag(Class* aClass) : Instance(aClass) {;}\n"
            "\n"
            "  static Instance* getInstance(Class* aClass) {\n"
            "    return NEW1(Tag,aClass);\n"
            "  }\n"
            "\n"
            "  void handle(Handler* h) {\n"
            "    Instance::handle(h);\n"
            "  }\n"
            "};\n"
            "\n"
            "#endif\n");
}

// The superclass handles the handler first, so inherited fields are reported before the subclass's
// own.
TEST_F(HeaderTextTest, ASubclassDerivesFromItsSuperclassAndHandsItTheHandlerFirst) {
  ZKModel* model = design.model("Fleet");
  ZKClass* vehicle = design.addClass(model, "Vehicle", nullptr, true);
  ZKClass* car = design.addClass(model, "Car", vehicle);
  std::string text = classHeader(car);
  EXPECT_NE(text.find("class Car : public Vehicle\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Car(Class* aClass) : Vehicle(aClass) {;}\n"), std::string::npos);
  EXPECT_NE(text.find("  void handle(Handler* h) {\n    Vehicle::handle(h);\n  }\n"),
            std::string::npos);
}

TEST_F(HeaderTextTest, EachDataTypeGivesItsMemberAndHandleLine) {
  struct Case {
    const char* type;
    int size;
    const char* member;
    const char* handle;
  };
  // A float or double setter tells -0.0 from 0.0 as well, with <cmath>.
  const std::string plainTest = "    if (myValue != aVal) {\n";
  const std::string signedTest =
      "    if (myValue != aVal || std::signbit(myValue) != std::signbit(aVal)) {\n";
  // Only String passes its size to the handler, whether 30 or 0. The sizes given with int and Blob
  // appear nowhere.
  const Case cases[] = {
      {"String", 30, "  String myValue;\n", "    h->handleString(\"Value\",myValue,30);\n"},
      {"String", 0, "  String myValue;\n", "    h->handleString(\"Value\",myValue,0);\n"},
      {"int", 7, "  int myValue;\n", "    h->handleInt(\"Value\",myValue);\n"},
      {"unsigned int", 0, "  unsigned int myValue;\n", "    h->handleUInt(\"Value\",myValue);\n"},
      {"long", 0, "  long myValue;\n", "    h->handleLong(\"Value\",myValue);\n"},
      {"unsigned long", 0, "  unsigned long myValue;\n",
       "    h->handleULong(\"Value\",myValue);\n"},
      {"float", 0, "  float myValue;\n", "    h->handleFloat(\"Value\",myValue);\n"},
      {"double", 0, "  double myValue;\n", "    h->handleDouble(\"Value\",myValue);\n"},
      {"bool", 0, "  bool myValue;\n", "    h->handleBool(\"Value\",myValue);\n"},
      {"Timestamp", 0, "  Timestamp myValue;\n", "    h->handleTimestamp(\"Value\",myValue);\n"},
      {"Blob", 12, "  Blob myValue;\n", "    h->handleBlob(\"Value\",myValue);\n"},
  };
  ZKModel* model = design.model("Types");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.size));
    // Each case adds its own class named Holder with the single attribute Value.
    ZKClass* holder = design.addClass(model, "Holder");
    design.attribute(holder, "Value", c.type, c.size);
    std::string text = classHeader(holder);
    EXPECT_NE(text.find(c.member), std::string::npos) << text;
    EXPECT_NE(text.find(c.handle), std::string::npos) << text;
    std::string type = c.type;
    const bool floating = type == "float" || type == "double";
    // The position of the include block, with cmath only for float and double and then the blank
    // lines up to "class Holder", must equal the position of the lib.h include. So nothing else
    // may sit between them, and cmath appears for no other type.
    EXPECT_EQ(text.find("#include <db/lib.h>\n" +
                        std::string(floating ? "#include <cmath>\n" : "") + "\n\nclass Holder"),
              text.find("#include <db/lib.h>\n"))
        << text;
    // Every setter takes a const reference and calls change() only when the value differs, so
    // setting the same value queues nothing. The getter returns a const reference.
    EXPECT_NE(text.find("  void setValue(const " + type + "& aVal) {\n" +
                        (floating ? signedTest : plainTest) +
                        "      change();\n"
                        "      myValue = aVal;\n"
                        "    }\n"
                        "  }\n"
                        "\n"
                        "  const " + type + "& getValue() const {\n"
                        "    return myValue;\n"
                        "  }\n"
                        "\n"),
              std::string::npos)
        << text;
  }
}

// An owner refers other owners: both ends of "Referral" are Owner's, so its
// header declares its own name for each and holds a member per end, named
// after the opposite end.  Its vehicles come through a list.
TEST_F(HeaderTextTest, OneAndManyEndsWithASelfAssociation) {
  ZKModel* model = design.model("Fleet");
  ZKClass* owner = design.addClass(model, "Owner");
  ZKClass* vehicle = design.addClass(model, "Vehicle");
  design.attribute(owner, "Name", "String", 40);
  // Owner holds the Referrer end first and the Referred end second. Named after the opposite ends,
  // this gives myReferred before myReferrer, and each name is forward-declared once per end, so
  // Owner appears twice.
  design.associate(model, "Referral", owner, {"Referrer", "One", "Restricted"}, owner,
                   {"Referred", "Many", "Vector"});
  design.associate(model, "Ownership", owner, {"Owner", "One", "Cascading"}, vehicle,
                   {"Vehicles", "Many", "List"});
  // Attributes come before association members. A many end gets add, remove and a get that loads
  // the holder first. A one end gets set and a get returning a raw pointer, and its handle line
  // carries the rule of the end it is named after.
  EXPECT_EQ(classHeader(owner),
            "#ifndef _OWNER_H_\n"
            "#define _OWNER_H_\n"
            "\n"
            "#include <db/lib.h>\n"
            "\n"
            "class Owner;\n"
            "class Owner;\n"
            "class Vehicle;\n"
            "\n"
            "class Owner : public Instance\n"
            "{\n"
            "private:\n"
            "  String myName;\n"
            "  AssociatedVector<Owner> myReferred;\n"
            "  OneAssociated<Owner> myReferrer;\n"
            "  AssociatedList<Vehicle> myVehicles;\n"
            "public:\n"
            "  Owner(Class* aClass) : Instance(aClass) {;}\n"
            "\n"
            "  static Instance* getInstance(Class* aClass) {\n"
            "    return NEW1(Owner,aClass);\n"
            "  }\n"
            "\n"
            "  void setName(const String& aVal) {\n"
            "    if (myName != aVal) {\n"
            "      change();\n"
            "      myName = aVal;\n"
            "    }\n"
            "  }\n"
            "\n"
            "  const String& getName() const {\n"
            "    return myName;\n"
            "  }\n"
            "\n"
            "  void addReferred(Owner* i) {\n"
            "    add(myReferred,(Instance*)i);\n"
            "  }\n"
            "\n"
            "  void removeReferred(Owner* i) {\n"
            "    remove(myReferred,(Instance*)i);\n"
            "  }\n"
            "\n"
            "  const AssociatedVector<Owner>& getReferred() {\n"
            "    get(myReferred);\n"
            "    return myReferred;\n"
            "  }\n"
            "\n"
            "  void setReferrer(Owner* i) {\n"
            "    set(myReferrer,(Instance*)i);\n"
            "  }\n"
            "\n"
            "  Owner* getReferrer() {\n"
            "    get(myReferrer);\n"
            "    return myReferrer;\n"
            "  }\n"
            "\n"
            "  void addVehicles(Vehicle* i) {\n"
            "    add(myVehicles,(Instance*)i);\n"
            "  }\n"
            "\n"
            "  void removeVehicles(Vehicle* i) {\n"
            "    remove(myVehicles,(Instance*)i);\n"
            "  }\n"
            "\n"
            "  const AssociatedList<Vehicle>& getVehicles() {\n"
            "    get(myVehicles);\n"
            "    return myVehicles;\n"
            "  }\n"
            "\n"
            "  void handle(Handler* h) {\n"
            "    Instance::handle(h);\n"
            "    h->handleString(\"Name\",myName,40);\n"
            "    h->handleManyAssociated(\"Referral\",\"Referred\",&myReferred);\n"
            "    h->handleOneAssociated(\"Referral\",\"Referrer\",&myReferrer,Association::Restricted);\n"
            "    h->handleManyAssociated(\"Ownership\",\"Vehicles\",&myVehicles);\n"
            "  }\n"
            "};\n"
            "\n"
            "#endif\n");

  // Vehicle's only end is opposite Owner, so Owner is its single forward declaration, and myOwner
  // is handled with the Cascading rule given to the Owner end.
  std::string vehicleText = classHeader(vehicle);
  EXPECT_NE(vehicleText.find("class Owner;\n\nclass Vehicle : public Instance\n"),
            std::string::npos);
  EXPECT_NE(vehicleText.find("  OneAssociated<Owner> myOwner;\n"), std::string::npos);
  EXPECT_NE(vehicleText.find("    h->handleOneAssociated(\"Ownership\",\"Owner\",&myOwner,"
                             "Association::Cascading);\n"),
            std::string::npos);
}

TEST_F(HeaderTextTest, HandlerSuffixes) {
  struct Case {
    const char* type;
    const char* suffix;
  };
  const Case cases[] = {{"unsigned int", "UInt"}, {"unsigned long", "ULong"}, {"int", "Int"},
                        {"bool", "Bool"}, {"String", "String"}, {"Timestamp", "Timestamp"}};
  // The unsigned types shorten to U plus the capitalized word, and the other types keep their name
  // with a capital first letter.
  for (const Case& c : cases) EXPECT_EQ(zelkor::handlerSuffix(c.type), c.suffix) << c.type;
}

}  // namespace
