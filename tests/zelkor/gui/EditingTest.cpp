// Designing through the main frame: New, Properties and Delete from the
// menu, the tool bar and the lists' context menu; every refusal of the
// dialogs with the field it focuses; saving with OK and discarding with
// Cancel; the delete questions; Undo and Redo; and the lists following
// each change through the frame's listener.
#include "DesignFixture.h"

#include <zelkor/gui/AssociationDialog.h>
#include <zelkor/gui/AttributeDialog.h>
#include <zelkor/gui/ClassDialog.h>
#include <zelkor/gui/ModelDialog.h>

#include <wx/uiaction.h>

namespace {

using namespace kovtest;
using namespace zelkor;

// Where a command comes from: each sends the command's id from its own
// window, and the event reaches the frame.
enum class Source { Menu, ToolBar, ContextMenu };

// Adds to the design fixture a way to send a command from a chosen window and a way to read back
// the message boxes the script recorded.
class EditingTest : public DesignTest {
protected:
  // Picks the window the command starts from: the frame itself for Menu, its tool bar for ToolBar,
  // and its class list for ContextMenu. Command events travel from a child window up to its
  // parent, so the frame's handler sees the event the way a real click would deliver it.
  void send(Source aSource, int aCommand) {
    wxWindow* from = frame;
    if (aSource == Source::ToolBar) from = frame->myToolBar;
    if (aSource == Source::ContextMenu) from = frame->myClassList;
    // Tool bar commands arrive as wxEVT_TOOL and menu or context menu commands as wxEVT_MENU, so
    // the frame must handle both event types for the same id.
    wxCommandEvent command(aSource == Source::ToolBar ? wxEVT_TOOL : wxEVT_MENU, aCommand);
    command.SetEventObject(from);
    from->ProcessWindowEvent(command);
  }

  // Keeps the order the boxes were shown in, so a test can compare the whole sequence at once.
  std::vector<std::string> messageTexts() {
    std::vector<std::string> texts;
    for (const ShownMessage& shown : script->messages) texts.push_back(shown.text);
    return texts;
  }

  // The caption every message shown so far had.
  void expectCaptions(const std::string& aCaption) {
    // With no message shown yet the loop has nothing to check and passes.
    for (const ShownMessage& shown : script->messages) EXPECT_EQ(shown.caption, aCaption);
  }
};

// One refused input: what is typed, what the box says, where the focus goes
// and whether the text there is selected.
struct Refused {
  // Puts the dialog's fields into the refused state. Cases run one after another in the same
  // dialog, so this must set every field the refusal depends on.
  std::function<void()> enter;
  std::string message;
  // The window that should hold the focus after the refusal.
  wxWindow* focus;
  // Whether the focused text should come back selected. It is not checked when the focus is not a
  // wxTextCtrl, and it is not expected when the field is empty.
  bool selected;
};

// Enters each refused input in turn, presses OK, and checks that the dialog
// stayed open with the focus where the refusal sends it; then cancels.
void tryRefusals(wxDialog* aDialog, wxButton* anOk, wxButton* aCancel,
                 const std::vector<Refused>& aCases) {
  // Earlier inputs stay in the fields unless a later case overwrites them. The dialog is only
  // cancelled after the last case.
  for (const Refused& c : aCases) {
    // The expected text is used here only to label failures inside this iteration. The tests
    // compare the texts by counting the boxes shown.
    SCOPED_TRACE(c.message);
    c.enter();
    click(anOk);
    // A dialog that is still modal after the OK click means the refusal kept it open.
    EXPECT_TRUE(aDialog->IsModal());
    EXPECT_EQ(wxWindow::FindFocus(), c.focus);
    if (auto* text = dynamic_cast<wxTextCtrl*>(c.focus); text != nullptr) {
      long from = 0, to = 0;
      text->GetSelection(&from, &to);
      // A selection exists only when its end lies past its start. For example, with the name "Car"
      // fully selected, from is 0 and to is 3.
      EXPECT_EQ(to > from, c.selected && !text->IsEmpty());
    }
  }
  // Closing the dialog lets the command that opened it return to the test.
  click(aCancel);
}

TEST_F(EditingTest, CommandsWithoutTheirSelectionSaySo) {
  struct Case {
    int command;
    const char* message;
  };
  // Each of these commands needs a class selected first, and none is selected at this point.
  const Case cases[] = {{NewAttributeCommand, "Select a class first"},
                        {NewAssociationCommand, "Select a Class first"}};
  for (const Case& c : cases) {
    // Each command is expected to show one box, so one reply is queued before it is sent.
    script->message();
    sendCommand(frame, c.command);
  }
  // Once the model is removed, New Class has no model to add to.
  change([this] { fleet->remove(); });
  script->message();
  sendCommand(frame, NewClassCommand);
  EXPECT_EQ(messageTexts(), (Labels{"Select a class first", "Select a Class first",
                                    "Select a model first"}));
  expectCaptions("Error:");
}

TEST_F(EditingTest, PropertiesAndDeleteWithNothingSelectedInTheActiveListDoNothing) {
  selectItem(frame->myClassList, "Owner");
  // Makes the attribute list the active one while no attribute in it is selected.
  frame->myActiveList = AttributeListId;
  sendCommand(frame, PropertiesCommand);
  sendCommand(frame, DeleteCommand);
  // With 0, no list is active at all.
  frame->myActiveList = 0;
  sendCommand(frame, PropertiesCommand);
  sendCommand(frame, DeleteCommand);
  // Neither command showed a box, and Owner's attribute is still there.
  EXPECT_TRUE(script->messages.empty());
  EXPECT_EQ(attributes(), (Labels{"Name : String(40)"}));
}

TEST_F(EditingTest, TheClassDialogRefusesWithTheFieldConcerned) {
  script->act<ClassDialog>([](ClassDialog* d) {
    // ChangeValue sets the text without sending a text event, so only the OK click triggers the
    // checks.
    auto name = [d](const char* aName) { return [d, aName] { d->myName->ChangeValue(aName); }; };
    tryRefusals(d, d->myOkButton, d->myCancelButton,
                {{name(""), "Give a name to the class", d->myName, false},
                 {name("Sports car"), "The name cannot contain any white space", d->myName, true},
                 {name("Car"), "There is already a class with this name", d->myName, true},
                 {name("Ownership"), "There is already an association with this name", d->myName,
                  true},
                 {name("switch"), "The class name \"switch\" is a C++ keyword; rename the class.",
                  d->myName, true},
                 {name("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE"),
                  "The class name \"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE\" has 31 characters; the "
                  "tool keeps at most 30: shorten it.",
                  d->myName, true}});
  });
  // Six refusals, so six boxes, each answered by one queued reply.
  for (int i = 0; i < 6; ++i) script->message();
  sendCommand(frame, NewClassCommand);
  expectCaptions("Error:");
  EXPECT_EQ(messageTexts().size(), 6u);
  // The class list still shows only the designed classes.
  EXPECT_EQ(classes(), (Labels{"Car : Vehicle", "Owner", "Vehicle"})) << "Cancel wrote nothing";
  // The model is not marked as changed.
  EXPECT_TRUE(fleet->getClosed());
}

// The superclass may not lie below the class: the library would refuse the
// cycle at open and the generator could not write it.
TEST_F(EditingTest, AClassCannotBecomeTheSubclassOfItsSubclass) {
  // Car inherits from Vehicle, so choosing Car as Vehicle's superclass would close a cycle.
  selectItem(frame->myClassList, "Vehicle");
  script->act<ClassDialog>([](ClassDialog* d) {
    tryRefusals(d, d->myOkButton, d->myCancelButton,
                {{[d] { d->myParent->SetStringSelection("Car"); },
                  "The class \"Vehicle\" cannot inherit from \"Car\", which inherits from it.",
                  d->myParent, false}});
  });
  script->message();
  sendCommand(frame, PropertiesCommand);
  EXPECT_EQ(messageTexts().size(), 1u);
  // The refused superclass never reached the stored class.
  EXPECT_EQ(vehicle->getSuperClass(), nullptr);
}

TEST_F(EditingTest, TheAttributeDialogRefusesWithTheFieldConcerned) {
  // Car has Seats of its own and inherits Plate from Vehicle, which drives the duplicate-name and
  // member-clash cases below.
  selectItem(frame->myClassList, "Car : Vehicle");
  script->act<AttributeDialog>([](AttributeDialog* d) {
    auto name = [d](const char* aName) { return [d, aName] { d->myName->ChangeValue(aName); }; };
    tryRefusals(
        d, d->myOkButton, d->myCancelButton,
        {{name(""), "Give a name to the attribute", d->myName, false},
         {name("Seat count"), "The name cannot contain any white space", d->myName, true},
         {name("Seats"),
          "This class has already an attribute with this name; rename this attribute.",
          d->myName, true},
         {name("Plate"),
          "The attribute \"Plate\" and the attribute \"Plate\" of class \"Vehicle\" would be two "
          "members named \"Plate\".",
          d->myName, true},
         {name("2doors"),
          "The attribute name \"2doors\" is not a C++ identifier: use letters, digits and \"_\", "
          "and do not start with a digit.",
          d->myName, true},
         // Twelve digits pass the key filter; the store keeps an int.
         {[d] {
            // A valid name, so that only the length is refused.
            d->myName->ChangeValue("Doors");
            // This value exceeds the largest int: 999999999999 is greater than 2147483647.
            d->myLength->ChangeValue("999999999999");
          },
          "The length must be a whole number from 0 (no limit) to 2147483647.", d->myLength,
          true}});
  });
  for (int i = 0; i < 6; ++i) script->message();
  sendCommand(frame, NewAttributeCommand);
  EXPECT_EQ(messageTexts().size(), 6u);
  // Cancel leaves Car's own attributes as they were.
  EXPECT_EQ(attributes(), (Labels{"Seats : int"}));
}

TEST_F(EditingTest, TheAssociationDialogRefusesWithTheFieldConcerned) {
  // The new association starts from the selected class, Owner.
  selectItem(frame->myClassList, "Owner");
  script->act<AssociationDialog>([](AssociationDialog* d) {
    auto fill = [d](const char* aName, const char* aRole, const char* aPartner,
                    const char* aClass) {
      return [=] {
        d->myName->ChangeValue(aName);
        d->myRoleName->ChangeValue(aRole);
        d->myPartnerRoleName->ChangeValue(aPartner);
        // An empty class name leaves the partner choice as it was. Because no earlier case picks a
        // class, the "Select the associated class" case still finds nothing chosen.
        if (*aClass != '\0') d->myPartnerClass->SetStringSelection(aClass);
      };
    };
    tryRefusals(
        d, d->myOkButton, d->myCancelButton,
        {{fill("", "", "", ""), "Give a name to the association", d->myName, false},
         {fill("Driving", "", "", ""), "Give a name to the role", d->myRoleName, false},
         {fill("Driving", "Driver", "", ""), "Give a name to the role", d->myPartnerRoleName,
          false},
         {fill("   ", "Driver", "Driven", ""), "The name cannot contain any white space",
          d->myName, true},
         {fill("Driving", "The driver", "Driven", ""), "The role cannot contain any white space",
          d->myRoleName, true},
         {fill("Driving", "Driver", "Dri ven", ""), "The role cannot contain any white space",
          d->myPartnerRoleName, true},
         {fill("Driving", "Driver", "Driver", ""),
          "The roles should have different names; rename one of the two roles.", d->myRoleName,
          true},
         {fill("Car", "Driver", "Driven", ""), "There is already a class with this name",
          d->myName, true},
         {fill("Ownership", "Driver", "Driven", ""),
          "There is already an association with this name", d->myName, true},
         {fill("Driving", "Driver", "Driven", ""), "Select the associated class",
          d->myPartnerClass, false},
         {fill("Driving", "Driver", "Name", "Car"),
          "The association end \"Name\" of the association \"Driving\" and the attribute \"Name\" "
          "would be two members named \"Name\"; rename one of them.",
          d->myPartnerRoleName, true}});
  });
  // One reply for each of the eleven cases.
  for (int i = 0; i < 11; ++i) script->message();
  sendCommand(frame, NewAssociationCommand);
  EXPECT_EQ(messageTexts().size(), 11u);
  // Owner's associations are the designed ones only.
  EXPECT_EQ(associations(), (Labels{"Ownership Vehicles Vehicle(*)"}));
}

TEST_F(EditingTest, NewItemsSavedWithOkAppearInTheLists) {
  // New Class from the tool bar.
  script->act<ClassDialog>([](ClassDialog* d) {
    d->myName->ChangeValue("Truck");
    d->myParent->SetStringSelection("Vehicle");
    click(d->myOkButton);
  });
  send(Source::ToolBar, NewClassCommand);
  // Items are listed in name order, with the superclass after " : ".
  EXPECT_EQ(classes(), (Labels{"Car : Vehicle", "Owner", "Truck : Vehicle", "Vehicle"}));
  ZKClass* truck = storedClass("Truck");
  ASSERT_NE(truck, nullptr);
  // Both the new class and its model are marked as changed.
  EXPECT_FALSE(truck->getClosed());
  EXPECT_FALSE(fleet->getClosed());

  // New Attribute from the menu.
  selectItem(frame->myClassList, "Truck : Vehicle");
  script->act<AttributeDialog>([](AttributeDialog* d) {
    d->myName->ChangeValue("Load");
    choose(d->myType, "float");
    click(d->myOkButton);
  });
  send(Source::Menu, NewAttributeCommand);
  EXPECT_EQ(attributes(), (Labels{"Load : float"}));

  // New Association from the tool bar, from the selected Truck.
  script->act<AssociationDialog>([](AssociationDialog* d) {
    d->myName->ChangeValue("Hauling");
    d->myRoleName->ChangeValue("Trucks");
    d->myPartnerRoleName->ChangeValue("Hauler");
    d->myPartnerClass->SetStringSelection("Owner");
    // The partner's plurality shows in the item as "(1)". The other end, which is not set here,
    // shows "(*)" further down.
    choose(d->myPartnerPlurality, "One");
    click(d->myOkButton);
  });
  send(Source::ToolBar, NewAssociationCommand);
  // Seen from Truck, the item names the partner role, the partner class and its plurality.
  EXPECT_EQ(associations(), (Labels{"Hauling Hauler Owner(1)"}));
  selectItem(frame->myClassList, "Owner");
  // Seen from Owner, the same association shows Truck's role and class.
  EXPECT_EQ(associations(), (Labels{"Hauling Trucks Truck(*)", "Ownership Vehicles Vehicle(*)"}));
  EXPECT_FALSE(owner->getClosed()) << "both classes of a new association change";
}

// Typed and clicked for real: the toolkit's own key and mouse events.
TEST_F(EditingTest, AClassTypedAndSavedWithTheMouse) {
  script->act<ClassDialog>([](ClassDialog* d) {
    // The simulated keys go to the focused window, so typing waits until the name field really has
    // the focus.
    d->myName->SetFocus();
    pumpUntil([d] { return wxWindow::FindFocus() == d->myName; }, "the name field's focus");
    wxUIActionSimulator user;
    user.Text("Garage");
    pumpUntil([d] { return d->myName->GetValue() == "Garage"; }, "the typed name");
    wxRect ok = d->myOkButton->GetScreenRect();
    // Moves to the centre of the OK button in screen coordinates, half its width and half its
    // height from its top-left corner.
    user.MouseMove(ok.GetPosition() + wxPoint(ok.GetWidth() / 2, ok.GetHeight() / 2));
    user.MouseClick();
    // Waits until the dialog has really ended, so the command returns before the lists are
    // checked.
    pumpUntil([d] { return !d->IsModal(); }, "the dialog to close");
  });
  sendCommand(frame, NewClassCommand);
  EXPECT_EQ(classes(), (Labels{"Car : Vehicle", "Garage", "Owner", "Vehicle"}));
}

TEST_F(EditingTest, CancelWritesNothing) {
  selectItem(frame->myClassList, "Owner");
  script->act<ClassDialog>([](ClassDialog* d) {
    d->myName->ChangeValue("Person");
    d->myAbstract->SetValue(true);
    click(d->myCancelButton);
  });
  // The dialog opens for the selected class, which is reached here through the list's context
  // menu.
  send(Source::ContextMenu, PropertiesCommand);
  EXPECT_EQ(owner->getName(), "Owner");
  // Neither the new name nor the abstract flag was stored, and Owner stays unmarked.
  EXPECT_TRUE(owner->getClosed());
  EXPECT_EQ(classes(), (Labels{"Car : Vehicle", "Owner", "Vehicle"}));
}

TEST_F(EditingTest, PropertiesSavedWithOkRelabelTheirItems) {
  selectItem(frame->myClassList, "Vehicle");
  // From the context menu, as a right click offers it.
  script->act<ClassDialog>([](ClassDialog* d) {
    d->myName->ChangeValue("Machine");
    click(d->myOkButton);
  });
  send(Source::ContextMenu, PropertiesCommand);
  // Renaming Vehicle relabels Car's item as well and moves Machine to its place in name order.
  EXPECT_EQ(classes(), (Labels{"Car : Machine", "Machine", "Owner"}));
  EXPECT_FALSE(vehicle->getClosed());
  EXPECT_TRUE(car->getClosed()) << "a superclass's new name leaves its subclasses' records alone";

  selectItem(frame->myClassList, "Machine");
  // Plate belongs to the renamed class, which is still the same stored class as before.
  selectItem(frame->myAttributeList, "Plate : String(12)");
  script->act<AttributeDialog>([](AttributeDialog* d) {
    d->myLength->ChangeValue("15");
    click(d->myOkButton);
  });
  send(Source::ToolBar, PropertiesCommand);
  // The new length shows in the attribute's label.
  EXPECT_EQ(attributes(), (Labels{"Plate : String(15)"}));

  // Seen from Vehicle, the association shows Owner's role and class. Renaming the partner role
  // changes that label.
  selectItem(frame->myAssociationList, "Ownership Owner Owner(1)");
  script->act<AssociationDialog>([](AssociationDialog* d) {
    d->myPartnerRoleName->ChangeValue("Keeper");
    click(d->myOkButton);
  });
  send(Source::Menu, PropertiesCommand);
  EXPECT_EQ(associations(), (Labels{"Ownership Keeper Owner(1)"}));
}

TEST_F(EditingTest, DeleteAsksAndTheListsFollow) {
  struct Case {
    const char* classItem;
    // Which list the Delete command acts on. For the class case no item is chosen in it, because
    // the class selection already picks the class.
    ListId list;
    const char* item;
    const char* question;
  };
  const Case cases[] = {
      {"Car : Vehicle", AttributeListId, "Seats : int",
       "Are you sure you want to delete this attribute?"},
      {"Owner", AssociationListId, "Ownership Vehicles Vehicle(*)",
       "Are you sure you want to delete this association?"},
      {"Car : Vehicle", ClassListId, nullptr,
       "Are you sure you want to delete this class and all its data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    selectItem(frame->myClassList, c.classItem);
    // Maps the case to its list control, with every other value falling back to the class list.
    wxListCtrl* list = c.list == AttributeListId     ? frame->myAttributeList
                       : c.list == AssociationListId ? frame->myAssociationList
                                                     : frame->myClassList;
    // Selecting the item is what makes its list the one Delete acts on.
    if (c.item != nullptr) selectItem(list, c.item);
    Labels before = labels(list);
    // Clearing first means this case's boxes are [0] for the No answer and [1] for the Yes answer.
    script->messages.clear();
    script->message(wxID_NO);
    send(Source::Menu, DeleteCommand);
    EXPECT_EQ(labels(list), before) << "No deletes nothing";
    script->message(wxID_YES);
    send(Source::ContextMenu, DeleteCommand);
    // Exactly one item left the list.
    EXPECT_EQ(labels(list).size(), before.size() - 1);
    ASSERT_EQ(script->messages.size(), 2u);
    EXPECT_EQ(script->messages[1].caption, "Are you sure?");
    EXPECT_EQ(script->messages[1].text, c.question);
  }
  // Seats went in the first case and Car in the third, so only Owner and Vehicle remain.
  EXPECT_EQ(classes(), (Labels{"Owner", "Vehicle"}));
  // The frame no longer points at the deleted class.
  EXPECT_EQ(frame->myClass, nullptr) << "the deleted class is no longer selected";
  selectItem(frame->myClassList, "Vehicle");
  // The second case removed Ownership from Owner, and it no longer shows from Vehicle either.
  EXPECT_TRUE(associations().empty()) << "the association went with both its ends";
}

TEST_F(EditingTest, UndoAndRedoReplayADeleteThroughTheLists) {
  selectItem(frame->myClassList, "Owner");
  script->message(wxID_YES);
  sendCommand(frame, DeleteCommand);
  EXPECT_EQ(classes(), (Labels{"Car : Vehicle", "Vehicle"}));

  // Undo restores the deleted class and its item.
  send(Source::ToolBar, UndoCommand);
  EXPECT_EQ(classes(), (Labels{"Car : Vehicle", "Owner", "Vehicle"}));
  send(Source::Menu, RedoCommand);
  EXPECT_EQ(classes(), (Labels{"Car : Vehicle", "Vehicle"}));
  // The second Redo finds nothing left to replay and shows one box.
  script->message();
  sendCommand(frame, RedoCommand);
  // The delete question was box [0], so the Redo notice is box [1].
  ASSERT_EQ(script->messages.size(), 2u);
  EXPECT_EQ(script->messages[1].caption, "Message:");
  EXPECT_EQ(script->messages[1].text, "Nothing to redo");
}

// A commit that fails (here: another program changed the same class in
// the store meanwhile) has been rolled back; the dialog shows why and
// keeps everything the user typed.
TEST_F(EditingTest, AFailedSaveKeepsTheDialogOpenWithTheInput) {
  selectItem(frame->myClassList, "Owner");
  bool open = false;
  std::string kept;
  script->act<ClassDialog>([&](ClassDialog* d) {
    {
      // A second connection to the same store, separate from the frame's own.
      ZKSchema rival;
      rival.open("kovflsm13", "designer", "secret", home.file("store/database.kov").c_str(), "");
      // Changes Owner in the rival's own transaction before OK is pressed, so the frame's later
      // commit finds the class changed under it.
      inTransaction(rival, [&] {
        // Visits every stored class to find Owner by its name.
        Selection classes(rival.getClass("ZKClass"));
        while (classes.next()) {
          ZKClass* klass = static_cast<ZKClass*>(classes.value());
          if (klass->getName() == "Owner") klass->setAbstract(true);
        }
      });
      // The rival closes before OK, so its change is already in the store when the dialog commits.
      rival.close();
    }
    d->myName->ChangeValue("Person");
    click(d->myOkButton);
    // These are read right after the failed OK and before Cancel closes the dialog.
    open = d->IsModal();
    kept = str(d->myName->GetValue());
    click(d->myCancelButton);
  });
  script->message();
  sendCommand(frame, PropertiesCommand);
  EXPECT_TRUE(open);
  EXPECT_EQ(kept, "Person");
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].caption, "Error:");
  // The message carries the store's failure code and is printed in full when the check fails.
  EXPECT_NE(script->messages[0].text.find("COMFAIL"), std::string::npos)
      << script->messages[0].text;
  // The failed rename left the list as it was.
  EXPECT_EQ(classes(), (Labels{"Car : Vehicle", "Owner", "Vehicle"}));
  // The rolled-back commit leaves no transaction open.
  EXPECT_FALSE(theSchema->transactionStarted());
}

// The design was just generated: the first change marks the model as
// changed again, and Undo takes the mark back; neither is news for the
// lists, which keep the selected class and its details.
TEST_F(EditingTest, TheFirstChangeAfterAGenerationKeepsTheSelection) {
  selectItem(frame->myClassList, "Vehicle");
  // The fixture helper adds the attribute to the selected class through the attribute dialog.
  newAttribute(*script, frame, "Doors", "int");
  EXPECT_FALSE(fleet->getClosed());
  // The list still points at the same stored Vehicle.
  EXPECT_EQ(frame->myClass, vehicle.operator ZKClass*());
  EXPECT_EQ(attributes(), (Labels{"Doors : int", "Plate : String(12)"}));
  EXPECT_EQ(associations(), (Labels{"Ownership Owner Owner(1)"}));

  sendCommand(frame, UndoCommand);
  // Undo takes back the model's changed mark along with the attribute.
  EXPECT_TRUE(fleet->getClosed());
  EXPECT_EQ(frame->myClass, vehicle.operator ZKClass*());
  EXPECT_EQ(attributes(), (Labels{"Plate : String(12)"}));
  EXPECT_EQ(associations(), (Labels{"Ownership Owner Owner(1)"}));
  // Neither step showed a box.
  EXPECT_TRUE(script->messages.empty());
}

// Starts without the design fixture, so the frame begins with no replayable history.
class UndoTest : public GuiTest {};

TEST_F(UndoTest, UndoAndRedoRightAfterConnectingHaveNothingToReplay) {
  start();
  connect();
  // Two replies are queued, one for each command.
  script->message().message();
  sendCommand(frame, UndoCommand);
  sendCommand(frame, RedoCommand);
  ASSERT_EQ(script->messages.size(), 2u);
  EXPECT_EQ(script->messages[0].caption, "Message:");
  EXPECT_EQ(script->messages[0].text, "Nothing to undo");
  EXPECT_EQ(script->messages[1].caption, "Message:");
  EXPECT_EQ(script->messages[1].text, "Nothing to redo");
}

TEST_F(EditingTest, TheModelListCreatesRenamesAndChoosesModels) {
  script->act<ModelListDialog>([](ModelListDialog* aList) {
    // New opens a model dialog. Its queued script refuses "Fleet", which shows the one box queued
    // for it, and then saves "Armada".
    click(aList->myNewButton);
    EXPECT_EQ(labels(aList->myList), (Labels{"Armada", "Fleet", "Other"}))
        << "a new model appears at once";
    selectItem(aList->myList, "Other");
    // Edit opens the second model dialog, which renames Other to Navy.
    click(aList->myEditButton);
    EXPECT_EQ(labels(aList->myList), (Labels{"Armada", "Fleet", "Navy"})) << "renamed in place";
    selectItem(aList->myList, "Navy");
    // OK chooses the selected model, Navy, for the frame.
    click(aList->myOkButton);
  });
  script->act<ModelDialog>([](ModelDialog* d) {
    d->myName->ChangeValue("Fleet");
    click(d->myOkButton);
    EXPECT_TRUE(d->IsModal()) << "another model's name";
    EXPECT_EQ(wxWindow::FindFocus(), d->myName);
    d->myName->ChangeValue("Armada");
    click(d->myOkButton);
  });
  script->message();
  script->act<ModelDialog>([](ModelDialog* d) {
    d->myName->ChangeValue("Navy");
    click(d->myOkButton);
  });
  sendCommand(frame, OpenModelCommand);
  ASSERT_EQ(script->messages.size(), 1u);
  EXPECT_EQ(script->messages[0].text, "There is another model with this name, Select another");
  // The title names the chosen model.
  EXPECT_EQ(str(frame->GetTitle()), "Kov Zelkor - [Navy]");
  // The frame holds the model that was named Other.
  EXPECT_EQ(frame->myModel, other.operator ZKModel*());
  EXPECT_FALSE(other->getClosed()) << "a renamed model counts as changed";
}

}  // namespace
