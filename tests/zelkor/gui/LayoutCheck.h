// LayoutCheck.h: whether a window's controls are laid out whole on this
// toolkit.
//
// A control given less room than the toolkit's best size for it cuts its
// text or picture (a choice cut at the bottom, a button without its
// label), and two controls that overlap draw over each other.  These
// checks name every such fault, so that a test shows all of them at once.
#ifndef KOV_TESTS_ZELKOR_LAYOUT_CHECK_H
#define KOV_TESTS_ZELKOR_LAYOUT_CHECK_H

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <string>
#include <vector>

namespace kovtest {

// aControl's class, label, place and size, to name it in a fault.
std::string describe(const wxWindow* aControl);

// What is wrong with where aWindow, a top-level window, stands: a part of
// it, its decorations included, off the screen it is on.  Empty when
// nothing is.
std::vector<std::string> screenFaults(const wxWindow* aWindow);

// What is wrong with the shown children of aParent: one smaller than its
// best size (but a list, which scrolls), two that overlap, one that
// reaches outside aParent's client area.  Empty when nothing is.
std::vector<std::string> layoutFaults(const wxWindow* aParent);

// What is wrong with how aField shows a line of text, as the display shows
// it: the field is given a line with an accent, descenders and an
// underscore (it keeps it), and must show all of the line's ink, with
// room left between the ink and its edges for its frame and the focus
// ring drawn inside it.  A field without the focus draws no caret, which
// would blur the ink; give the focus elsewhere first.  Empty when nothing
// is wrong.
std::vector<std::string> textFaults(wxTextCtrl* aField);

// The same for every item of aList: each label shows all of its ink.
std::vector<std::string> itemFaults(wxListCtrl* aList);

// Whether aWindow is at least aSize: its designed size, which it exceeds
// where this toolkit's controls need more room.
::testing::AssertionResult atLeast(const wxWindow* aWindow, const wxSize& aSize);

// Whether aPicture, what the display shows of aWindow's screen rectangle,
// draws a border around aWindow: a pixel of another colour than aWindow's
// background in the middle of each of its four outer edges.
bool drawsBorder(const wxWindow* aWindow, const wxImage& aPicture);

}  // namespace kovtest

#endif
