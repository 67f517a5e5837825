// ModelDialog.cpp: the model properties dialog.
#include <zelkor/gui/ModelDialog.h>

#include <zelkor/editing/DesignRules.h>
#include <zelkor/gui/DialogSaving.h>
#include <zelkor/gui/Text.h>

using namespace zelkor;

// OK and Cancel are bound through their own ids, not the toolkit's standard ones.
wxBEGIN_EVENT_TABLE(ModelDialog, wxDialog)
  EVT_BUTTON(ModelDialog::OkId, ModelDialog::onOk)
  EVT_BUTTON(ModelDialog::CancelId, ModelDialog::onCancel)
wxEND_EVENT_TABLE()

ModelDialog::ModelDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle)
    : wxDialog(aParent, anId, aTitle, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU, "dialog") {
  // Fixed pixel places and sizes. The FittedLayout adopted at the end grows them to the toolkit's
  // sizes.
  SetSize(300, 150);
  Centre(wxBOTH);
  const wxSize label(108, 24);
  const wxSize value(176, 24);
  myNameLabel = new wxStaticText(this, wxID_ANY, "Name:", wxPoint(7, 7), label);
  myVersionLabel = new wxStaticText(this, wxID_ANY, "Version:", wxPoint(7, 35), label);
  myVersion = new wxStaticText(this, wxID_ANY, "0", wxPoint(112, 35), value);
  myGenerationLabel = new wxStaticText(this, wxID_ANY, "Last Generation:", wxPoint(7, 63), label);
  myGeneration = new wxStaticText(this, wxID_ANY, "None yet", wxPoint(112, 63), value);
  myName = new wxTextCtrl(this, wxID_ANY, "", wxPoint(112, 7), wxSize(177, 24), 0,
                          wxDefaultValidator, "text");
  myOkButton = new wxButton(this, OkId, "OK", wxPoint(112, 91), wxSize(86, 28));
  myCancelButton = new wxButton(this, CancelId, "Cancel", wxPoint(201, 91), wxSize(86, 28));
  myOkButton->SetDefault();
  // Escape cancels as Cancel does, which has an id of its own.
  SetEscapeId(CancelId);
  // Comes last, so that every control already exists when the layout takes them.
  myLayout.adopt(this);
}

// Gives up the dialog's registered pointer to the model.
ModelDialog::~ModelDialog() { myModel = nullptr; }

void ModelDialog::load(ZKModel* aModel) {
  myModel = aModel;
  myName->ChangeValue(toWx(aModel->getName()));
  myVersion->SetLabel(wxString::Format("%d", aModel->getModelVersion()) +
                      (aModel->getClosed() ? " (unchanged)" : " (with changes)"));
  // Version 0 keeps "None yet", so a closing time is shown only once the version is nonzero.
  if (aModel->getModelVersion() != 0) {
    myGeneration->SetLabel(
        toWx(aModel->getClosingTime().asString("%a, %b %d, %Y %H:%M:%S")));
  }
}

// A refused name shows its message at the name field and leaves the dialog open. Otherwise
// saveAndClose runs the save, and myModel takes the model that saveModel returns, a new one when
// none was loaded.
void ModelDialog::onOk(wxCommandEvent&) {
  showingErrors(nullptr, "Error:", [this] {
    String name = fromWx(myName->GetValue());
    Refusal refusal = checkModel(*theSchema, myModel, name);
    if (refusal) {
      showRefusal(refusal, myName);
      return;
    }
    saveAndClose(this, [&] { myModel = saveModel(*theSchema, myModel, name); });
  });
}

void ModelDialog::onCancel(wxCommandEvent&) { EndModal(wxCANCEL); }
