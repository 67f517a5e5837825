// ErrorBoxes.h: how the tool tells the user about failures.
//
// Every command and list handler runs its work through showingErrors, so
// that no exception ever leaves an event handler (where it would end the
// program): a Kov::Exception is shown in a box with the caller's title,
// with its full text or its message alone as the caller asks; anything
// else is shown under "Error:".  The boxes are plain message boxes with an
// OK button, centred.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_ERROR_BOXES_H
#define ZELKOR_GUI_ERROR_BOXES_H

#include <db/lib.h>

#include <wx/string.h>
#include <wx/window.h>

#include <exception>

namespace zelkor {

void showMessage(wxWindow* aParent, const wxString& aTitle, const wxString& aText);

enum class ErrorText { Full, MessageOnly };

void showException(wxWindow* aParent, const wxString& aTitle, const Exception& anError,
                   ErrorText aText = ErrorText::Full);
// What an exception that is no Kov::Exception says about itself.
void showUnexpected(wxWindow* aParent, const char* aWhat);

// Runs aWork and shows what it throws; true when it threw nothing.
template <class Work>
bool showingErrors(wxWindow* aParent, const wxString& aTitle, Work&& aWork,
                   ErrorText aText = ErrorText::Full) {
  try {
    aWork();
    return true;
  } catch (const Exception& anError) {
    showException(aParent, aTitle, anError, aText);
  } catch (const std::exception& anError) {
    showUnexpected(aParent, anError.what());
  } catch (...) {
    showUnexpected(aParent, "an unknown failure");
  }
  return false;
}

}  // namespace zelkor

#endif
