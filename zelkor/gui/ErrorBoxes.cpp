// ErrorBoxes.cpp: the message boxes of failures.
#include <zelkor/gui/ErrorBoxes.h>

#include <zelkor/gui/Text.h>

#include <wx/msgdlg.h>

namespace zelkor {

// A modal box with an OK button alone, centred.
void showMessage(wxWindow* aParent, const wxString& aTitle, const wxString& aText) {
  wxMessageBox(aText, aTitle, wxOK | wxCENTRE, aParent);
}

// Full shows asString(); MessageOnly shows getMessage().
void showException(wxWindow* aParent, const wxString& aTitle, const Exception& anError,
                   ErrorText aText) {
  showMessage(aParent, aTitle,
              toWx(aText == ErrorText::Full ? anError.asString() : anError.getMessage()));
}

// aWhat follows the fixed prefix "The command failed: ".
void showUnexpected(wxWindow* aParent, const char* aWhat) {
  showMessage(aParent, "Error:", wxString("The command failed: ") + toWx(aWhat));
}

}  // namespace zelkor
