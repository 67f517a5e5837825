// FittedLayout.h: a dialog's controls at their designed places, grown to
// the room the toolkit's controls need.
//
// The dialogs are designed in pixels, a position and a size per control,
// for controls smaller than this toolkit's: its text fields, choices and
// buttons are taller, and its fonts wider, and a control given less room
// than it needs cuts its text.  A FittedLayout keeps the design (what
// stands where, beside and below what, in which order) and gives every
// control at least its best size:
//
// - On each axis the design's edges (every control's left and right, or
//   top and bottom) are moved by one mapping that keeps their order and
//   the gaps between them, and moves a control's far edge out where the
//   control needs more length.  So a control that grows pushes what lies
//   beyond it along, controls that were aligned stay aligned, and two
//   controls that were apart stay apart.
// - A text field needs a line of its font and its frame, whatever the
//   toolkit answers before the field was first shown.
// - Buttons the design makes alike (one designed size) keep one size, and
//   a button keeps the width it needs, centred in the room it is given,
//   rather than stretching with columns it reaches over.
// - Two designed boxes that overlap (a label reaching under the field
//   beside it) are first cut apart, on the axis where they overlap less.
// - The client area grows to hold every control with the design's margin
//   at the right and the bottom; it never shrinks below the designed size.
//   A dialog that grows is centred anew.
//
// The design is what the window's children are when adopt() is called;
// fit() places them anew from it with their best sizes at that time, so it
// may run again after texts or the items of a choice changed, and does
// each time the dialog is about to show (its opener fills it in between).
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_FITTED_LAYOUT_H
#define ZELKOR_GUI_FITTED_LAYOUT_H

#include <wx/window.h>

#include <vector>

namespace zelkor {

class FittedLayout {
public:
  // Takes aWindow's children, as they are placed now, as the design, and
  // fits them; aWindow must outlive this object's use.
  void adopt(wxWindow* aWindow);
  // Places every control anew from the design and its best size now.
  void fit();

private:
  struct Control {
    wxWindow* window;
    wxRect designed;
  };

  wxWindow* myWindow = nullptr;
  std::vector<Control> myControls;
  wxSize myDesignedClient;
  // The design's room beyond its rightmost and its lowest control.
  wxSize myMargin;
};

}  // namespace zelkor

#endif
