// NumericTextCtrl.cpp: the key filter of the length field.
#include <zelkor/gui/NumericTextCtrl.h>

wxBEGIN_EVENT_TABLE(NumericTextCtrl, wxTextCtrl)
  EVT_CHAR(NumericTextCtrl::onChar)
wxEND_EVENT_TABLE()

NumericTextCtrl::NumericTextCtrl(wxWindow* aParent, wxWindowID anId, const wxString& aValue,
                                 const wxPoint& aPosition, const wxSize& aSize, long aStyle,
                                 const wxValidator& aValidator, const wxString& aName)
    : wxTextCtrl(aParent, anId, aValue, aPosition, aSize, aStyle, aValidator, aName) {}

bool NumericTextCtrl::passes(int aKeyCode) {
  if (aKeyCode >= '0' && aKeyCode <= '9') return true;
  switch (aKeyCode) {
    case WXK_BACK:
    case WXK_DELETE:
    case WXK_END:
    case WXK_HOME:
    case WXK_LEFT:
    case WXK_RIGHT:
    // Moving on and the dialog's default button belong to the dialog.
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return true;
    default: return false;
  }
}

// Skip hands the key on to the text field's own handling; a key not
// skipped is consumed.
void NumericTextCtrl::onChar(wxKeyEvent& anEvent) {
  if (passes(anEvent.GetKeyCode())) anEvent.Skip();
}
