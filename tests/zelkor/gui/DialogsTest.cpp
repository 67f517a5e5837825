// The design dialogs as the main frame opens them: their controls and
// first state, loading an existing item, the length field's rules and key
// filter, the association panels' rules, and a screenshot of each.
#include "DesignFixture.h"
#include "LayoutCheck.h"

#include <zelkor/gui/AssociationDialog.h>
#include <zelkor/gui/AttributeDialog.h>
#include <zelkor/gui/ClassDialog.h>
#include <zelkor/gui/ConnectDialog.h>
#include <zelkor/gui/ModelDialog.h>
#include <zelkor/gui/ModelListDialog.h>
#include <zelkor/gui/Text.h>

#include <wx/settings.h>
#include <wx/uiaction.h>

#include <cstdio>

namespace {

using namespace kovtest;
using namespace zelkor;

// Every test starts with the design Fleet open in the frame, so the dialogs see Vehicle, Car and
// Owner.
class DialogsTest : public DesignTest {
protected:
  // Makes a T titled aTitle, shows it, and presses Escape with the focus
  // in its aFocus, as the user does: that must end it with the Cancel code.
  template <class T, class Control>
  void expectEscapeCancels(const char* aTitle, Control* T::*aFocus) {
    SCOPED_TRACE(aTitle);
    // The dialog is built here rather than by a frame command, and aFocus, a pointer to one of its
    // control members, names the control that gets the focus.
    T dialog(frame, wxID_ANY, aTitle);
    // The control is looked up before showing and captured by value, since the queued action only
    // needs the window.
    wxWindow* focus = dialog.*aFocus;
    script->act<T>([focus](T* aShown) {
      focusOn(focus);
      // wxUIActionSimulator sends a real key press through the toolkit, so the dialog's own key
      // handling decides the result.
      wxUIActionSimulator keys;
      keys.Char(WXK_ESCAPE);
      // The key arrives through the event loop, so events are pumped until the dialog leaves its
      // modal loop.
      pumpUntil([&] { return !aShown->IsModal(); }, "Escape to close the dialog");
    });
    EXPECT_EQ(dialog.ShowModal(), wxCANCEL);
    script->finish();
  }

  // Gives aWindow the keyboard's focus and waits until it has it.
  static void focusOn(wxWindow* aWindow) {
    // Focus changes arrive through the event loop, so the focus is polled for rather than assumed
    // right after SetFocus.
    aWindow->SetFocus();
    pumpUntil([&] { return wxWindow::FindFocus() == aWindow; }, "the focus");
  }

  // Saves a screenshot and prints its path, so the picture can be found after the run.
  void shoot(wxWindow* aWindow, const std::string& aName) {
    std::string path = screenshot(aWindow, aName);
    EXPECT_TRUE(std::filesystem::exists(path));
    std::printf("screenshot: %s\n", path.c_str());
  }
};

// The type choice's items, in the order the attribute dialog lists them.
const Labels kTypes = {"String", "int",    "unsigned int", "long",      "unsigned long",
                       "float",  "double", "bool",         "Timestamp", "Blob"};

TEST_F(DialogsTest, ANewClassOffersEveryClassAsParent) {
  script->act<ClassDialog>([this](ClassDialog* aDialog) {
    EXPECT_EQ(str(aDialog->GetTitle()), "Class Properties");
    EXPECT_TRUE(atLeast(aDialog, wxSize(300, 179)));
    EXPECT_EQ(str(aDialog->myName->GetValue()), "");
    EXPECT_EQ(items(aDialog->myParent), (Labels{"<none>", "Vehicle", "Car", "Owner"}));
    EXPECT_EQ(str(aDialog->myParent->GetStringSelection()), "<none>");
    EXPECT_FALSE(aDialog->myAbstract->GetValue());
    EXPECT_EQ(str(aDialog->myVersion->GetLabel()), "0 (unchanged)");
    EXPECT_EQ(aDialog->myOkButton->GetId(), 3201);
    EXPECT_EQ(aDialog->myCancelButton->GetId(), 3202);
    // A new class has no class of its own yet, only its model.
    EXPECT_EQ(aDialog->myClass, nullptr);
    // fleet is a Pointer; operator ZKModel* gives the raw pointer that EXPECT_EQ can compare with
    // myModel.
    EXPECT_EQ(aDialog->myModel, fleet.operator ZKModel*());
    shoot(aDialog, "zelkor-class-dialog.png");
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, NewClassCommand);
}

TEST_F(DialogsTest, AClasssPropertiesShowItAndNeverOfferItAsItsOwnParent) {
  selectItem(frame->myClassList, "Car : Vehicle");
  script->act<ClassDialog>([this](ClassDialog* aDialog) {
    EXPECT_EQ(str(aDialog->myName->GetValue()), "Car");
    // Car itself is missing from the parents, so a class cannot be made its own parent.
    EXPECT_EQ(items(aDialog->myParent), (Labels{"<none>", "Vehicle", "Owner"}));
    EXPECT_EQ(str(aDialog->myParent->GetStringSelection()), "Vehicle");
    EXPECT_FALSE(aDialog->myAbstract->GetValue());
    // The fixture generated the design once, so every item is at version 1 with no changes.
    EXPECT_EQ(str(aDialog->myVersion->GetLabel()), "1 (unchanged)");
    EXPECT_EQ(aDialog->myClass, car.operator ZKClass*());
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, PropertiesCommand);

  selectItem(frame->myClassList, "Vehicle");
  // Clearing Vehicle's closed flag after generation is what the version label then reports as "1
  // (with changes)".
  change([this] { vehicle->setClosed(false); });
  selectItem(frame->myClassList, "Vehicle");
  script->act<ClassDialog>([](ClassDialog* aDialog) {
    // Vehicle was built abstract and without a parent.
    EXPECT_TRUE(aDialog->myAbstract->GetValue());
    EXPECT_EQ(str(aDialog->myParent->GetStringSelection()), "<none>");
    EXPECT_EQ(str(aDialog->myVersion->GetLabel()), "1 (with changes)");
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, PropertiesCommand);
}

TEST_F(DialogsTest, ANewAttributeIsAStringWithAnEmptyLength) {
  selectItem(frame->myClassList, "Owner");
  script->act<AttributeDialog>([this](AttributeDialog* aDialog) {
    EXPECT_EQ(str(aDialog->GetTitle()), "Attribute Properties");
    EXPECT_TRUE(atLeast(aDialog, wxSize(300, 151)));
    EXPECT_EQ(items(aDialog->myType), kTypes);
    EXPECT_EQ(aDialog->myType->GetId(), 3303);
    EXPECT_EQ(str(aDialog->myType->GetStringSelection()), "String");
    EXPECT_EQ(str(aDialog->myName->GetValue()), "");
    // A new attribute starts as a String whose length field is empty but enabled.
    EXPECT_EQ(str(aDialog->myLength->GetValue()), "");
    EXPECT_TRUE(aDialog->myLength->IsEnabled());
    EXPECT_EQ(aDialog->myOkButton->GetId(), 3301);
    EXPECT_EQ(aDialog->myCancelButton->GetId(), 3302);
    EXPECT_EQ(aDialog->myClass, owner.operator ZKClass*());
    shoot(aDialog, "zelkor-attribute-dialog.png");

    choose(aDialog->myType, "int");
    // A type without a length disables and empties the field and paints it in the button face
    // colour.
    EXPECT_FALSE(aDialog->myLength->IsEnabled());
    EXPECT_EQ(str(aDialog->myLength->GetValue()), "");
    EXPECT_EQ(aDialog->myLength->GetBackgroundColour(),
              wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    choose(aDialog->myType, "String");
    EXPECT_TRUE(aDialog->myLength->IsEnabled());
    // Coming back to String fills a new attribute's length with 30.
    EXPECT_EQ(str(aDialog->myLength->GetValue()), "30") << "a new String is offered 30";
    EXPECT_EQ(aDialog->myLength->GetBackgroundColour(),
              wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, NewAttributeCommand);
}

TEST_F(DialogsTest, AnAttributesPropertiesShowItsTypeAndStoredLength) {
  selectItem(frame->myClassList, "Vehicle");
  selectItem(frame->myAttributeList, "Plate : String(12)");
  script->act<AttributeDialog>([this](AttributeDialog* aDialog) {
    EXPECT_EQ(aDialog->myAttribute, plate.operator ZKAttribute*());
    EXPECT_EQ(str(aDialog->myName->GetValue()), "Plate");
    EXPECT_EQ(str(aDialog->myType->GetStringSelection()), "String");
    EXPECT_EQ(str(aDialog->myLength->GetValue()), "12");
    EXPECT_TRUE(aDialog->myLength->IsEnabled());
    // ChangeValue sets the text without sending a text event.
    aDialog->myLength->ChangeValue("99");
    choose(aDialog->myType, "Blob");
    EXPECT_EQ(str(aDialog->myLength->GetValue()), "");
    choose(aDialog->myType, "String");
    // Leaving String drops the typed 99, and coming back restores the stored 12.
    EXPECT_EQ(str(aDialog->myLength->GetValue()), "12") << "the stored length, not the typed one";
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, PropertiesCommand);

  selectItem(frame->myClassList, "Car : Vehicle");
  selectItem(frame->myAttributeList, "Seats : int");
  script->act<AttributeDialog>([](AttributeDialog* aDialog) {
    EXPECT_EQ(str(aDialog->myType->GetStringSelection()), "int");
    // An int's length field is off and empty from the start.
    EXPECT_FALSE(aDialog->myLength->IsEnabled());
    EXPECT_EQ(str(aDialog->myLength->GetValue()), "");
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, PropertiesCommand);
}

TEST_F(DialogsTest, TheLengthFieldTakesDigitsAndEditingKeysOnly) {
  struct Case {
    int key;
    bool passes;
  };
  // Digits and the editing and moving keys pass; signs, points, letters, space and Up/Down are
  // stopped; Tab and both Return keys pass so the dialog gets them, as the next test checks.
  const Case cases[] = {{'0', true},      {'7', true},        {'9', true},       {WXK_BACK, true},
                        {WXK_DELETE, true}, {WXK_HOME, true}, {WXK_END, true},   {WXK_LEFT, true},
                        {WXK_RIGHT, true}, {'a', false},      {'-', false},      {'+', false},
                        {'.', false},      {' ', false},      {WXK_UP, false},   {WXK_DOWN, false},
                        {WXK_TAB, true},   {WXK_RETURN, true}, {WXK_NUMPAD_ENTER, true}};
  // passes is checked on its own first, then the same filter is driven by real key presses.
  for (const Case& c : cases) EXPECT_EQ(NumericTextCtrl::passes(c.key), c.passes) << c.key;

  // Typed for real: the keys go through the toolkit to the focused field.
  selectItem(frame->myClassList, "Owner");
  std::string typed;
  script->act<AttributeDialog>([&typed](AttributeDialog* aDialog) {
    aDialog->myLength->SetFocus();
    pumpUntil([&] { return wxWindow::FindFocus() == aDialog->myLength; }, "the length field's focus");
    wxUIActionSimulator keys;
    // "1a2" loses its letter, leaving "12".
    keys.Text("1a2");
    // Typing arrives through the event loop; two characters mean both digits were taken.
    pumpUntil([&] { return aDialog->myLength->GetValue().length() >= 2; }, "the typed digits");
    typed = str(aDialog->myLength->GetValue());
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, NewAttributeCommand);
  // Checked after the dialog closed, on the value copied out before Cancel.
  EXPECT_EQ(typed, "12");
}

// Tab leaves the length field for the next control, and Return in it is
// the dialog's OK, as in every other field.
TEST_F(DialogsTest, TabAndReturnInTheLengthFieldReachTheDialog) {
  selectItem(frame->myClassList, "Owner");
  script->act<AttributeDialog>([](AttributeDialog* aDialog) {
    // The name is set so that the Return later can save the attribute.
    aDialog->myName->ChangeValue("Born");
    focusOn(aDialog->myLength);
    wxUIActionSimulator keys;
    keys.Char(WXK_TAB);
    // pumpUntil's answer is checked, so a Tab that never moves the focus is reported as a failure.
    EXPECT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() != aDialog->myLength; },
                          "Tab to leave the length field"));
    focusOn(aDialog->myLength);
    keys.Text("12");
    keys.Char(WXK_RETURN);
    // Return ends the dialog as OK would.
    pumpUntil([&] { return !aDialog->IsModal(); }, "Return to save the attribute");
  });
  sendCommand(frame, NewAttributeCommand);
  // Stays -1 if no attribute named Born was saved.
  int bornLength = -1;
  for (ZKAttribute* attribute : elementsOf(owner->getAttributes())) {
    if (attribute->getName() == "Born") bornLength = attribute->getDataSize();
  }
  EXPECT_EQ(bornLength, 12) << "Return saved the attribute with the typed length";
}

// Escape in any dialog is its Cancel.
TEST_F(DialogsTest, EscapeCancelsEveryDialog) {
  // The focused control differs per dialog, putting the Escape in a text field, a list or the
  // length field.
  expectEscapeCancels<ConnectDialog>("Connect to Data...", &ConnectDialog::myUserText);
  expectEscapeCancels<ModelListDialog>("Select a Model", &ModelListDialog::myList);
  expectEscapeCancels<ModelDialog>("Model Properties", &ModelDialog::myName);
  expectEscapeCancels<ClassDialog>("Class Properties", &ClassDialog::myName);
  expectEscapeCancels<AttributeDialog>("Attribute Properties", &AttributeDialog::myLength);
  expectEscapeCancels<AssociationDialog>("Association Properties",
                                         &AssociationDialog::myRoleName);
  // No dialog raised a message box on the way out.
  EXPECT_TRUE(script->messages.empty());
}

TEST_F(DialogsTest, ANewAssociationHasTwoManyEndsStoredAsLists) {
  selectItem(frame->myClassList, "Owner");
  script->act<AssociationDialog>([this](AssociationDialog* aDialog) {
    EXPECT_EQ(str(aDialog->GetTitle()), "Association Properties");
    EXPECT_TRUE(atLeast(aDialog, wxSize(404, 210)));
    EXPECT_EQ(str(aDialog->myClassLabel->GetLabel()), "Owner");
    // The selected class Owner is among the partners, so an association from a class to itself can
    // be drawn.
    EXPECT_EQ(items(aDialog->myPartnerClass), (Labels{"Vehicle", "Car", "Owner"}))
        << "the selected class is offered too";
    // No partner is chosen until the user picks one.
    EXPECT_EQ(aDialog->myPartnerClass->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(aDialog->myPartnerClass->IsEnabled());
    for (wxTextCtrl* field : {aDialog->myName, aDialog->myRoleName, aDialog->myPartnerRoleName}) {
      EXPECT_EQ(str(field->GetValue()), "");
    }
    for (wxChoice* plurality : {aDialog->myPlurality, aDialog->myPartnerPlurality}) {
      EXPECT_EQ(items(plurality), (Labels{"One", "Many"}));
      // Both ends start as Many, stored as a List.
      EXPECT_EQ(str(plurality->GetStringSelection()), "Many");
    }
    for (wxChoice* rule : {aDialog->myRule, aDialog->myPartnerRule}) {
      EXPECT_EQ(items(rule), (Labels{"List", "Vector"}));
      EXPECT_EQ(str(rule->GetStringSelection()), "List");
    }
    EXPECT_EQ(str(aDialog->myRuleLabel->GetLabel()), "Storage:");
    EXPECT_EQ(str(aDialog->myPartnerRuleLabel->GetLabel()), "Storage:");
    EXPECT_EQ(aDialog->myPlurality->GetId(), 3404);
    EXPECT_EQ(aDialog->myPartnerPlurality->GetId(), 3405);
    EXPECT_EQ(aDialog->myOkButton->GetId(), 3401);
    EXPECT_EQ(aDialog->myCancelButton->GetId(), 3402);
    EXPECT_EQ(aDialog->myClass, owner.operator ZKClass*());
    EXPECT_EQ(aDialog->myRole, nullptr);
    shoot(aDialog, "zelkor-association-dialog.png");
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, NewAssociationCommand);
}

// The last row follows the plurality, and the two ends are never both One.
TEST_F(DialogsTest, ThePanelsFollowTheirPlurality) {
  selectItem(frame->myClassList, "Owner");
  script->act<AssociationDialog>([](AssociationDialog* aDialog) {
    // Renders one end as its plurality, rule label, chosen rule and the rule's first two items, so
    // one string shows the whole panel.
    auto panel = [](wxChoice* aPlurality, wxStaticText* aLabel, wxChoice* aRule) {
      return str(aPlurality->GetStringSelection()) + " " + str(aLabel->GetLabel()) + " " +
             str(aRule->GetStringSelection()) + " [" + str(aRule->GetString(0)) + "," +
             str(aRule->GetString(1)) + "]";
    };
    auto left = [&] { return panel(aDialog->myPlurality, aDialog->myRuleLabel, aDialog->myRule); };
    auto right = [&] {
      return panel(aDialog->myPartnerPlurality, aDialog->myPartnerRuleLabel, aDialog->myPartnerRule);
    };
    // A One end offers the rules Cascading and Restricted with Restricted chosen; a Many end
    // offers List and Vector storage with List chosen.
    const std::string one = "One Rule: Restricted [Cascading,Restricted]";
    const std::string many = "Many Storage: List [List,Vector]";

    choose(aDialog->myPlurality, "One");
    EXPECT_EQ(left(), one);
    EXPECT_EQ(right(), many);
    // Set without an event so the next choice on the left can be seen to leave it alone.
    aDialog->myPartnerRule->SetStringSelection("Vector");
    choose(aDialog->myPlurality, "Many");
    EXPECT_EQ(left(), many);
    EXPECT_EQ(str(aDialog->myPartnerRule->GetStringSelection()), "Vector")
        << "choosing Many leaves the other panel alone";
    choose(aDialog->myPlurality, "One");
    // With the left still One, choosing One on the right turns the left to Many.
    choose(aDialog->myPartnerPlurality, "One");
    EXPECT_EQ(right(), one);
    EXPECT_EQ(left(), many) << "both One turns the other end to Many";
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, NewAssociationCommand);
}

// The role passed in is shown on the left, whichever end it is.
TEST_F(DialogsTest, AnAssociationsPropertiesShowTheSelectedClassesEndOnTheLeft) {
  struct Case {
    const char* classItem;
    const char* associationItem;
    Labels left, right;  // role, plurality, rule label, rule; partner class first on the right
  };
  // An association row reads name, partner role and partner class with (*) for a Many end or (1)
  // for a One end; the two cases open the same Ownership from its two ends.
  const Case cases[] = {
      {"Owner", "Ownership Vehicles Vehicle(*)", {"Owner", "One", "Rule:", "Cascading"},
       {"Vehicle", "Vehicles", "Many", "Storage:", "List"}},
      {"Vehicle", "Ownership Owner Owner(1)", {"Vehicles", "Many", "Storage:", "List"},
       {"Owner", "Owner", "One", "Rule:", "Cascading"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classItem);
    selectItem(frame->myClassList, c.classItem);
    selectItem(frame->myAssociationList, c.associationItem);
    Labels left, right;
    std::string name;
    bool partnerFixed = false;
    script->act<AssociationDialog>([&](AssociationDialog* aDialog) {
      name = str(aDialog->myName->GetValue());
      // An association keeps its classes: the partner is shown, not offered.
      partnerFixed = !aDialog->myPartnerClass->IsEnabled();
      left = {str(aDialog->myRoleName->GetValue()), str(aDialog->myPlurality->GetStringSelection()),
              str(aDialog->myRuleLabel->GetLabel()), str(aDialog->myRule->GetStringSelection())};
      right = {str(aDialog->myPartnerClass->GetStringSelection()),
               str(aDialog->myPartnerRoleName->GetValue()),
               str(aDialog->myPartnerPlurality->GetStringSelection()),
               str(aDialog->myPartnerRuleLabel->GetLabel()),
               str(aDialog->myPartnerRule->GetStringSelection())};
      click(aDialog->myCancelButton);
    });
    sendCommand(frame, PropertiesCommand);
    EXPECT_EQ(name, "Ownership");
    EXPECT_TRUE(partnerFixed);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
  }
}

TEST_F(DialogsTest, TheModelDialogShowsVersionAndLastGeneration) {
  // The last generation time, formatted as the dialog is expected to show it.
  std::string generated =
      str(toWx(fleet->getClosingTime().asString("%a, %b %d, %Y %H:%M:%S")));
  // New and Edit each open a ModelDialog while the list stays up; the two ModelDialog actions
  // below are queued in that order, the first for New and the second for Fleet.
  script->act<ModelListDialog>([&](ModelListDialog* aList) {
    EXPECT_TRUE(aList->myNewButton->IsEnabled());
    EXPECT_TRUE(aList->myEditButton->IsEnabled());
    shoot(aList, "zelkor-model-list-dialog.png");
    click(aList->myNewButton);
    selectItem(aList->myList, "Fleet");
    click(aList->myEditButton);
    click(aList->myCancelButton);
  });
  script->act<ModelDialog>([this](ModelDialog* aDialog) {
    EXPECT_EQ(str(aDialog->GetTitle()), "Model Properties");
    EXPECT_TRUE(atLeast(aDialog, wxSize(300, 150)));
    EXPECT_EQ(str(aDialog->myName->GetValue()), "");
    // A new model is at version 0 and has never been generated.
    EXPECT_EQ(str(aDialog->myVersion->GetLabel()), "0");
    EXPECT_EQ(str(aDialog->myGeneration->GetLabel()), "None yet");
    EXPECT_EQ(aDialog->myOkButton->GetId(), 3101);
    EXPECT_EQ(aDialog->myCancelButton->GetId(), 3102);
    EXPECT_EQ(aDialog->myModel, nullptr);
    shoot(aDialog, "zelkor-model-dialog.png");
    click(aDialog->myCancelButton);
  });
  script->act<ModelDialog>([&](ModelDialog* aDialog) {
    EXPECT_EQ(str(aDialog->myName->GetValue()), "Fleet");
    EXPECT_EQ(str(aDialog->myVersion->GetLabel()), "1 (unchanged)");
    EXPECT_EQ(str(aDialog->myGeneration->GetLabel()), generated);
    EXPECT_EQ(aDialog->myModel, fleet.operator ZKModel*());
    click(aDialog->myCancelButton);
  });
  sendCommand(frame, OpenModelCommand);
}

// What ShowModal answers: the message-box codes, wxOK after a save and
// wxCANCEL after Cancel.
TEST_F(DialogsTest, TheDialogsEndWithTheMessageBoxCodes) {
  {
    ClassDialog dialog(frame, wxID_ANY, "Class Properties");
    // Made without the frame, so the model the class belongs to is set directly.
    dialog.myModel = fleet;
    script->act<ClassDialog>([](ClassDialog* d) { click(d->myCancelButton); });
    EXPECT_EQ(dialog.ShowModal(), wxCANCEL);
    script->act<ClassDialog>([](ClassDialog* d) {
      d->myName->ChangeValue("Garage");
      click(d->myOkButton);
    });
    // The same dialog object is shown a second time; OK with a name saves and ends with wxOK.
    EXPECT_EQ(dialog.ShowModal(), wxOK);
  }
  {
    AttributeDialog dialog(frame, wxID_ANY, "Attribute Properties");
    dialog.myClass = owner;
    script->act<AttributeDialog>([](AttributeDialog* d) { click(d->myCancelButton); });
    EXPECT_EQ(dialog.ShowModal(), wxCANCEL);
    script->act<AttributeDialog>([](AttributeDialog* d) {
      d->myName->ChangeValue("Born");
      click(d->myOkButton);
    });
    EXPECT_EQ(dialog.ShowModal(), wxOK);
  }
  {
    AssociationDialog dialog(frame, wxID_ANY, "Association Properties");
    dialog.myModel = fleet;
    dialog.myClass = owner;
    dialog.offerPartner(car);
    script->act<AssociationDialog>([](AssociationDialog* d) { click(d->myCancelButton); });
    EXPECT_EQ(dialog.ShowModal(), wxCANCEL);
    script->act<AssociationDialog>([](AssociationDialog* d) {
      d->myName->ChangeValue("Driving");
      d->myRoleName->ChangeValue("Driver");
      d->myPartnerRoleName->ChangeValue("Driven");
      // The first item of the partner choice, filled by offerPartner above, is chosen.
      d->myPartnerClass->SetSelection(0);
      click(d->myOkButton);
    });
    EXPECT_EQ(dialog.ShowModal(), wxOK);
  }
  {
    // No model is set, so this dialog makes a new model, here Shop.
    ModelDialog dialog(frame, wxID_ANY, "Model Properties");
    script->act<ModelDialog>([](ModelDialog* d) { click(d->myCancelButton); });
    EXPECT_EQ(dialog.ShowModal(), wxCANCEL);
    script->act<ModelDialog>([](ModelDialog* d) {
      d->myName->ChangeValue("Shop");
      click(d->myOkButton);
    });
    EXPECT_EQ(dialog.ShowModal(), wxOK);
  }
  // None of the four saves produced a message box.
  EXPECT_TRUE(script->messages.empty());
}

}  // namespace
