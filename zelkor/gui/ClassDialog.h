// ClassDialog.h: the properties of one class of the shown model.
//
// The opener (the main frame's New Class and Properties) fills it: the
// model, the edited class (none for a new one), its name, flag and version
// text, and the superclass choice with "<none>" and the names of the
// model's other classes, each also entered in myClassesByName (a long
// name cut with an ellipsis, NameControls.h).  OK checks
// the name and the superclass (DesignRules.h), keeps the dialog open with
// a message while they are refused, and otherwise saves the class in one
// transaction (saveClass) and ends with wxOK; Cancel ends with wxCANCEL
// and writes nothing.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_CLASS_DIALOG_H
#define ZELKOR_GUI_CLASS_DIALOG_H

#include <zelkor/gui/FittedLayout.h>
#include <zelkor/model/ZKSchema.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class ClassDialog : public wxDialog {
public:
  enum { OkId = 3201, CancelId = 3202 };

  ClassDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle);
  ~ClassDialog() override;

  void onOK(wxCommandEvent& anEvent);
  void onCancel(wxCommandEvent& anEvent);

  // Enters aClass in the superclass choice and the table.
  void offerParent(ZKClass* aClass);

  wxStaticText* myNameLabel = nullptr;
  wxStaticText* myParentLabel = nullptr;
  wxStaticText* myVersion = nullptr;
  wxStaticText* myAbstractLabel = nullptr;
  wxStaticText* myVersionLabel = nullptr;
  wxChoice* myParent = nullptr;
  wxCheckBox* myAbstract = nullptr;
  wxTextCtrl* myName = nullptr;
  wxButton* myOkButton = nullptr;
  wxButton* myCancelButton = nullptr;

  Pointer<ZKClass> myClass;
  Pointer<ZKModel> myModel;
  // The classes the superclass choice offers, by name.
  ValValHashtable<String, Pointer<ZKClass>> myClassesByName;

private:
  // The controls at their designed places, grown to the toolkit's sizes.
  zelkor::FittedLayout myLayout;

  // The class the superclass choice names; null for "<none>".
  ZKClass* chosenParent() const;

  wxDECLARE_EVENT_TABLE();
};

#endif
