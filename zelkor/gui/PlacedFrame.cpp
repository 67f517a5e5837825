// PlacedFrame.cpp: the first showing at once, and the decorations' growth
// given back.
#include <zelkor/gui/PlacedFrame.h>

PlacedFrame::PlacedFrame(wxWindow* aParent, wxWindowID anId, const wxString& aTitle,
                         const wxPoint& aPosition, const wxSize& aSize, long aStyle,
                         const wxString& aName)
    : wxFrame(aParent, anId, aTitle, aPosition, aSize, aStyle, aName) {
  Bind(wxEVT_SIZE, &PlacedFrame::onSize, this);
}

bool PlacedFrame::Show(bool aShow) {
  if (aShow && !IsShown()) {
#ifdef __WXGTK__
    // wxGTK's own flag for holding the first showing back.
    m_deferShow = false;
#endif
    myShownFrame = GetSize() - GetClientSize();
    myAwaitingDecorations = true;
  }
  return wxFrame::Show(aShow);
}

void PlacedFrame::onSize(wxSizeEvent& anEvent) {
  anEvent.Skip();
  if (!myAwaitingDecorations) return;
  wxSize growth = GetSize() - GetClientSize() - myShownFrame;
  if (growth.x <= 0 && growth.y <= 0) return;
  myAwaitingDecorations = false;
  // Not from inside the toolkit's own handling of the new size.
  CallAfter([this, growth] { SetSize(GetSize() - growth); });
}
