// AssociationDialog.h: the properties of one association of the shown
// model, seen from the selected class.
//
// The left panel is the selected class's end ("From:"), the right panel
// the partner's ("To:", a choice of the model's classes, the selected one
// included).  Each panel holds a role name, a plurality ("One" or "Many")
// and a last row that follows the plurality: "Rule:" with "Cascading" or
// "Restricted" for a one end, "Storage:" with "List" or "Vector" for a
// many end.  The two ends are never both "One": choosing "One" on one side
// while the other reads "One" turns the other to "Many".  A class name
// longer than its room in "From:" or "To:" is cut with an ellipsis and
// shown whole as the tooltip (NameControls.h).
//
// The opener (the main frame's New Association and Properties) sets the
// model, the class, the table of classes by name, the "From:" label and
// the partner choice, and for an existing association calls load() with
// the selected class's role.  OK checks the names and the partner
// (DesignRules.h), keeps the dialog open with a message while they are
// refused, and otherwise saves the association with both roles in one
// transaction (saveAssociation) and ends with wxOK; an existing
// association keeps its partner class, which load() shows in a disabled
// choice.  Cancel ends with wxCANCEL and writes nothing.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_ASSOCIATION_DIALOG_H
#define ZELKOR_GUI_ASSOCIATION_DIALOG_H

#include <zelkor/gui/FittedLayout.h>
#include <zelkor/model/ZKSchema.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class AssociationDialog : public wxDialog {
public:
  enum { OkId = 3401, CancelId = 3402, PluralityId = 3404, PartnerPluralityId = 3405 };

  AssociationDialog(wxWindow* aParent, wxWindowID anId, const wxString& aTitle);
  ~AssociationDialog() override;

  // Enters aClass in the partner choice and the table.
  void offerPartner(ZKClass* aClass);
  // Shows aRole's association, aRole on the left.
  void load(ZKRole* aRole);

  void onOK(wxCommandEvent& anEvent);
  void onCancel(wxCommandEvent& anEvent);
  void onPluralitySelected(wxCommandEvent& anEvent);
  void onPartnerPluralitySelected(wxCommandEvent& anEvent);

  // The last row's two refills.
  static void fillRuleChoice(wxChoice* aChoice);
  static void fillStorageChoice(wxChoice* aChoice);

  wxStaticText* myClassLabel = nullptr;
  wxChoice* myPartnerClass = nullptr;
  wxChoice* myPlurality = nullptr;
  wxChoice* myPartnerPlurality = nullptr;
  wxChoice* myRule = nullptr;
  wxChoice* myPartnerRule = nullptr;
  wxStaticText* myRuleLabel = nullptr;
  wxStaticText* myPartnerRuleLabel = nullptr;
  wxTextCtrl* myName = nullptr;
  wxTextCtrl* myRoleName = nullptr;
  wxTextCtrl* myPartnerRoleName = nullptr;
  wxButton* myOkButton = nullptr;
  wxButton* myCancelButton = nullptr;

  Pointer<ZKRole> myRole;
  Pointer<ZKRole> myPartnerRole;
  Pointer<ZKAssociation> myAssociation;
  Pointer<ZKClass> myClass;
  Pointer<ZKModel> myModel;
  // The classes the partner choice offers, by name.
  ValValHashtable<String, Pointer<ZKClass>> myClassesByName;

private:
  // The controls at their designed places, grown to the toolkit's sizes.
  zelkor::FittedLayout myLayout;

  // A panel: its plurality choice, last-row label and choice.
  struct Panel {
    wxChoice* plurality;
    wxStaticText* label;
    wxChoice* rule;
  };
  Panel leftPanel() const { return {myPlurality, myRuleLabel, myRule}; }
  Panel rightPanel() const { return {myPartnerPlurality, myPartnerRuleLabel, myPartnerRule}; }

  // aPanel's plurality was chosen: its last row follows, and the other
  // panel turns to "Many" when both would be "One".
  static void pluralityChosen(const Panel& aPanel, const Panel& anOther);
  static void showRow(const Panel& aPanel);
  // The partner class the choice names; null when none is chosen.
  ZKClass* chosenPartner() const;

  wxDECLARE_EVENT_TABLE();
};

#endif
