// DialogSaving.h: what the design dialogs do on OK: refuse input with a
// message and send the user back to the field concerned, or save and
// close.
//
// A refusal is shown in a plain "Error:" box; the field then gets the
// focus and, for a text field when the refusal asks for it, its text is
// selected.  A save that fails (the library has rolled its transaction
// back) shows the error under "Error:" and leaves the dialog open with
// everything the user typed, to be corrected or cancelled.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_DIALOG_SAVING_H
#define ZELKOR_GUI_DIALOG_SAVING_H

#include <zelkor/editing/DesignRules.h>
#include <zelkor/gui/ErrorBoxes.h>

#include <wx/dialog.h>

namespace zelkor {

void showRefusal(const Refusal& aRefusal, wxWindow* aField);

template <class Save>
void saveAndClose(wxDialog* aDialog, Save&& aSave) {
  if (showingErrors(nullptr, "Error:", aSave)) aDialog->EndModal(wxOK);
}

}  // namespace zelkor

#endif
