// NameControls.cpp: the bounded best width, and the whole name as the
// tooltip of a cut one.
#include <zelkor/gui/NameControls.h>

#include <algorithm>

namespace zelkor {

namespace {

// The room kShownNameChars characters of aControl's font take.
int nameRoom(const wxWindow* aControl) { return kShownNameChars * aControl->GetCharWidth(); }

// aControl, showing aName, tells the whole name in its tooltip when it is
// narrower than the aNeeded pixels the name takes, and has none otherwise.
void showWholeInTip(wxWindow* aControl, const wxString& aName, int aNeeded) {
  wxString tip = aControl->GetSize().x < aNeeded ? aName : wxString();
  if (aControl->GetToolTipText() == tip) return;
  if (tip.empty()) {
    aControl->UnsetToolTip();
  } else {
    aControl->SetToolTip(tip);
  }
}

}  // namespace

NameLabel::NameLabel(wxWindow* aParent, const wxString& aName, const wxPoint& aPosition,
                     const wxSize& aSize)
    : wxStaticText(aParent, wxID_ANY, aName, aPosition, aSize, wxST_ELLIPSIZE_END) {
  Bind(wxEVT_SIZE, [this](wxSizeEvent& anEvent) {
    tipWhenCut();
    anEvent.Skip();
  });
}

void NameLabel::SetLabel(const wxString& aName) {
  wxStaticText::SetLabel(aName);
  tipWhenCut();
}

wxSize NameLabel::DoGetBestSize() const {
  wxSize best = wxStaticText::DoGetBestSize();
  best.x = std::min(best.x, nameRoom(this));
  return best;
}

// The toolkit's best width ignores the ellipsis: it is the whole name's.
void NameLabel::tipWhenCut() {
  showWholeInTip(this, GetLabel(), wxStaticText::DoGetBestSize().x);
}

NameChoice::NameChoice(wxWindow* aParent, wxWindowID anId, const wxPoint& aPosition,
                       const wxSize& aSize)
    : wxChoice(aParent, anId, aPosition, aSize) {
  Bind(wxEVT_SIZE, [this](wxSizeEvent& anEvent) {
    tipWhenCut();
    anEvent.Skip();
  });
  Bind(wxEVT_CHOICE, [this](wxCommandEvent& anEvent) {
    tipWhenCut();
    anEvent.Skip();
  });
}

void NameChoice::SetSelection(int anIndex) {
  wxChoice::SetSelection(anIndex);
  tipWhenCut();
}

// This toolkit's choice cuts its text itself where it is given less room.
wxSize NameChoice::DoGetBestSize() const {
  wxSize best = wxChoice::DoGetBestSize();
  best.x = std::min(best.x, GetSizeFromTextSize(nameRoom(this)).x);
  return best;
}

void NameChoice::tipWhenCut() {
  wxString name = GetStringSelection();
  showWholeInTip(this, name, name.empty() ? 0 : GetSizeFromText(name).x);
}

}  // namespace zelkor
