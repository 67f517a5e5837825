// ModelListDialog.h: picking the designed model to work on.
//
// Lists every stored model by name (sorted), kept current by a listener on
// the stored class ZKModel whichever dialog changes the models.  OK with a
// model picked ends with wxOK and leaves it in mySelectedModel; OK with
// none asks for one ("Pick a model first") and stays open; Cancel ends
// with wxCANCEL.  Delete removes the picked model with everything in it,
// after asking.  New opens the model properties dialog for a new model,
// Edit for the picked one.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_MODEL_LIST_DIALOG_H
#define ZELKOR_GUI_MODEL_LIST_DIALOG_H

#include <zelkor/gui/FittedLayout.h>
#include <zelkor/model/ZKSchema.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <list>

class ModelListDialog;

class ModelListListener : public Listener {
public:
  explicit ModelListListener(ModelListDialog* aDialog) : myDialog(aDialog) {}
  ModelListListener(const ModelListListener&) = delete;
  ModelListListener& operator=(const ModelListListener&) = delete;
  virtual ~ModelListListener() = default;

  void instanceAdded(const InstanceEvent& anEvent) override;
  void instanceChanged(const InstanceEvent& anEvent) override;
  void instanceRemoved(const InstanceEvent& anEvent) override;

private:
  ModelListDialog* myDialog;
};

class ModelListDialog : public wxDialog {
public:
  enum { OkId = 4001, CancelId = 4002, NewId = 4003, EditId = 4004, DeleteId = 4005 };

  ModelListDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle);
  ~ModelListDialog() override;

  void onInitDialog(wxInitDialogEvent& anEvent);
  void onSelect(wxCommandEvent& anEvent);
  void onCancel(wxCommandEvent& anEvent);
  void onDelete(wxCommandEvent& anEvent);
  void onNew(wxCommandEvent& anEvent);
  void onEdit(wxCommandEvent& anEvent);

  // What the listener calls.
  void addModel(Instance* aModel);
  void changeModel(Instance* aModel);
  void removeModel(Instance* aModel);
  // The index of the item showing aModel, or -1.
  long findModel(Instance* aModel) const;

  wxListCtrl* myList = nullptr;
  wxButton* myNewButton = nullptr;
  wxButton* myEditButton = nullptr;
  wxButton* myDeleteButton = nullptr;
  wxButton* myOkButton = nullptr;
  wxButton* myCancelButton = nullptr;
  wxImageList* myImages = nullptr;
  // One registered pointer per listed model, so that none is collected
  // while it is listed.
  std::list<Pointer<ZKModel>> myModels;
  ModelListListener myListener;
  // The model picked with OK.
  Pointer<ZKModel> mySelectedModel;

private:
  // The controls at their designed places, grown to the toolkit's sizes.
  zelkor::FittedLayout myLayout;

  // The model of the first selected item, or null.
  ZKModel* pickedModel() const;

  wxDECLARE_EVENT_TABLE();
};

#endif
