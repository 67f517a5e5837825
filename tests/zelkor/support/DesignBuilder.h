// DesignBuilder.h: designs made through the tool's stored classes, the way
// the design dialogs make them, for tests.
//
//     DesignBuilder design(schema);
//     schema.startTransaction();
//     ZKModel* fleet = design.model("Fleet");
//     ZKClass* vehicle = design.addClass(fleet, "Vehicle", nullptr, true);
//     design.attribute(vehicle, "Plate", "String", 12);
//     design.associate(fleet, "Ownership", owner, {"Owner", "One", "Cascading"},
//                      vehicle, {"Vehicles", "Many", "List"});
//     schema.commit();
//
// An end is stored on its class and names how the partner class holds it:
// in the example Vehicle gets the member OneAssociated<Owner> myOwner and
// Owner the member AssociatedList<Vehicle> myVehicles.  The builder starts
// no transaction of its own; new items count as changed, as the dialogs
// leave them.
#ifndef KOV_TESTS_ZELKOR_DESIGN_BUILDER_H
#define KOV_TESTS_ZELKOR_DESIGN_BUILDER_H

#include <zelkor/model/ZKSchema.h>

namespace kovtest {

struct EndSpec {
  const char* name;
  const char* plurality;  // "One" or "Many"
  const char* kind;       // the rule of a one end, the holder of a many end
};

class DesignBuilder {
public:
  explicit DesignBuilder(Model& aSchema) : mySchema(aSchema) {}

  ZKModel* model(const char* aName) {
    ZKModel* made = static_cast<ZKModel*>(make("ZKModel"));
    made->setName(aName);
    made->setClosed(false);
    return made;
  }

  ZKClass* addClass(ZKModel* aModel, const char* aName, ZKClass* aSuperClass = nullptr,
                    bool anAbstract = false) {
    ZKClass* made = static_cast<ZKClass*>(make("ZKClass"));
    made->setName(aName);
    made->setAbstract(anAbstract);
    made->setClosed(false);
    made->setModel(aModel);
    if (aSuperClass != nullptr) made->setSuperClass(aSuperClass);
    aModel->setClosed(false);
    return made;
  }

  ZKAttribute* attribute(ZKClass* aClass, const char* aName, const char* aType, int aSize = 0) {
    ZKAttribute* made = static_cast<ZKAttribute*>(make("ZKAttribute"));
    made->setName(aName);
    made->setDataType(aType);
    made->setDataSize(aSize);
    made->setOwner(aClass);
    aClass->setClosed(false);
    return made;
  }

  // Two ends, first aFirst's and then aSecond's, linked in that order.
  ZKAssociation* associate(ZKModel* aModel, const char* aName, ZKClass* aFirst,
                           const EndSpec& aFirstEnd, ZKClass* aSecond,
                           const EndSpec& aSecondEnd) {
    ZKAssociation* made = static_cast<ZKAssociation*>(make("ZKAssociation"));
    made->setName(aName);
    made->setModel(aModel);
    role(made, aFirst, aFirstEnd);
    role(made, aSecond, aSecondEnd);
    aModel->setClosed(false);
    return made;
  }

  ZKRole* role(ZKAssociation* anAssociation, ZKClass* aClass, const EndSpec& anEnd) {
    ZKRole* made = static_cast<ZKRole*>(make("ZKRole"));
    made->setName(anEnd.name);
    made->setPlurality(anEnd.plurality);
    bool many = String(anEnd.plurality) == "Many";
    made->setRoleType(many ? anEnd.kind : "List");
    made->setRule(many ? "Restricted" : anEnd.kind);
    made->setOwner(aClass);
    made->setAssociation(anAssociation);
    aClass->setClosed(false);
    return made;
  }

private:
  Instance* make(const char* aClassName) {
    return mySchema.getClass(aClassName)->newInstance();
  }

  Model& mySchema;
};

}  // namespace kovtest

#endif
