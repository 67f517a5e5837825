// Working on a model: choosing it, the three lists, the selection, and the
// lists following every committed change of the stored design through the
// frame's listener; disconnecting and closing while connected.
#include "GuiFixture.h"
#include "LayoutCheck.h"

#include <tests/zelkor/support/DesignBuilder.h>
#include <zelkor/model/InTransaction.h>
#include <zelkor/model/Members.h>

#include <cstdio>

namespace {

using namespace kovtest;
using namespace zelkor;

using Labels = std::vector<std::string>;

// Each test starts the tool, connects and builds the design below in one transaction, so every
// test begins connected with no model open. The Pointer fields keep the built objects so that
// tests can change them directly.
class ModelTest : public GuiTest {
protected:
  // Fleet: an abstract Vehicle with the subclass Car, and Owner, who owns
  // vehicles; beside it the model Other.
  void SetUp() override {
    // The design is built only after start() and connect(), because the transaction and every
    // DesignBuilder run on *theSchema.
    GuiTest::SetUp();
    start();
    connect();
    inTransaction(*theSchema, [this] {
      fleet = design().model("Fleet");
      // The last argument marks the class abstract, which gives Vehicle icon 1 in the class list
      // where Car and Owner have icon 0.
      vehicle = design().addClass(fleet, "Vehicle", nullptr, true);
      car = design().addClass(fleet, "Car", vehicle);
      owner = design().addClass(fleet, "Owner");
      // A String attribute's size shows in its label, "Plate : String(12)"; a size given to
      // another type does not ("Born : long" below).
      plate = design().attribute(vehicle, "Plate", "String", 12);
      design().attribute(car, "Seats", "int");
      name = design().attribute(owner, "Name", "String", 40);
      // Each end gives its role, plurality and a third setting. From Owner the list shows the
      // partner end: association, role, class and (*) for Many, "Ownership Vehicles Vehicle(*)".
      // From Vehicle it shows "Ownership Owner Owner(1)".
      design().associate(fleet, "Ownership", owner, {"Owner", "One", "Cascading"}, vehicle,
                         {"Vehicles", "Many", "List"});
      other = design().model("Other");
      design().addClass(other, "Stranger");
    });
  }

  // Every Pointer field is emptied before GuiTest::TearDown runs.
  void TearDown() override {
    fleet = nullptr;
    other = nullptr;
    vehicle = car = owner = nullptr;
    plate = name = nullptr;
    GuiTest::TearDown();
  }

  // A fresh builder on each call, over whatever store is connected at that moment.
  DesignBuilder design() { return DesignBuilder(*theSchema); }

  // One committed transaction per call. The checks that follow each change() expect the lists to
  // be updated by the time it returns.
  template <class Work>
  void change(Work&& aWork) {
    inTransaction(*theSchema, aWork);
  }

  // Labels in the list's order, which the tests expect sorted by label.
  Labels classes() { return labels(frame->myClassList); }
  Labels attributes() { return labels(frame->myAttributeList); }
  Labels associations() { return labels(frame->myAssociationList); }

  Pointer<ZKModel> fleet, other;
  Pointer<ZKClass> vehicle, car, owner;
  Pointer<ZKAttribute> plate, name;
};

TEST_F(ModelTest, TheModelListOffersEveryModelAndWantsOnePicked) {
  // The script's action runs once the dialog opens inside sendCommand, so it must be queued before
  // the command is sent.
  script->act<ModelListDialog>([](ModelListDialog* aDialog) {
    EXPECT_EQ(labels(aDialog->myList), (Labels{"Fleet", "Other"}));
    EXPECT_TRUE(atLeast(aDialog, wxSize(407, 250)));
    // OK with nothing picked brings up the message queued below and leaves the dialog open.
    click(aDialog->myOkButton);
    EXPECT_TRUE(aDialog->IsModal()) << "OK without a model picked keeps the list open";
    click(aDialog->myCancelButton);
  });
  // Queues one answer for the message box, before sendCommand, which runs the whole modal
  // exchange.
  script->message();
  sendCommand(frame, OpenModelCommand);
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Error:");
  EXPECT_EQ(script->messages[0].text, "Pick a model first");
  // Cancel after the failed OK leaves the frame without a model.
  EXPECT_EQ(frame->myModel, nullptr);
}

TEST_F(ModelTest, OpeningAModelShowsItsClassesAndSelectsNothing) {
  openModel("Fleet");
  EXPECT_EQ(frame->myModel, fleet.operator ZKModel*());
  EXPECT_EQ(str(frame->GetTitle()), "Kov Zelkor - [Fleet]");
  EXPECT_EQ(classes(), (Labels{"Car : Vehicle", "Owner", "Vehicle"}));
  // Vehicle, the abstract class, is the one with icon 1.
  EXPECT_EQ(icons(frame->myClassList), (std::vector<int>{0, 0, 1}));
  EXPECT_TRUE(attributes().empty());
  EXPECT_TRUE(associations().empty());
  EXPECT_EQ(frame->myClass, nullptr);
  EXPECT_TRUE(frame->isCommandEnabled(GenerateCommand));
  // Each of these commands is enabled exactly when the frame has a command bound to its id.
  for (int id : {NewClassCommand, NewAttributeCommand, NewAssociationCommand, DeleteCommand,
                 PropertiesCommand}) {
    EXPECT_EQ(frame->isCommandEnabled(id), frame->hasCommand(id)) << id;
  }
}

TEST_F(ModelTest, SelectingAClassFillsItsAttributesAndAssociationEnds) {
  openModel("Fleet");
  selectItem(frame->myClassList, "Owner");
  EXPECT_EQ(frame->myClass, owner.operator ZKClass*());
  EXPECT_EQ(frame->myActiveList, ClassListId);
  EXPECT_EQ(attributes(), (Labels{"Name : String(40)"}));
  EXPECT_EQ(icons(frame->myAttributeList), (std::vector<int>{2}));
  // Owner's end toward Many Vehicles: the partner's role and class, then (*), with icon 4.
  EXPECT_EQ(associations(), (Labels{"Ownership Vehicles Vehicle(*)"}));
  EXPECT_EQ(icons(frame->myAssociationList), (std::vector<int>{4}));

  selectItem(frame->myClassList, "Vehicle");
  EXPECT_EQ(frame->myClass, vehicle.operator ZKClass*());
  EXPECT_EQ(attributes(), (Labels{"Plate : String(12)"}));
  // Seen from Vehicle, the partner end is One, so it shows (1) with icon 3.
  EXPECT_EQ(associations(), (Labels{"Ownership Owner Owner(1)"}));
  EXPECT_EQ(icons(frame->myAssociationList), (std::vector<int>{3}));

  selectItem(frame->myAttributeList, "Plate : String(12)");
  EXPECT_EQ(frame->myAttribute, plate.operator ZKAttribute*());
  EXPECT_EQ(frame->myActiveList, AttributeListId);
  selectItem(frame->myAssociationList, "Ownership Owner Owner(1)");
  // Selecting an association item sets the role; only non-null is checked.
  EXPECT_NE(frame->myRole, nullptr);
  EXPECT_EQ(frame->myActiveList, AssociationListId);

  // Choosing another class drops the attribute selection and refills both lists. Car lists no
  // association, although Ownership's end is on its superclass Vehicle.
  selectItem(frame->myClassList, "Car : Vehicle");
  EXPECT_EQ(frame->myClass, car.operator ZKClass*());
  EXPECT_EQ(frame->myAttribute, nullptr);
  EXPECT_EQ(attributes(), (Labels{"Seats : int"}));
  EXPECT_TRUE(associations().empty());
}

TEST_F(ModelTest, TheListsFollowCommittedChanges) {
  openModel("Fleet");
  selectItem(frame->myClassList, "Owner");

  // The size 5 given to a long does not show in its label.
  change([&] { design().attribute(owner, "Born", "long", 5); });
  EXPECT_EQ(attributes(), (Labels{"Born : long", "Name : String(40)"}))
      << "an attribute of the selected class appears, a non-String one without a size";
  change([&] { design().attribute(car, "Doors", "int"); });
  EXPECT_EQ(attributes(), (Labels{"Born : long", "Name : String(40)"}))
      << "an attribute of another class does not";

  change([&] { name->setName("FullName"); });
  EXPECT_EQ(attributes(), (Labels{"Born : long", "FullName : String(40)"}));
  // The renamed attribute is selected, so its removal must clear the frame's attribute too.
  selectItem(frame->myAttributeList, "FullName : String(40)");
  change([&] { name->remove(); });
  EXPECT_EQ(attributes(), (Labels{"Born : long"}));
  EXPECT_EQ(frame->myAttribute, nullptr);

  // Renaming Vehicle changes Car's label as well, and the list sorts again.
  change([&] { vehicle->setName("Machine"); });
  EXPECT_EQ(classes(), (Labels{"Car : Machine", "Machine", "Owner"}))
      << "a renamed superclass relabels its subclasses";

  change([&] { design().addClass(fleet, "Garage"); });
  // A class added to the other model does not reach this list.
  change([&] { design().addClass(other, "Elsewhere"); });
  EXPECT_EQ(classes(), (Labels{"Car : Machine", "Garage", "Machine", "Owner"}));

  change([&] { owner->setSuperClass(vehicle); });
  EXPECT_EQ(classes(), (Labels{"Car : Machine", "Garage", "Machine", "Owner : Machine"}));
  change([&] { owner->setSuperClass(nullptr); });
  EXPECT_EQ(classes(), (Labels{"Car : Machine", "Garage", "Machine", "Owner"}));

  // Garage's pointer was not kept from its change(), so it is looked up by name in the model's
  // classes.
  change([&] {
    ZKClass* garage = nullptr;
    for (ZKClass* klass : elementsOf(fleet->getClasses())) {
      if (klass->getName() == "Garage") garage = klass;
    }
    design().associate(fleet, "Service", garage, {"Garage", "One", "Restricted"}, owner,
                       {"Customers", "Many", "Vector"});
  });
  // The existing end still names Vehicle: a renamed class relabels class
  // items, not the association items that name it.
  EXPECT_EQ(associations(), (Labels{"Ownership Vehicles Vehicle(*)", "Service Garage Garage(1)"}));

  change([&] { car->remove(); });
  EXPECT_EQ(classes(), (Labels{"Garage", "Machine", "Owner"}));
}

TEST_F(ModelTest, ChangesToTheModelItselfReachTheTitle) {
  openModel("Fleet");
  selectItem(frame->myClassList, "Owner");
  // A change to another model leaves the title and the class selection alone.
  change([&] { other->setName("Another"); });
  EXPECT_EQ(str(frame->GetTitle()), "Kov Zelkor - [Fleet]") << "another model changed";
  EXPECT_EQ(frame->myClass, owner.operator ZKClass*());

  // A rename of the shown model reloads it, which clears the selection.
  change([&] { fleet->setName("Armada"); });
  EXPECT_EQ(str(frame->GetTitle()), "Kov Zelkor - [Armada]");
  EXPECT_EQ(frame->myClass, nullptr) << "showing the changed model selects nothing";
  EXPECT_EQ(classes(), (Labels{"Car : Vehicle", "Owner", "Vehicle"}));

  // Removing the shown model leaves the frame without one, but the model set of commands stays
  // enabled.
  change([&] { fleet->remove(); });
  EXPECT_EQ(str(frame->GetTitle()), "Kov Zelkor");
  EXPECT_EQ(frame->myModel, nullptr);
  EXPECT_TRUE(classes().empty());
  EXPECT_TRUE(frame->isCommandEnabled(GenerateCommand)) << "the model set stays enabled";
}

TEST_F(ModelTest, ACancelledOpenKeepsTheModelAndTheSelection) {
  openModel("Fleet");
  selectItem(frame->myClassList, "Owner");
  // Cancel changes nothing: the model, the selected class and its attribute stay.
  script->act<ModelListDialog>([](ModelListDialog* aDialog) { click(aDialog->myCancelButton); });
  sendCommand(frame, OpenModelCommand);
  EXPECT_EQ(frame->myModel, fleet.operator ZKModel*());
  EXPECT_EQ(frame->myClass, owner.operator ZKClass*());
  EXPECT_EQ(attributes(), (Labels{"Name : String(40)"}));

  openModel("Other");
  EXPECT_EQ(str(frame->GetTitle()), "Kov Zelkor - [Other]");
  EXPECT_EQ(classes(), (Labels{"Stranger"}));
  EXPECT_EQ(frame->myClass, nullptr);
}

TEST_F(ModelTest, DeletingAModelInTheListAsksFirst) {
  script->act<ModelListDialog>([](ModelListDialog* aDialog) {
    selectItem(aDialog->myList, "Other");
    click(aDialog->myDeleteButton);
    EXPECT_EQ(labels(aDialog->myList), (Labels{"Fleet", "Other"})) << "answered No";
    click(aDialog->myDeleteButton);
    EXPECT_EQ(labels(aDialog->myList), (Labels{"Fleet"}));
    click(aDialog->myCancelButton);
  });
  // Answers are used in order: No for the first Delete, Yes for the second.
  script->message(wxID_NO).message(wxID_YES);
  sendCommand(frame, OpenModelCommand);
  ASSERT_EQ(script->messages.size(), 2u);
  EXPECT_EQ(script->messages[0].caption, "Are you sure?");
  EXPECT_EQ(script->messages[0].text, "Are you sure you want to delete this model and all its data");
  // Counting the ZKModel objects in the store shows that the second answer deleted Other there,
  // not only in the list.
  Selection models(theSchema->getClass("ZKModel"));
  int left = 0;
  while (models.next()) ++left;
  EXPECT_EQ(left, 1);
}

TEST_F(ModelTest, DisconnectingEmptiesTheWindow) {
  openModel("Fleet");
  selectItem(frame->myClassList, "Owner");
  sendCommand(frame, DisconnectCommand);
  EXPECT_EQ(theSchema, nullptr);
  EXPECT_EQ(str(frame->GetTitle()), "Kov Zelkor");
  EXPECT_TRUE(classes().empty());
  EXPECT_TRUE(attributes().empty());
  EXPECT_TRUE(associations().empty());
  for (int id : {DisconnectCommand, OpenModelCommand, GenerateCommand, UndoCommand}) {
    EXPECT_FALSE(frame->isCommandEnabled(id)) << id;
  }
  EXPECT_TRUE(frame->isCommandEnabled(ConnectCommand));
}

// Work left in an open transaction is rolled back when the window closes
// while connected; nothing of it reaches the store.
TEST_F(ModelTest, ClosingWhileConnectedInATransactionRollsBack) {
  openModel("Fleet");
  // Opened directly, not through change(), so the transaction is still open when the window
  // closes.
  theSchema->startTransaction();
  car->setName("Automobile");
  closeZelkor(frame);
  EXPECT_EQ(theSchema, nullptr);
  EXPECT_TRUE(script->messages.empty());
  // The car pointer is emptied before the tool starts again; TearDown empties the rest.
  car = nullptr;

  // A new start and connection: Car still being "Car : Vehicle" shows that the rename never
  // reached the store.
  start();
  connect();
  openModel("Fleet");
  EXPECT_EQ(classes(), (Labels{"Car : Vehicle", "Owner", "Vehicle"}));
}

TEST_F(ModelTest, TheListsTellTheFrameWhichListIsInUse) {
  openModel("Fleet");
  ModelListCtrl* list = frame->myClassList;
  wxRect item;
  // Item 1 is Owner, between "Car : Vehicle" and "Vehicle"; the press lands 2 pixels inside its
  // rectangle.
  ASSERT_TRUE(list->GetItemRect(1, item));
  EXPECT_TRUE(list->selectItemAt(item.GetPosition() + wxPoint(2, 2)));
  EXPECT_EQ(frame->myActiveList, ClassListId);
  EXPECT_EQ(frame->myClass, owner.operator ZKClass*());

  // A press on empty space hits no item, yet it still makes the attribute list the active one and
  // keeps the class selected.
  EXPECT_FALSE(frame->myAttributeList->selectItemAt(wxPoint(300, 150)));
  EXPECT_EQ(frame->myActiveList, AttributeListId) << "a press on empty space";
  EXPECT_EQ(frame->myClass, owner.operator ZKClass*());

  // A double-click sent straight to the association list makes that list the active one.
  wxMouseEvent doubleClick(wxEVT_LEFT_DCLICK);
  doubleClick.SetEventObject(frame->myAssociationList);
  frame->myAssociationList->ProcessWindowEvent(doubleClick);
  EXPECT_EQ(frame->myActiveList, AssociationListId);
}

TEST_F(ModelTest, AScreenshotOfTheMainWindow) {
  openModel("Fleet");
  selectItem(frame->myClassList, "Vehicle");
  // Vehicle is selected first so that the shot shows filled attribute and association lists.
  std::string path = screenshot(frame, "zelkor-main-window.png");
  EXPECT_TRUE(std::filesystem::exists(path));
  std::printf("screenshot: %s\n", path.c_str());
}

}  // namespace
