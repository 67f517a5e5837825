// AssociationDialog.cpp: the association dialog's controls, panels,
// checks and saving.
#include <zelkor/gui/AssociationDialog.h>

#include <zelkor/editing/DesignRules.h>
#include <zelkor/gui/DialogSaving.h>
#include <zelkor/gui/NameControls.h>
#include <zelkor/gui/Text.h>
#include <zelkor/model/DesignLabels.h>

using namespace zelkor;

// Routes OK, Cancel and the two plurality choices by their ids; the other controls are only read
// when OK is pressed.
wxBEGIN_EVENT_TABLE(AssociationDialog, wxDialog)
  EVT_BUTTON(AssociationDialog::OkId, AssociationDialog::onOK)
  EVT_BUTTON(AssociationDialog::CancelId, AssociationDialog::onCancel)
  EVT_CHOICE(AssociationDialog::PluralityId, AssociationDialog::onPluralitySelected)
  EVT_CHOICE(AssociationDialog::PartnerPluralityId, AssociationDialog::onPartnerPluralitySelected)
wxEND_EVENT_TABLE()

namespace {

// The grid: label and field columns of the two panels, and the rows.
const int kLeftLabel = 7, kLeftField = 61, kRightLabel = 202, kRightField = 256;
// The top of each of the five rows, 28 pixels apart. Labels sit 4 pixels lower so their text lines
// up with the 24-pixel fields.
const int kRows[] = {7, 35, 63, 91, 119};
const wxSize kLabel(50, 24);
const wxSize kField(137, 24);

wxStaticText* label(wxWindow* aParent, const char* aText, int aColumn, int aRow) {
  return new wxStaticText(aParent, wxID_ANY, aText, wxPoint(aColumn, kRows[aRow] + 4), kLabel);
}

// Both plurality choices start at "Many", which is why the constructor fills both last rows with
// storage items.
wxChoice* pluralityChoice(wxWindow* aParent, int anId, int aColumn) {
  wxChoice* choice = new wxChoice(aParent, anId, wxPoint(aColumn, kRows[3]), kField);
  choice->Append("One");
  choice->Append("Many");
  choice->SetStringSelection("Many");
  return choice;
}

void selectIfOffered(wxChoice* aChoice, const String& aText) {
  wxString text = toWx(aText);
  // The search is case-sensitive. A stored value that the choice does not offer leaves the current
  // selection as it was.
  if (aChoice->FindString(text, true) != wxNOT_FOUND) aChoice->SetStringSelection(text);
}

}  // namespace

AssociationDialog::AssociationDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle)
    : wxDialog(aParent, anId, aTitle, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU, "dialog"),
      myClassesByName(String::hash, 25, 25) {
  SetSize(404, 210);
  Centre(wxBOTH);
  label(this, "Name:", kLeftLabel, 0);
  myName = new wxTextCtrl(this, wxID_ANY, "", wxPoint(kLeftField, kRows[0]), wxSize(333, 24));
  label(this, "From:", kLeftLabel, 1);
  myClassLabel = new NameLabel(this, "MyClass", wxPoint(kLeftField, kRows[1] + 4), kField);
  label(this, "To:", kRightLabel, 1);
  myPartnerClass = new NameChoice(this, wxID_ANY, wxPoint(kRightField, kRows[1]), kField);
  label(this, "Role:", kLeftLabel, 2);
  myRoleName = new wxTextCtrl(this, wxID_ANY, "", wxPoint(kLeftField, kRows[2]), kField);
  label(this, "Role:", kRightLabel, 2);
  myPartnerRoleName = new wxTextCtrl(this, wxID_ANY, "", wxPoint(kRightField, kRows[2]), kField);
  label(this, "Plurality:", kLeftLabel, 3);
  myPlurality = pluralityChoice(this, PluralityId, kLeftField);
  label(this, "Plurality:", kRightLabel, 3);
  myPartnerPlurality = pluralityChoice(this, PartnerPluralityId, kRightField);
  myRuleLabel = label(this, "Storage:", kLeftLabel, 4);
  myRule = new wxChoice(this, wxID_ANY, wxPoint(kLeftField, kRows[4]), kField);
  myPartnerRuleLabel = label(this, "Storage:", kRightLabel, 4);
  myPartnerRule = new wxChoice(this, wxID_ANY, wxPoint(kRightField, kRows[4]), kField);
  fillStorageChoice(myRule);
  fillStorageChoice(myPartnerRule);
  myOkButton = new wxButton(this, OkId, "OK", wxPoint(114, 150), wxSize(86, 28));
  myCancelButton = new wxButton(this, CancelId, "Cancel", wxPoint(208, 150), wxSize(86, 28));
  myOkButton->SetDefault();
  // Escape cancels as Cancel does, which has an id of its own.
  SetEscapeId(CancelId);
  myLayout.adopt(this);
}

AssociationDialog::~AssociationDialog() {
  myClassesByName.clear();
  myModel = nullptr;
  myClass = nullptr;
  myAssociation = nullptr;
  myPartnerRole = nullptr;
  myRole = nullptr;
}

void AssociationDialog::fillRuleChoice(wxChoice* aChoice) {
  aChoice->Clear();
  aChoice->Append("Cascading");
  aChoice->Append("Restricted");
  aChoice->SetStringSelection("Restricted");
}

void AssociationDialog::fillStorageChoice(wxChoice* aChoice) {
  aChoice->Clear();
  aChoice->Append("List");
  aChoice->Append("Vector");
  aChoice->SetStringSelection("List");
}

void AssociationDialog::showRow(const Panel& aPanel) {
  // The last row changes meaning with plurality: a One end picks a rule (default Restricted), a
  // Many end a storage kind (default List). Clearing the choice drops whatever was picked there
  // before.
  if (aPanel.plurality->GetStringSelection() == "One") {
    aPanel.label->SetLabel("Rule:");
    fillRuleChoice(aPanel.rule);
  } else {
    aPanel.label->SetLabel("Storage:");
    fillStorageChoice(aPanel.rule);
  }
}

void AssociationDialog::pluralityChosen(const Panel& aPanel, const Panel& anOther) {
  showRow(aPanel);
  // Two One ends are not offered. Picking One on the left while the right is One switches the
  // right to Many and rebuilds its last row, which then shows storage List.
  if (aPanel.plurality->GetStringSelection() == "One" &&
      anOther.plurality->GetStringSelection() == "One") {
    anOther.plurality->SetStringSelection("Many");
    showRow(anOther);
  }
}

// The last rows' labels and items changed: they may need more room.
void AssociationDialog::onPluralitySelected(wxCommandEvent&) {
  pluralityChosen(leftPanel(), rightPanel());
  myLayout.fit();
}

void AssociationDialog::onPartnerPluralitySelected(wxCommandEvent&) {
  pluralityChosen(rightPanel(), leftPanel());
  myLayout.fit();
}

void AssociationDialog::offerPartner(ZKClass* aClass) {
  myPartnerClass->Append(toWx(aClass->getName()));
  // The name shown in the choice is also the key that chosenPartner() later uses to look up the
  // class.
  myClassesByName.set(aClass->getName(), Pointer<ZKClass>(aClass));
}

void AssociationDialog::load(ZKRole* aRole) {
  myRole = aRole;
  // Saving keeps the partner class: the choice shows it and takes no other.
  myPartnerClass->Enable(false);
  myAssociation = aRole->getAssociation();
  myPartnerRole = partnerRole(aRole);
  if (myAssociation != nullptr) myName->ChangeValue(toWx(myAssociation->getName()));
  myRoleName->ChangeValue(toWx(aRole->getName()));
  // Without a partner role, the right panel and both pluralities keep their defaults.
  if (myPartnerRole == nullptr) return;
  myPartnerRoleName->ChangeValue(toWx(myPartnerRole->getName()));
  if (ZKClass* partner = myPartnerRole->getOwner(); partner != nullptr) {
    selectIfOffered(myPartnerClass, partner->getName());
  }
  selectIfOffered(myPlurality, aRole->getPlurality());
  selectIfOffered(myPartnerPlurality, myPartnerRole->getPlurality());
  // pluralityChosen rebuilds the left row, and rebuilds the right row only when both sides are
  // One. showRow then rebuilds the right row for the plurality just loaded.
  pluralityChosen(leftPanel(), rightPanel());
  showRow(rightPanel());
  // This runs after the rows are rebuilt, because rebuilding resets them to their defaults. Each
  // side then gets its role's rule when its plurality is One, or its role type as storage when it
  // is Many.
  for (auto [panel, role] : {std::pair{leftPanel(), static_cast<ZKRole*>(myRole)},
                             std::pair{rightPanel(), static_cast<ZKRole*>(myPartnerRole)}}) {
    bool one = panel.plurality->GetStringSelection() == "One";
    selectIfOffered(panel.rule, one ? role->getRule() : role->getRoleType());
  }
}

ZKClass* AssociationDialog::chosenPartner() const {
  Pointer<ZKClass> partner;
  // With no selection the lookup is skipped and the default-constructed Pointer is returned.
  if (myPartnerClass->GetSelection() != wxNOT_FOUND) {
    myClassesByName.get(fromWx(myPartnerClass->GetStringSelection()), partner);
  }
  return partner;
}

void AssociationDialog::onOK(wxCommandEvent&) {
  showingErrors(nullptr, "Error:", [this] {
    AssociationValues values{fromWx(myName->GetValue()),
                             {fromWx(myRoleName->GetValue()),
                              fromWx(myPlurality->GetStringSelection()),
                              fromWx(myRule->GetStringSelection())},
                             {fromWx(myPartnerRoleName->GetValue()),
                              fromWx(myPartnerPlurality->GetStringSelection()),
                              fromWx(myPartnerRule->GetStringSelection())},
                             chosenPartner()};
    Refusal refusal = checkAssociation(myModel, myClass, myRole, values);
    if (refusal) {
      // Indexed by refusal.field, so the order of this array must follow that enumeration. A null
      // entry passes no control to showRefusal for that field.
      wxWindow* fields[] = {myName, myRoleName, myPartnerRoleName, nullptr, myPartnerClass,
                            nullptr};
      showRefusal(refusal, fields[static_cast<int>(refusal.field)]);
      return;
    }
    saveAndClose(this, [&] {
      // saveAssociation returns the role as stored, and the partner role and association are read
      // back from it, so a later save works on what was just written.
      myRole = saveAssociation(*theSchema, myModel, myClass, myRole, values);
      myPartnerRole = partnerRole(myRole);
      myAssociation = myRole->getAssociation();
    });
  });
}

// Closes the dialog with wxCANCEL and saves nothing.
void AssociationDialog::onCancel(wxCommandEvent&) { EndModal(wxCANCEL); }
