// ClassDialog.cpp: the class dialog's controls, checks and saving.
#include <zelkor/gui/ClassDialog.h>

#include <zelkor/editing/DesignRules.h>
#include <zelkor/gui/DialogSaving.h>
#include <zelkor/gui/NameControls.h>
#include <zelkor/gui/Text.h>

using namespace zelkor;

// Only the two buttons have handlers; the other controls are read when OK is pressed.
wxBEGIN_EVENT_TABLE(ClassDialog, wxDialog)
  EVT_BUTTON(ClassDialog::OkId, ClassDialog::onOK)
  EVT_BUTTON(ClassDialog::CancelId, ClassDialog::onCancel)
wxEND_EVENT_TABLE()

ClassDialog::ClassDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle)
    : wxDialog(aParent, anId, aTitle, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU, "dialog"),
      myClassesByName(String::hash, 25, 25) {
  // The rows lie 28 pixels apart (7, 35, 63, 91), with the buttons at 119.
  SetSize(300, 179);
  Centre(wxBOTH);
  const wxSize label(108, 24);
  const wxSize field(177, 24);
  myNameLabel = new wxStaticText(this, wxID_ANY, "Name:", wxPoint(7, 7), label);
  myName = new wxTextCtrl(this, wxID_ANY, "", wxPoint(112, 7), field);
  myParentLabel = new wxStaticText(this, wxID_ANY, "Parent:", wxPoint(7, 35), label);
  myParent = new NameChoice(this, wxID_ANY, wxPoint(112, 35), field);
  myParent->Append("<none>");
  myAbstractLabel = new wxStaticText(this, wxID_ANY, "Abstract:", wxPoint(7, 63), label);
  myAbstract = new wxCheckBox(this, wxID_ANY, "", wxPoint(112, 63), wxSize(176, 24));
  myVersionLabel = new wxStaticText(this, wxID_ANY, "Version:", wxPoint(7, 91), label);
  // The opener replaces this text with the edited class's version.
  myVersion = new wxStaticText(this, wxID_ANY, "0 (unchanged)", wxPoint(112, 91), wxSize(176, 24));
  myOkButton = new wxButton(this, OkId, "OK", wxPoint(112, 119), wxSize(86, 28));
  myCancelButton = new wxButton(this, CancelId, "Cancel", wxPoint(201, 119), wxSize(86, 28));
  myOkButton->SetDefault();
  // Escape cancels as Cancel does, which has an id of its own.
  SetEscapeId(CancelId);
  // adopt must follow the last control, since it takes the children present as the design.
  myLayout.adopt(this);
}

ClassDialog::~ClassDialog() {
  myClassesByName.clear();
  myModel = nullptr;
  myClass = nullptr;
}

// The choice text and the table key are the same name, which is what chosenParent looks up.
void ClassDialog::offerParent(ZKClass* aClass) {
  myParent->Append(toWx(aClass->getName()));
  myClassesByName.set(aClass->getName(), Pointer<ZKClass>(aClass));
}

ZKClass* ClassDialog::chosenParent() const {
  String name = fromWx(myParent->GetStringSelection());
  Pointer<ZKClass> parent;
  if (name != "<none>") myClassesByName.get(name, parent);
  return parent;
}

void ClassDialog::onOK(wxCommandEvent&) {
  showingErrors(nullptr, "Error:", [this] {
    ClassValues values{fromWx(myName->GetValue()), chosenParent(), myAbstract->GetValue()};
    Refusal refusal = checkClass(myModel, myClass, values);
    if (refusal) {
      // The cast gives the conditional one pointer type, since wxChoice* and wxTextCtrl* have none
      // in common.
      showRefusal(refusal, refusal.field == Field::Parent ? static_cast<wxWindow*>(myParent)
                                                           : myName);
      return;
    }
    // myClass becomes the saved class only when saveClass returns.
    saveAndClose(this, [&] { myClass = saveClass(*theSchema, myModel, myClass, values); });
  });
}

void ClassDialog::onCancel(wxCommandEvent&) { EndModal(wxCANCEL); }
