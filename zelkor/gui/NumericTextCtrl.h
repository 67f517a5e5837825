// NumericTextCtrl.h: a text field that takes digits only.
//
// Typed characters other than the digits are dropped, and of the other
// keys only Backspace, Delete, Home, End, Left and Right reach the field:
// no sign, no decimal point, no blanks, no Up or Down.  Tab and Return
// pass to the dialog (the next control, the default button).  Text set by
// the program is not filtered.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_NUMERIC_TEXT_CTRL_H
#define ZELKOR_GUI_NUMERIC_TEXT_CTRL_H

#include <wx/textctrl.h>

class NumericTextCtrl : public wxTextCtrl {
public:
  NumericTextCtrl(wxWindow* aParent, wxWindowID anId, const wxString& aValue = wxEmptyString,
                  const wxPoint& aPosition = wxDefaultPosition,
                  const wxSize& aSize = wxDefaultSize, long aStyle = 0,
                  const wxValidator& aValidator = wxDefaultValidator,
                  const wxString& aName = wxTextCtrlNameStr);

  void onChar(wxKeyEvent& anEvent);

  // Whether the key filter lets aKeyCode through.
  static bool passes(int aKeyCode);

private:
  wxDECLARE_EVENT_TABLE();
};

#endif
