// ModelDialog.h: naming a designed model, new or existing, with its
// version and the time of its last generation.
//
// The opener (the model list's New and Edit) sets myModel (none for a new
// model), the name field and the two value texts for an existing one.  OK
// checks the name (DesignRules.h: a name the generator takes, not another
// model's), keeps the dialog open with a message while it is refused, and
// otherwise saves the model in one transaction (saveModel: a new record,
// the name, and the model marked as changed since its last generation) and
// ends with wxOK.  Cancel ends with wxCANCEL and writes nothing.  The
// model list hears of the change through its listener.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_MODEL_DIALOG_H
#define ZELKOR_GUI_MODEL_DIALOG_H

#include <zelkor/gui/FittedLayout.h>
#include <zelkor/model/ZKSchema.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class ModelDialog : public wxDialog {
public:
  enum { OkId = 3101, CancelId = 3102 };

  ModelDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle);
  ~ModelDialog() override;

  // Shows aModel and makes the dialog edit it.
  void load(ZKModel* aModel);

  void onOk(wxCommandEvent& anEvent);
  void onCancel(wxCommandEvent& anEvent);

  wxStaticText* myNameLabel = nullptr;
  wxStaticText* myVersionLabel = nullptr;
  wxStaticText* myVersion = nullptr;
  wxStaticText* myGenerationLabel = nullptr;
  wxStaticText* myGeneration = nullptr;
  wxTextCtrl* myName = nullptr;
  wxButton* myOkButton = nullptr;
  wxButton* myCancelButton = nullptr;

  Pointer<ZKModel> myModel;

private:
  // The controls at their designed places, grown to the toolkit's sizes.
  zelkor::FittedLayout myLayout;

  wxDECLARE_EVENT_TABLE();
};

#endif
