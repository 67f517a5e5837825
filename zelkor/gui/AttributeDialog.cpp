// AttributeDialog.cpp: the attribute dialog's controls, checks and saving.
#include <zelkor/gui/AttributeDialog.h>

#include <zelkor/editing/DesignRules.h>
#include <zelkor/gui/DialogSaving.h>
#include <zelkor/gui/Text.h>

#include <wx/settings.h>

using namespace zelkor;

// OK and Cancel are routed by their own ids. Each change of the type choice goes to
// onTypeSelected, which refills the length field.
wxBEGIN_EVENT_TABLE(AttributeDialog, wxDialog)
  EVT_BUTTON(AttributeDialog::OkId, AttributeDialog::onOK)
  EVT_BUTTON(AttributeDialog::CancelId, AttributeDialog::onCancel)
  EVT_CHOICE(AttributeDialog::TypeId, AttributeDialog::onTypeSelected)
wxEND_EVENT_TABLE()

namespace {

// The length a new String attribute is offered.
const int kNewStringLength = 30;

}  // namespace

AttributeDialog::AttributeDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle)
    : wxDialog(aParent, anId, aTitle, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU, "dialog") {
  // The design puts labels at x 7 and fields at x 112, with rows 28 pixels apart (7, 35, 63, the
  // buttons at 91). myLayout.adopt below takes these as the designed places.
  SetSize(300, 151);
  Centre(wxBOTH);
  const wxSize label(108, 24);
  const wxSize field(177, 24);
  myNameLabel = new wxStaticText(this, wxID_ANY, "Name:", wxPoint(7, 7), label);
  myName = new wxTextCtrl(this, wxID_ANY, "", wxPoint(112, 7), field);
  myTypeLabel = new wxStaticText(this, wxID_ANY, "Type:", wxPoint(7, 35), label);
  myType = new wxChoice(this, TypeId, wxPoint(112, 35), field);
  for (const char* type : {"String", "int", "unsigned int", "long", "unsigned long", "float",
                           "double", "bool", "Timestamp", "Blob"}) {
    myType->Append(type);
  }
  // A new attribute starts as a "String", the one type with a length.
  myType->SetStringSelection("String");
  myLengthLabel = new wxStaticText(this, wxID_ANY, "Length:", wxPoint(7, 63), label);
  myLength = new NumericTextCtrl(this, wxID_ANY, "", wxPoint(112, 63), field);
  myOkButton = new wxButton(this, OkId, "OK", wxPoint(112, 91), wxSize(86, 28));
  myCancelButton = new wxButton(this, CancelId, "Cancel", wxPoint(201, 91), wxSize(86, 28));
  // Enter in a field presses OK.
  myOkButton->SetDefault();
  // Escape cancels as Cancel does, which has an id of its own.
  SetEscapeId(CancelId);
  // adopt reads the children present, so it must come after every control is created.
  myLayout.adopt(this);
}

AttributeDialog::~AttributeDialog() {
  myClass = nullptr;
  myAttribute = nullptr;
}

// ChangeValue sets the text without sending a text-change event. The system's window and
// button-face colours make the disabled field look greyed.
void AttributeDialog::applyLengthRule(const wxString& aType, int aLength) {
  if (aType == "String") {
    myLength->Enable(true);
    myLength->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    myLength->ChangeValue(wxString::Format("%d", aLength));
  } else {
    myLength->Enable(false);
    myLength->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    myLength->ChangeValue("");
  }
}

// FindString is case-sensitive here. A stored type missing from the ten leaves the choice as it
// was, yet the length rule still follows the stored type. Example: stored "String" with size 50
// shows an enabled "50".
void AttributeDialog::load(ZKAttribute* anAttribute) {
  myAttribute = anAttribute;
  myName->ChangeValue(toWx(anAttribute->getName()));
  wxString type = toWx(anAttribute->getDataType());
  if (myType->FindString(type, true) != wxNOT_FOUND) myType->SetStringSelection(type);
  applyLengthRule(type, anAttribute->getDataSize());
}

// The length comes from the edited attribute's stored size, not from what was typed. A new
// attribute (myAttribute null) gets 30, so picking "int" and then "String" shows "30".
void AttributeDialog::onTypeSelected(wxCommandEvent&) {
  applyLengthRule(myType->GetStringSelection(),
                  myAttribute != nullptr ? myAttribute->getDataSize() : kNewStringLength);
}

// The whole check runs inside showingErrors, so a throw while reading or checking becomes a box. A
// Length refusal focuses the length field; any other refusal focuses the name.
void AttributeDialog::onOK(wxCommandEvent&) {
  showingErrors(nullptr, "Error:", [this] {
    AttributeValues values{fromWx(myName->GetValue()), fromWx(myType->GetStringSelection()),
                           sizeValue(fromWx(myLength->GetValue()))};
    Refusal refusal = checkAttribute(myClass, myAttribute, values);
    if (refusal) {
      showRefusal(refusal, refusal.field == Field::Length ? myLength : myName);
      return;
    }
    // saveAndClose ends with wxOK only when the save threw nothing, so myAttribute is replaced
    // only by a saved attribute.
    saveAndClose(this,
                 [&] { myAttribute = saveAttribute(*theSchema, myClass, myAttribute, values); });
  });
}

void AttributeDialog::onCancel(wxCommandEvent&) { EndModal(wxCANCEL); }
