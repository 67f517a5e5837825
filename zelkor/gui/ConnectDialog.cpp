// ConnectDialog.cpp: the connect dialog's controls and checks.
#include <zelkor/gui/ConnectDialog.h>

#include <zelkor/gui/ErrorBoxes.h>

#include <zelkor/gui/PathPicker.h>

#include <wx/config.h>
#include <wx/stattext.h>

// "..." has its own id and handler, beside OK and Cancel.
wxBEGIN_EVENT_TABLE(ConnectDialog, wxDialog)
  EVT_BUTTON(ConnectDialog::OkId, ConnectDialog::onOk)
  EVT_BUTTON(ConnectDialog::CancelId, ConnectDialog::onCancel)
  EVT_BUTTON(ConnectDialog::BrowseId, ConnectDialog::onBrowse)
wxEND_EVENT_TABLE()

ConnectDialog::ConnectDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle)
    : wxDialog(aParent, anId, aTitle, wxDefaultPosition, wxSize(306, 199),
               wxCAPTION | wxSYSTEM_MENU) {
  // The five labels go down 26 pixels a row (4, 30, 56, 82, 108), level with the five fields.
  int row = 4;
  for (const char* label : {"Driver:", "User:", "Password:", "Host:", "Database:"}) {
    new wxStaticText(this, wxID_ANY, label, wxPoint(7, row), wxSize(80, 18));
    row += 26;
  }
  // A driver's index here is what the settings store under "Driver", so reordering this list
  // changes what a saved setting selects.
  const wxString drivers[] = {"kovmxs", "kovfls"};
  myDriverChoice = new wxChoice(this, wxID_ANY, wxPoint(88, 4), wxSize(204, 24), 2, drivers);
  myUserText = new wxTextCtrl(this, wxID_ANY, "", wxPoint(88, 30), wxSize(204, 24));
  myPasswordText =
      new wxTextCtrl(this, wxID_ANY, "", wxPoint(88, 56), wxSize(204, 24), wxTE_PASSWORD);
  myHostText = new wxTextCtrl(this, wxID_ANY, "", wxPoint(88, 82), wxSize(204, 24));
  // Narrower than the other fields to leave x 271 for the browse button.
  myDatabaseText = new wxTextCtrl(this, wxID_ANY, "", wxPoint(88, 108), wxSize(182, 24));
  // Exactly as wide as "..." needs, not a default button's width; on the
  // field's row and as tall, so that the layout keeps it so.
  myBrowseButton = new wxButton(this, BrowseId, "...", wxPoint(271, 108), wxSize(20, 24),
                                wxBU_EXACTFIT);
  myOkButton = new wxButton(this, OkId, "OK", wxPoint(89, 137), wxSize(99, 28));
  myCancelButton = new wxButton(this, CancelId, "Cancel", wxPoint(192, 137), wxSize(99, 28));
  myOkButton->SetDefault();
  // Escape cancels as Cancel does, which has an id of its own.
  SetEscapeId(CancelId);
  // The first driver is selected before loadSettings, so a missing or out-of-range saved index
  // leaves "kovmxs".
  myDriverChoice->SetSelection(0);
  loadSettings();
  myLayout.adopt(this);
  // Centring after the layout centres the fitted size.
  Centre(wxBOTH);
}

// Without a config object every field keeps its default. The saved index is range-checked against
// the choice's count, and the password is never read.
void ConnectDialog::loadSettings() {
  wxConfigBase* settings = wxConfigBase::Get();
  if (settings == nullptr) return;
  long driver = settings->ReadLong("Driver", 0);
  if (driver >= 0 && driver < static_cast<long>(myDriverChoice->GetCount())) {
    myDriverChoice->SetSelection(static_cast<int>(driver));
  }
  myUserText->SetValue(settings->Read("User", ""));
  myHostText->SetValue(settings->Read("Host", ""));
  myDatabaseText->SetValue(settings->Read("Database", ""));
}

// Flush writes the four values at once. The password is never written.
void ConnectDialog::saveSettings() {
  wxConfigBase* settings = wxConfigBase::Get();
  if (settings == nullptr) return;
  settings->Write("Driver", static_cast<long>(myDriverChoice->GetSelection()));
  settings->Write("User", myUserText->GetValue());
  settings->Write("Host", myHostText->GetValue());
  settings->Write("Database", myDatabaseText->GetValue());
  settings->Flush();
}

// An empty result accepts the path. Any driver other than the two passes unchecked. For "kovmxs",
// "a.MDB" passes but ".mdb" alone fails the five-character minimum. For "kovfls", AfterLast
// returns the whole text when there is no '/', so "Database.KOV" passes.
wxString ConnectDialog::pathProblem() const {
  wxString driver = myDriverChoice->GetStringSelection();
  wxString path = myDatabaseText->GetValue();
  if (driver != "kovmxs" && driver != "kovfls") return wxString();
  if (path.empty()) return "Please give a database";
  if (driver == "kovmxs") {
    if (path.length() < 5 || path.Right(4).Lower() != ".mdb") {
      return "The path to the database should end in .mdb";
    }
  } else if (path.AfterLast('/').Lower() != "database.kov") {
    return "The path to the database should end in database.kov";
  }
  return wxString();
}

// Settings are saved only for an accepted path.
void ConnectDialog::onOk(wxCommandEvent&) {
  wxString problem = pathProblem();
  if (!problem.empty()) {
    zelkor::showMessage(this, "Error:", problem);
    myDatabaseText->SetFocus();
    return;
  }
  saveSettings();
  EndModal(wxOK);
}

void ConnectDialog::onCancel(wxCommandEvent&) { EndModal(wxCANCEL); }

// An empty pick means the picker was cancelled, and the field is left as it was. The directory
// gets "/database.kov" appended, so the result passes pathProblem.
void ConnectDialog::onBrowse(wxCommandEvent&) {
  wxString driver = myDriverChoice->GetStringSelection();
  if (driver == "kovmxs") {
    wxString path = zelkor::pathPicker().pick(
        this, {zelkor::PathRequest::OpenFile, "Give a MS-Access Database", "", "*.mdb"});
    if (!path.empty()) myDatabaseText->SetValue(path);
  } else if (driver == "kovfls") {
    wxString path = zelkor::pathPicker().pick(
        this, {zelkor::PathRequest::Directory, "Select a Directory for the Database Files", "", ""});
    if (!path.empty()) myDatabaseText->SetValue(path + "/database.kov");
  }
}
