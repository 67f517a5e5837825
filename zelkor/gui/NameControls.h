// NameControls.h: a label and a choice that show names of the design,
// whole where they have room, and cut with an ellipsis where they have
// not.
//
// A class name may be 30 characters long, and a label's or a choice's
// best width is its longest text: the dialogs, which give each control at
// least its best size (FittedLayout.h), would grow with the names, past
// the screen's width at a large font.  These controls ask for the room of
// kShownNameChars average characters of their font at most, which
// ordinary names fit, and the toolkit cuts a longer name at its end with
// an ellipsis (a choice's opened list still shows every name whole).
// Where the shown name is cut, the whole name is the control's tooltip.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_NAME_CONTROLS_H
#define ZELKOR_GUI_NAME_CONTROLS_H

#include <wx/choice.h>
#include <wx/stattext.h>

namespace zelkor {

// The most characters of its font a name control asks room for.
constexpr int kShownNameChars = 20;

class NameLabel : public wxStaticText {
public:
  NameLabel(wxWindow* aParent, const wxString& aName, const wxPoint& aPosition,
            const wxSize& aSize);

  void SetLabel(const wxString& aName) override;

protected:
  wxSize DoGetBestSize() const override;

private:
  void tipWhenCut();
};

class NameChoice : public wxChoice {
public:
  NameChoice(wxWindow* aParent, wxWindowID anId, const wxPoint& aPosition, const wxSize& aSize);

  void SetSelection(int anIndex) override;

protected:
  wxSize DoGetBestSize() const override;

private:
  void tipWhenCut();
};

}  // namespace zelkor

#endif
