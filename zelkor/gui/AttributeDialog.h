// AttributeDialog.h: the properties of one attribute of the selected
// class.
//
// The opener (the main frame's New Attribute and Properties) sets the
// class, and for an existing attribute loads it with load().  The type
// choice offers the ten types an attribute may have; the length field
// (digits only) is for a "String" alone: another type disables and
// empties it, and choosing "String" again fills in the edited attribute's
// stored length, or 30 for a new attribute.  OK checks the name and the
// length (DesignRules.h), keeps the dialog open with a message while they
// are refused, and otherwise saves the attribute in one transaction
// (saveAttribute) and ends with wxOK; Cancel ends with wxCANCEL and writes
// nothing.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_ATTRIBUTE_DIALOG_H
#define ZELKOR_GUI_ATTRIBUTE_DIALOG_H

#include <zelkor/gui/FittedLayout.h>
#include <zelkor/gui/NumericTextCtrl.h>
#include <zelkor/model/ZKSchema.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class AttributeDialog : public wxDialog {
public:
  enum { OkId = 3301, CancelId = 3302, TypeId = 3303 };

  AttributeDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle);
  ~AttributeDialog() override;

  // Shows anAttribute and makes the dialog edit it.
  void load(ZKAttribute* anAttribute);

  void onOK(wxCommandEvent& anEvent);
  void onCancel(wxCommandEvent& anEvent);
  void onTypeSelected(wxCommandEvent& anEvent);

  wxStaticText* myNameLabel = nullptr;
  wxStaticText* myTypeLabel = nullptr;
  wxStaticText* myLengthLabel = nullptr;
  wxChoice* myType = nullptr;
  wxTextCtrl* myName = nullptr;
  NumericTextCtrl* myLength = nullptr;
  wxButton* myOkButton = nullptr;
  wxButton* myCancelButton = nullptr;

  Pointer<ZKAttribute> myAttribute;
  Pointer<ZKClass> myClass;

private:
  // The controls at their designed places, grown to the toolkit's sizes.
  zelkor::FittedLayout myLayout;

  // The length field for aType: for "String" enabled and showing
  // aLength, for any other type disabled, greyed and empty.
  void applyLengthRule(const wxString& aType, int aLength);

  wxDECLARE_EVENT_TABLE();
};

#endif
