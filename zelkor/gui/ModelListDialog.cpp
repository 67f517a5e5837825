// ModelListDialog.cpp: the list of stored models.
#include <zelkor/gui/ModelListDialog.h>

#include <zelkor/gui/Artwork.h>
#include <zelkor/gui/ErrorBoxes.h>
#include <zelkor/gui/ModelDialog.h>
#include <zelkor/gui/SortedList.h>
#include <zelkor/gui/Text.h>
#include <zelkor/model/InTransaction.h>

#include <wx/msgdlg.h>

// The OK button is handled by onSelect, which ends the dialog only when a model is picked.
wxBEGIN_EVENT_TABLE(ModelListDialog, wxDialog)
  EVT_INIT_DIALOG(ModelListDialog::onInitDialog)
  EVT_BUTTON(ModelListDialog::OkId, ModelListDialog::onSelect)
  EVT_BUTTON(ModelListDialog::CancelId, ModelListDialog::onCancel)
  EVT_BUTTON(ModelListDialog::DeleteId, ModelListDialog::onDelete)
  EVT_BUTTON(ModelListDialog::NewId, ModelListDialog::onNew)
  EVT_BUTTON(ModelListDialog::EditId, ModelListDialog::onEdit)
wxEND_EVENT_TABLE()

void ModelListListener::instanceAdded(const InstanceEvent& anEvent) {
  // The listener passes each event on ZKModel instances straight to the dialog.
  myDialog->addModel(anEvent.getInstance());
}

void ModelListListener::instanceChanged(const InstanceEvent& anEvent) {
  myDialog->changeModel(anEvent.getInstance());
}

void ModelListListener::instanceRemoved(const InstanceEvent& anEvent) {
  myDialog->removeModel(anEvent.getInstance());
}

// The single icon is added at index 0, which addModel gives to every item.
ModelListDialog::ModelListDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle)
    : wxDialog(aParent, anId, aTitle, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU, "dialog"),
      myListener(this) {
  SetSize(407, 250);
  Centre(wxBOTH);
  // Paired with the removal in the destructor, which runs only while a connection still exists.
  theSchema->getClass("ZKModel")->addListener(&myListener);
  myImages = new wxImageList(16, 16, true, 1);
  myImages->Add(zelkor::iconBitmap("idmodel", 16));
  // A plain line for a border: the toolkit's sunken border draws nothing
  // on its usual themes, and the list would not stand out from the dialog.
  myList = new wxListCtrl(this, wxID_ANY, wxPoint(7, 4), wxSize(305, 181),
                          wxLC_LIST | wxLC_AUTOARRANGE | wxLC_SINGLE_SEL |
                              wxLC_SORT_ASCENDING | wxBORDER_SIMPLE,
                          wxDefaultValidator, "wxListCtrl");
  myNewButton = new wxButton(this, NewId, "New", wxPoint(316, 4), wxSize(80, 28));
  myEditButton = new wxButton(this, EditId, "Edit", wxPoint(316, 36), wxSize(80, 28));
  myDeleteButton = new wxButton(this, DeleteId, "Delete", wxPoint(316, 68), wxSize(80, 28));
  myOkButton = new wxButton(this, OkId, "OK", wxPoint(7, 189), wxSize(150, 28));
  myCancelButton = new wxButton(this, CancelId, "Cancel", wxPoint(161, 189), wxSize(150, 28));
  myList->SetImageList(myImages, wxIMAGE_LIST_SMALL);
  myOkButton->SetDefault();
  // Escape cancels as Cancel does, which has an id of its own.
  SetEscapeId(CancelId);
  myLayout.adopt(this);
}

// The image list is detached before it is deleted. SetImageList does not hand ownership to the
// list control, so the dialog deletes it itself.
ModelListDialog::~ModelListDialog() {
  if (theSchema != nullptr) theSchema->getClass("ZKModel")->removeListener(&myListener);
  mySelectedModel = nullptr;
  myModels.clear();
  myList->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
  delete myImages;
}

// Lists every stored ZKModel through a Selection. If the store fails, a box is shown and the
// models read so far stay listed.
void ModelListDialog::onInitDialog(wxInitDialogEvent&) {
  zelkor::showingErrors(nullptr, "Error:", [this] {
    Selection models(theSchema->getClass("ZKModel"));
    while (models.next()) addModel(models.value());
  });
}

// Also keeps a registered pointer in myModels, so the model lives as long as it is listed.
void ModelListDialog::addModel(Instance* aModel) {
  ZKModel* model = static_cast<ZKModel*>(aModel);
  zelkor::insertSorted(myList, zelkor::toWx(model->getName()), 0,
                       reinterpret_cast<wxUIntPtr>(model));
  myModels.emplace_back(model);
}

// Only the label changes. An unlisted model is ignored.
void ModelListDialog::changeModel(Instance* aModel) {
  long item = findModel(aModel);
  if (item != -1) {
    zelkor::relabel(myList, item, zelkor::toWx(static_cast<ZKModel*>(aModel)->getName()));
  }
}

// Removes the item, if it is listed, and releases the first pointer in myModels that matches the
// model.
void ModelListDialog::removeModel(Instance* aModel) {
  long item = findModel(aModel);
  if (item != -1) myList->DeleteItem(item);
  for (auto it = myModels.begin(); it != myModels.end(); ++it) {
    if (*it == static_cast<ZKModel*>(aModel)) {
      myModels.erase(it);
      break;
    }
  }
}

long ModelListDialog::findModel(Instance* aModel) const {
  for (long item = 0; item < myList->GetItemCount(); ++item) {
    if (myList->GetItemData(item) == reinterpret_cast<wxUIntPtr>(aModel)) return item;
  }
  return -1;
}

// With wxLC_SINGLE_SEL there is at most one selected item, so "first" means the only one.
ZKModel* ModelListDialog::pickedModel() const {
  long item = myList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  return item < 0 ? nullptr : reinterpret_cast<ZKModel*>(myList->GetItemData(item));
}

void ModelListDialog::onSelect(wxCommandEvent&) {
  ZKModel* picked = pickedModel();
  if (picked == nullptr) {
    zelkor::showMessage(nullptr, "Error:", "Pick a model first");
    return;
  }
  // The caller reads this after ShowModal returns, while the dialog still exists, because the
  // destructor clears it.
  mySelectedModel = picked;
  EndModal(wxOK);
}

void ModelListDialog::onCancel(wxCommandEvent&) { EndModal(wxCANCEL); }

void ModelListDialog::onDelete(wxCommandEvent&) {
  ZKModel* picked = pickedModel();
  if (picked == nullptr) {
    zelkor::showMessage(nullptr, "Error:", "Pick a model first");
    return;
  }
  if (wxMessageBox("Are you sure you want to delete this model and all its data",
                   "Are you sure?", wxYES_NO, this) != wxYES) {
    return;
  }
  // removeModel may drop the listed pointer while remove runs. doomed keeps a pointer of its own
  // until the transaction is over.
  Pointer<ZKModel> doomed(picked);
  zelkor::showingErrors(nullptr, "Error:", [&] {
    zelkor::inTransaction(*theSchema, [&] { doomed->remove(); });
  });
}

// No load is called, so the model dialog's myModel stays null and OK saves a new model. The list
// learns of it through the listener.
void ModelListDialog::onNew(wxCommandEvent&) {
  ModelDialog dialog(this, wxID_ANY, "Model Properties");
  dialog.ShowModal();
}

// load runs inside showingErrors as well, so a read error from the store shows a box instead of
// opening the dialog.
void ModelListDialog::onEdit(wxCommandEvent&) {
  ZKModel* picked = pickedModel();
  if (picked == nullptr) {
    zelkor::showMessage(nullptr, "Error:", "Pick a model first");
    return;
  }
  ModelDialog dialog(this, wxID_ANY, "Model Properties");
  zelkor::showingErrors(nullptr, "Error:", [&] {
    dialog.load(picked);
    dialog.ShowModal();
  });
}
