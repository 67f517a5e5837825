// ConnectDialog.h: where the tool's own store lives.
//
// The user picks a driver ("kovmxs" for Access, "kovfls" for the flat-file
// store), a user, a password, a host and the database.  OK checks the
// database path of the two file-based drivers (an Access path ends in
// ".mdb", a flat-file path names "database.kov", letter case aside),
// keeps the dialog open with a message and the focus on the path while it
// is wrong, and otherwise remembers the driver, user, host and database in
// the settings (never the password) and ends with wxOK.  Cancel ends with
// wxCANCEL and writes nothing.  "..." picks the path: an .mdb file, or a
// directory for the flat-file store (its "database.kov").
//
// The caller reads the values after wxOK: myDriverChoice's text and the
// four text fields.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_CONNECT_DIALOG_H
#define ZELKOR_GUI_CONNECT_DIALOG_H

#include <zelkor/gui/FittedLayout.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

class ConnectDialog : public wxDialog {
public:
  enum { OkId = 3001, CancelId = 3002, BrowseId = 3003 };

  ConnectDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle);

  void onOk(wxCommandEvent& anEvent);
  void onCancel(wxCommandEvent& anEvent);
  void onBrowse(wxCommandEvent& anEvent);

  wxChoice* myDriverChoice = nullptr;
  wxTextCtrl* myUserText = nullptr;
  wxTextCtrl* myPasswordText = nullptr;
  wxTextCtrl* myHostText = nullptr;
  wxTextCtrl* myDatabaseText = nullptr;
  wxButton* myBrowseButton = nullptr;
  wxButton* myOkButton = nullptr;
  wxButton* myCancelButton = nullptr;

private:
  // The controls at their designed places, grown to the toolkit's sizes.
  zelkor::FittedLayout myLayout;

  // The message that refuses the database path, or empty.
  wxString pathProblem() const;
  void loadSettings();
  void saveSettings();

  wxDECLARE_EVENT_TABLE();
};

#endif
