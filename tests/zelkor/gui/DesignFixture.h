// DesignFixture.h: the tool connected to a fresh store holding the design
// "Fleet", generated once (every item at version 1, nothing changed since),
// and shown in the main frame; beside it the model "Other".
//
//   Vehicle (abstract) <- Car;  Owner
//   Vehicle: Plate String(12);  Car: Seats int;  Owner: Name String(40)
//   Ownership: Owner "Owner" One/Cascading -- Vehicle "Vehicles" Many/List
#ifndef KOV_TESTS_ZELKOR_DESIGN_FIXTURE_H
#define KOV_TESTS_ZELKOR_DESIGN_FIXTURE_H

#include "GuiFixture.h"

#include <tests/zelkor/support/DesignBuilder.h>
#include <zelkor/generator/HeaderGenerator.h>
#include <zelkor/model/InTransaction.h>
#include <zelkor/model/Members.h>

#include <zelkor/gui/AttributeDialog.h>

#include <wx/choice.h>

namespace kovtest {

using Labels = std::vector<std::string>;

class DesignTest : public GuiTest {
protected:
  void SetUp() override {
    GuiTest::SetUp();
    start();
    connect();
    zelkor::inTransaction(*theSchema, [this] {
      DesignBuilder design(*theSchema);
      fleet = design.model("Fleet");
      vehicle = design.addClass(fleet, "Vehicle", nullptr, true);
      car = design.addClass(fleet, "Car", vehicle);
      owner = design.addClass(fleet, "Owner");
      plate = design.attribute(vehicle, "Plate", "String", 12);
      design.attribute(car, "Seats", "int");
      design.attribute(owner, "Name", "String", 40);
      design.associate(fleet, "Ownership", owner, {"Owner", "One", "Cascading"}, vehicle,
                       {"Vehicles", "Many", "List"});
      other = design.model("Other");
    });
    zelkor::closeDesign(*theSchema, fleet, Timestamp());
    openModel("Fleet");
  }

  void TearDown() override {
    fleet = other = nullptr;
    vehicle = car = owner = nullptr;
    plate = nullptr;
    GuiTest::TearDown();
  }

  // Runs aWork in one transaction of the tool's connection.
  template <class Work>
  void change(Work&& aWork) {
    zelkor::inTransaction(*theSchema, aWork);
  }

  Labels classes() { return labels(frame->myClassList); }
  Labels attributes() { return labels(frame->myAttributeList); }
  Labels associations() { return labels(frame->myAssociationList); }

  // The stored class of the model named aName, or null.
  ZKClass* storedClass(const char* aName) {
    for (ZKClass* klass : zelkor::elementsOf(fleet->getClasses())) {
      if (klass->getName() == aName) return klass;
    }
    return nullptr;
  }

  Pointer<ZKModel> fleet, other;
  Pointer<ZKClass> vehicle, car, owner;
  Pointer<ZKAttribute> plate;
};

// The items of a choice, in order.
inline Labels items(const wxChoice* aChoice) {
  Labels texts;
  for (unsigned i = 0; i < aChoice->GetCount(); ++i) texts.push_back(str(aChoice->GetString(i)));
  return texts;
}

// Selects aLabel in aChoice and sends the selection event, as the user's
// choice does.
inline void choose(wxChoice* aChoice, const std::string& aLabel) {
  aChoice->SetStringSelection(wxString::FromUTF8(aLabel));
  wxCommandEvent event(wxEVT_CHOICE, aChoice->GetId());
  event.SetEventObject(aChoice);
  event.SetInt(aChoice->GetSelection());
  event.SetString(aChoice->GetStringSelection());
  aChoice->ProcessWindowEvent(event);
}

// Adds an attribute of aType to the selected class through New Attribute
// and its dialog, as a user does.
inline void newAttribute(DialogScript& aScript, MainFrame* aFrame, const char* aName,
                         const char* aType) {
  aScript.act<AttributeDialog>([aName, aType](AttributeDialog* d) {
    d->myName->ChangeValue(aName);
    choose(d->myType, aType);
    click(d->myOkButton);
  });
  sendCommand(aFrame, zelkor::NewAttributeCommand);
}

}  // namespace kovtest

#endif
