// MainFrameEditing.cpp: the editing commands of the main frame (New Class,
// New Attribute, New Association, Properties, Delete, Undo, Redo).
//
// New and Properties fill a dialog and show it; the dialog saves.  Delete
// asks first and then deletes in one transaction; Undo and Redo replay
// the last transaction.  None of them touches the lists: the frame's
// listener hears of every committed change.
#include <zelkor/gui/MainFrame.h>

#include <zelkor/editing/DesignEdits.h>
#include <zelkor/gui/AssociationDialog.h>
#include <zelkor/gui/AttributeDialog.h>
#include <zelkor/gui/ClassDialog.h>
#include <zelkor/gui/ErrorBoxes.h>
#include <zelkor/gui/Text.h>
#include <zelkor/model/Members.h>

#include <wx/msgdlg.h>

using namespace zelkor;

// Ties each editing command to its handler through bindCommand. The first five pass only the id
// and handler, so their errors are reported in bindCommand's default way.
void MainFrame::bindEditingCommands() {
  bindCommand(NewClassCommand, &MainFrame::onNewClass);
  bindCommand(NewAttributeCommand, &MainFrame::onNewAttribute);
  bindCommand(NewAssociationCommand, &MainFrame::onNewAssociation);
  bindCommand(PropertiesCommand, &MainFrame::onProperties);
  bindCommand(DeleteCommand, &MainFrame::onDelete);
  // Undo and Redo tell the library's message alone ("Nothing to undo").
  bindCommand(UndoCommand, &MainFrame::onUndo, "Message:", ErrorText::MessageOnly);
  bindCommand(RedoCommand, &MainFrame::onRedo, "Message:", ErrorText::MessageOnly);
}

namespace {

// One title per dialog, used both for a new element and for an existing one.
const char* const kClassTitle = "Class Properties";
const char* const kAttributeTitle = "Attribute Properties";
const char* const kAssociationTitle = "Association Properties";

}  // namespace

// --- Dialogs -------------------------------------------------------------

void MainFrame::showClassDialog(ZKClass* anEdited) {
  // A null anEdited means a new class: the name, abstract flag and version are left as the dialog
  // starts them. With an edited class the version label reads, for example, "3 (unchanged)" when
  // getModelVersion gives 3 and getClosed is true, and "3 (with changes)" when it is false.
  ClassDialog dialog(this, wxID_ANY, kClassTitle);
  dialog.myModel = myModel;
  if (anEdited != nullptr) {
    dialog.myClass = anEdited;
    dialog.myName->ChangeValue(toWx(anEdited->getName()));
    dialog.myAbstract->SetValue(anEdited->getAbstract());
    dialog.myVersion->SetLabel(wxString::Format("%d", anEdited->getModelVersion()) +
                               (anEdited->getClosed() ? " (unchanged)" : " (with changes)"));
  }
  // Every class of the model except the edited one is offered as a parent, so a class cannot be
  // chosen as its own superclass.
  for (ZKClass* klass : elementsOf(myModel->getClasses())) {
    if (klass != anEdited) dialog.offerParent(klass);
  }
  ZKClass* superClass = anEdited != nullptr ? anEdited->getSuperClass() : nullptr;
  if (superClass == nullptr || !dialog.myParent->SetStringSelection(toWx(superClass->getName()))) {
    dialog.myParent->SetStringSelection("<none>");
  }
  // The modal result is not looked at: the dialog does its own saving, and the lists change only
  // through the frame's listener.
  dialog.ShowModal();
}

// myClass is assigned after load, so whatever load leaves there, the dialog ends up with the
// frame's selected class as the owner.
void MainFrame::showAttributeDialog(ZKAttribute* anEdited) {
  AttributeDialog dialog(this, wxID_ANY, kAttributeTitle);
  if (anEdited != nullptr) dialog.load(anEdited);
  dialog.myClass = myClass;
  dialog.ShowModal();
}

// Needs both myModel and myClass, because myClass's name is read at once. Every class is offered
// as a partner, the selected class among them.
void MainFrame::showAssociationDialog(ZKRole* anEdited) {
  AssociationDialog dialog(this, wxID_ANY, kAssociationTitle);
  dialog.myModel = myModel;
  dialog.myClass = myClass;
  for (ZKClass* klass : elementsOf(myModel->getClasses())) dialog.offerPartner(klass);
  dialog.myClassLabel->SetLabel(toWx(myClass->getName()));
  if (anEdited != nullptr) dialog.load(anEdited);
  dialog.ShowModal();
}

// A new class needs only a model, not a selected class.
void MainFrame::onNewClass(wxCommandEvent&) {
  if (myModel == nullptr) {
    showMessage(this, "Error:", "Select a model first");
    return;
  }
  showClassDialog(nullptr);
}

// No model check is needed here: showModel clears myClass whenever the shown model changes.
void MainFrame::onNewAttribute(wxCommandEvent&) {
  if (myClass == nullptr) {
    showMessage(this, "Error:", "Select a class first");
    return;
  }
  showAttributeDialog(nullptr);
}

// Both are checked because showAssociationDialog uses the model and the class directly.
void MainFrame::onNewAssociation(wxCommandEvent&) {
  if (myModel == nullptr || myClass == nullptr) {
    showMessage(this, "Error:", "Select a Class first");
    return;
  }
  showAssociationDialog(nullptr);
}

// Goes by myActiveList, the list last selected, clicked or double-clicked. An empty selection in
// that list does nothing. The attribute and association cases also need myClass, because their
// dialogs use it.
void MainFrame::onProperties(wxCommandEvent&) {
  if (myModel == nullptr) return;
  switch (myActiveList) {
    case ClassListId:
      if (myClass != nullptr) showClassDialog(myClass);
      break;
    case AttributeListId:
      if (myClass != nullptr && myAttribute != nullptr) showAttributeDialog(myAttribute);
      break;
    case AssociationListId:
      if (myClass != nullptr && myRole != nullptr) showAssociationDialog(myRole);
      break;
    default: break;
  }
}

// --- Delete, Undo, Redo --------------------------------------------------

bool MainFrame::confirmed(const wxString& aQuestion) {
  // True only for Yes. Any other answer, including closing the box, counts as a refusal.
  return wxMessageBox(aQuestion, "Are you sure?", wxYES_NO, this) == wxYES;
}

void MainFrame::onDelete(wxCommandEvent&) {
  if (myModel == nullptr) return;
  // The selection may go while the question is open: hold what it names.
  Pointer<ZKModel> model(myModel);
  Pointer<ZKClass> klass(myClass);
  // Each case asks only when the list has a selection. An empty selection or a No answer returns
  // before deleteClass, deleteAttribute or deleteAssociation is called.
  switch (myActiveList) {
    case ClassListId:
      if (klass == nullptr ||
          !confirmed("Are you sure you want to delete this class and all its data")) {
        return;
      }
      // The held pointers, not the frame's fields, are passed on. The listener may clear myClass
      // while the deletion runs.
      deleteClass(*theSchema, model, klass);
      break;
    case AttributeListId: {
      Pointer<ZKAttribute> attribute(myAttribute);
      if (klass == nullptr || attribute == nullptr ||
          !confirmed("Are you sure you want to delete this attribute?")) {
        return;
      }
      deleteAttribute(*theSchema, model, klass, attribute);
      break;
    }
    case AssociationListId: {
      Pointer<ZKRole> role(myRole);
      if (klass == nullptr || role == nullptr ||
          !confirmed("Are you sure you want to delete this association?")) {
        return;
      }
      deleteAssociation(*theSchema, model, klass, role);
      break;
    }
    default: break;
  }
}

// Needs an open connection, since theSchema is used directly. The change that is replayed reaches
// the lists through the listener, as any other committed change does.
void MainFrame::onUndo(wxCommandEvent&) { theSchema->undo(); }

void MainFrame::onRedo(wxCommandEvent&) { theSchema->redo(); }
