// ModelListCtrl.h: the list control of each of the main frame's lists.
//
// Beyond an ordinary list it tells the frame which list the user works in
// (a double click or a right-button press makes it the frame's active
// list), opens the properties of the entry on a double click, and on a
// right-button press over an entry selects it and pops up the frame's
// context menu (Properties, Delete) there.  A press over empty space only
// makes the list active.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_MODEL_LIST_CTRL_H
#define ZELKOR_GUI_MODEL_LIST_CTRL_H

#include <wx/listctrl.h>

class MainFrame;

class ModelListCtrl : public wxListCtrl {
public:
  ModelListCtrl(wxWindow* aParent, wxWindowID anId, const wxPoint& aPosition,
                const wxSize& aSize, long aStyle, const wxValidator& aValidator,
                const wxString& aName);

  MainFrame* myFrame = nullptr;

  void onLeftDoubleClick(wxMouseEvent& anEvent);
  void onRightDown(wxMouseEvent& anEvent);

  // The item at aPoint (client coordinates) selected and the context menu
  // shown, as a right-button press there does; false when there is no
  // item.  Split from onRightDown so the menu can be left to the caller.
  bool selectItemAt(const wxPoint& aPoint);

  wxDECLARE_EVENT_TABLE();
};

#endif
