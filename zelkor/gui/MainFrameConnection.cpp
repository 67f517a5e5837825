// MainFrameConnection.cpp: connecting to the tool's store, choosing the
// model to work on, disconnecting, and closing the main window.
#include <zelkor/gui/MainFrame.h>

#include <zelkor/gui/ConnectDialog.h>
#include <zelkor/gui/ErrorBoxes.h>
#include <zelkor/gui/ModelListDialog.h>
#include <zelkor/gui/Text.h>

#include <wx/config.h>

using namespace zelkor;

namespace {

const char* const kListenedClasses[] = {"ZKClass", "ZKAttribute", "ZKRole"};

struct ConnectValues {
  wxString driver, user, password, host, database;
};

// The connect dialog's values, or false when it was not ended with OK.
bool askConnectValues(wxWindow* aParent, ConnectValues& aValues) {
  ConnectDialog dialog(aParent, wxID_ANY, "Connect to Data...");
  if (dialog.ShowModal() != wxOK) return false;
  aValues = {dialog.myDriverChoice->GetStringSelection(), dialog.myUserText->GetValue(),
             dialog.myPasswordText->GetValue(), dialog.myHostText->GetValue(),
             dialog.myDatabaseText->GetValue()};
  return true;
}

}  // namespace

void MainFrame::onConnect(wxCommandEvent& anEvent) {
  ConnectValues values;
  if (!askConnectValues(this, values)) return;
  // The old connection goes first; one that cannot be closed stays, and no
  // second one is opened beside it.
  if (theSchema != nullptr && !disconnect()) return;

  theSchema = new ZKSchema();
  bool opened = showingErrors(this, "Connection Error:", [&] {
    theSchema->open(fromWx(values.driver + "m13"), fromWx(values.user), fromWx(values.password),
                    fromWx(values.database), fromWx(values.host));
  });
  if (!opened) {
    delete theSchema;
    theSchema = nullptr;
    return;
  }
  enableConnectedSet(true);
  onOpenModel(anEvent);
  registerListener();
}

void MainFrame::registerListener() {
  for (const char* name : kListenedClasses) theSchema->getClass(name)->addListener(&myListener);
  theSchema->getAssociation("Inheritance")->addListener(&myListener);
}

void MainFrame::onDisconnect(wxCommandEvent&) { disconnect(); }

bool MainFrame::disconnect() {
  if (theSchema == nullptr) return true;
  showModel(nullptr);
  return showingErrors(this, "Connection Error:", [this] {
    enableConnectedSet(false);
    enableModelSet(false);
    for (const char* name : kListenedClasses) {
      theSchema->getClass(name)->removeListener(&myListener);
    }
    // Work a failed command left open is given up, not carried into close.
    if (theSchema->transactionStarted()) theSchema->rollback();
    theSchema->close();
    delete theSchema;
    theSchema = nullptr;
  });
}

void MainFrame::onOpenModel(wxCommandEvent&) {
  showingErrors(this, "Connection Error:", [this] {
    ModelListDialog dialog(this, wxID_ANY, "Select a Model");
    if (dialog.ShowModal() != wxOK) return;
    enableModelSet(true);
    showModel(dialog.mySelectedModel);
  });
}

void MainFrame::onExit(wxCommandEvent&) { Close(); }

void MainFrame::onClose(wxCloseEvent&) {
  wxConfigBase* settings = wxConfigBase::Get(false);
  if (settings != nullptr) {
    wxPoint at = GetPosition();
    wxSize size = GetSize();
    settings->Write("X", static_cast<long>(at.x));
    settings->Write("Y", static_cast<long>(at.y));
    settings->Write("Width", static_cast<long>(size.GetWidth()));
    settings->Write("Height", static_cast<long>(size.GetHeight()));
  }
  if (!disconnect()) {
    // The program ends: a connection that would not close is dropped.
    delete theSchema;
    theSchema = nullptr;
  }
  Destroy();
}
