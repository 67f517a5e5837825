// ModelListCtrl.cpp: double click and right-button press in the lists.
#include <zelkor/gui/ModelListCtrl.h>

#include <zelkor/gui/MainFrame.h>

// Only the double click and the right-button press are handled here. Selection events go to the
// frame as usual.
wxBEGIN_EVENT_TABLE(ModelListCtrl, wxListCtrl)
  EVT_LEFT_DCLICK(ModelListCtrl::onLeftDoubleClick)
  EVT_RIGHT_DOWN(ModelListCtrl::onRightDown)
wxEND_EVENT_TABLE()

ModelListCtrl::ModelListCtrl(wxWindow* aParent, wxWindowID anId, const wxPoint& aPosition,
                             const wxSize& aSize, long aStyle, const wxValidator& aValidator,
                             const wxString& aName)
    : wxListCtrl(aParent, anId, aPosition, aSize, aStyle, aValidator, aName) {}

// Does nothing until myFrame is set. The control's own id becomes the frame's active list, so it
// has to be one of the frame's list ids.
void ModelListCtrl::onLeftDoubleClick(wxMouseEvent&) {
  if (myFrame == nullptr) return;
  myFrame->myActiveList = GetId();
  // The frame's Properties command, as its menu item sends it.
  wxCommandEvent command(wxEVT_MENU, zelkor::PropertiesCommand);
  command.SetEventObject(this);
  myFrame->GetEventHandler()->ProcessEvent(command);
}

// The list becomes active even when the press hits no item. HitTest returns a negative index on
// empty space, and then nothing is selected.
bool ModelListCtrl::selectItemAt(const wxPoint& aPoint) {
  if (myFrame == nullptr) return false;
  myFrame->myActiveList = GetId();
  int flags = 0;
  long item = HitTest(aPoint, flags);
  if (item < 0) return false;
  SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  return true;
}

void ModelListCtrl::onRightDown(wxMouseEvent& anEvent) {
  wxPoint at = anEvent.GetPosition();
  // myFrame is set whenever selectItemAt returns true, so the menu can be shown without another
  // check.
  if (selectItemAt(at)) PopupMenu(myFrame->myContextMenu, at);
}
