// DialogSaving.cpp: refusals shown, and the field they concern focused.
#include <zelkor/gui/DialogSaving.h>

#include <zelkor/gui/Text.h>

#include <wx/textctrl.h>

#include <algorithm>

namespace zelkor {

void showRefusal(const Refusal& aRefusal, wxWindow* aField) {
  showMessage(nullptr, "Error:", toWx(aRefusal.message));
  if (aField == nullptr) return;
  if (auto* text = dynamic_cast<wxTextCtrl*>(aField); text != nullptr && aRefusal.selectText) {
    // The first hundred characters, as far as the text goes.
    text->SetSelection(0, std::min<long>(100, text->GetLastPosition()));
  }
  aField->SetFocus();
}

}  // namespace zelkor
