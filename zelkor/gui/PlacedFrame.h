// PlacedFrame.h: a top-level frame that opens whole, at the place and the
// size it is given, also under a window manager.
//
// wxGTK holds a frame's first showing back until the window manager has
// told how large the frame's decorations (title bar, borders) are, and
// meanwhile gives the window a size of a pixel or two.  GTK then lays the
// menu bar and the tool bar out in that room, and says so at every start
// ("Gtk-CRITICAL ... gtk_distribute_natural_allocation", "Negative content
// width ... GtkToolbar"); and the window manager, which only sees the
// window later, puts it where it likes, not where it was asked to go.
//
// A PlacedFrame is shown at once instead, at its place.  When the window
// manager then tells the decorations, wxGTK counts them into the frame's
// size, which would grow by them at every start (the size is kept in the
// settings); the frame gives the growth back, so that its size, as
// wxWidgets has it everywhere, is the size with the decorations.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_PLACED_FRAME_H
#define ZELKOR_GUI_PLACED_FRAME_H

#include <wx/frame.h>

class PlacedFrame : public wxFrame {
public:
  PlacedFrame(wxWindow* aParent, wxWindowID anId, const wxString& aTitle,
              const wxPoint& aPosition, const wxSize& aSize, long aStyle,
              const wxString& aName);

  bool Show(bool aShow = true) override;

private:
  void onSize(wxSizeEvent& anEvent);

  // The frame's size beyond its client area when it was shown; once the
  // decorations are counted in, it is more.  Empty once that was seen.
  wxSize myShownFrame;
  bool myAwaitingDecorations = false;
};

#endif
