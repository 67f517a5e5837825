// MainFrame.h: zelkor's main window.
//
// The frame shows one designed model at a time: its classes in the class
// list, and the attributes and association ends of the selected class in
// the two other lists.  It owns the menus, the tool bar, the lists'
// context menu and the status bar; it keeps the shown model and the
// selected class, attribute and role in registered pointers; and it keeps
// its lists current only through its listener: every change, whichever
// command made it, reaches the lists after its commit.
//
// Commands.  Every menu item, its tool and its context-menu entry send one
// command id (CommandIds.h).  A command is bound with bindCommand, which
// runs it so that no exception escapes (it is shown instead).  Connect,
// Disconnect, Open, Generate and Exit are bound here; the editing commands
// (New Class, New Attribute, New Association, Properties, Delete, Undo,
// Redo) are bound by bindEditingCommands (MainFrameEditing.cpp).  A
// command that is not bound stays disabled, whatever the enabling sets say.
//
// States.  Disconnected: only Connect, the New menu and Exit.  Connected:
// also the connected set (Disconnect, Open, Undo, Redo).  Working (a model
// shown): also the model set (New Class, New Attribute, New Association,
// Delete, Generate, Properties).  A generation ends the connection's undo
// history (HeaderGenerator.h): Undo and Redo are disabled from then on
// until a command leaves something to undo or redo.
//
// Thread-safety: GUI thread only.
#ifndef ZELKOR_GUI_MAIN_FRAME_H
#define ZELKOR_GUI_MAIN_FRAME_H

#include <zelkor/gui/CommandIds.h>
#include <zelkor/gui/ErrorBoxes.h>
#include <zelkor/gui/FrameListener.h>
#include <zelkor/gui/PlacedFrame.h>
#include <zelkor/model/ZKSchema.h>

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/toolbar.h>

#include <initializer_list>
#include <map>

class ModelListCtrl;

class MainFrame : public PlacedFrame {
public:
  MainFrame(wxWindow* aParent, const wxString& aTitle, const wxPoint& aPosition,
            const wxSize& aSize);
  ~MainFrame() override;

  // Shows aModel (null: none): the title names it, the class list holds
  // its classes, nothing is selected.
  void showModel(ZKModel* aModel);
  // aModel changed in the store: shown anew unless it is the shown model
  // under the same name, whose other fields (versions, change marks) the
  // frame does not show; the selection then stays.
  void refreshModel(ZKModel* aModel);

  // The index of the item whose data is anInstance, or -1.
  long findClassItem(Instance* anInstance) const;
  long findAttributeItem(Instance* anInstance) const;
  long findAssociationItem(Instance* anInstance) const;

  // The listener's operations (see FrameListener).
  void addClassItem(ZKClass* aClass);
  void addAttributeItem(ZKAttribute* anAttribute);
  void addAssociationItem(ZKRole* aRole);
  void refreshClassItem(ZKClass* aClass, bool aWithSubclasses);
  void refreshAttributeItem(ZKAttribute* anAttribute);
  void refreshAssociationItem(ZKRole* aRole);
  void removeClassItem(Instance* aClass);
  void removeAttributeItem(Instance* anAttribute);
  void removeAssociationItem(Instance* aRole);

  // Commands (menu, tools, context menu).
  void onConnect(wxCommandEvent& anEvent);
  void onDisconnect(wxCommandEvent& anEvent);
  void onOpenModel(wxCommandEvent& anEvent);
  void onGenerate(wxCommandEvent& anEvent);
  void onExit(wxCommandEvent& anEvent);
  void onNewClass(wxCommandEvent& anEvent);
  void onNewAttribute(wxCommandEvent& anEvent);
  void onNewAssociation(wxCommandEvent& anEvent);
  void onProperties(wxCommandEvent& anEvent);
  void onDelete(wxCommandEvent& anEvent);
  void onUndo(wxCommandEvent& anEvent);
  void onRedo(wxCommandEvent& anEvent);
  void onClose(wxCloseEvent& anEvent);

  // Whether the command is bound and enabled (menu item and tool alike).
  bool isCommandEnabled(int anId) const;
  bool hasCommand(int anId) const;

  Pointer<ZKModel> myModel;
  Pointer<ZKClass> myClass;
  Pointer<ZKAttribute> myAttribute;
  Pointer<ZKRole> myRole;
  // The list the user worked in last (ClassListId, ...); 0 at first.
  int myActiveList = 0;
  FrameListener myListener;
  wxPanel* myPanel = nullptr;
  wxToolBar* myToolBar = nullptr;
  ModelListCtrl* myClassList = nullptr;
  ModelListCtrl* myAttributeList = nullptr;
  ModelListCtrl* myAssociationList = nullptr;
  wxMenu* myContextMenu = nullptr;

protected:
  // Binds a command id to a member; the command runs inside showingErrors
  // under anErrorTitle, showing what it throws as aText asks.
  void bindCommand(int anId, void (MainFrame::*aCommand)(wxCommandEvent&),
                   const wxString& anErrorTitle = "Error:",
                   zelkor::ErrorText aText = zelkor::ErrorText::Full);
  // Where the editing commands are bound.
  void bindEditingCommands();

  void enableCommands(std::initializer_list<int> anIds, bool anEnabled);
  void enableConnectedSet(bool anEnabled);
  void enableModelSet(bool anEnabled);
  // Undo and Redo after a command: enabled while connected, unless a
  // generation ended the history and nothing has been done since.
  void followHistory();

private:
  void buildMenus();
  void buildToolBar();
  void buildLists();
  void layOut();

  // The disconnect itself; false when closing the connection failed.
  bool disconnect();
  void registerListener();

  // The editing commands' dialogs, for a new item (null) or anEdited.
  void showClassDialog(ZKClass* anEdited);
  void showAttributeDialog(ZKAttribute* anEdited);
  void showAssociationDialog(ZKRole* anEdited);
  // Asks aQuestion with Yes and No; true for Yes.
  bool confirmed(const wxString& aQuestion);

  void fillClassList();
  void onClassSelected(wxListEvent& anEvent);
  void onAttributeSelected(wxListEvent& anEvent);
  void onAssociationSelected(wxListEvent& anEvent);
  void onClassDeselected(wxListEvent& anEvent);
  void onAttributeDeselected(wxListEvent& anEvent);
  void onAssociationDeselected(wxListEvent& anEvent);
  void fillClassDetails(ZKClass* aClass);
  void emptyDetailLists();

  // Whether the connected set is enabled; and whether a generation ended
  // the undo history with nothing done since.
  bool myConnected = false;
  bool myHistoryEnded = false;

  // Menu items by command id, for enabling; and the ids that are bound.
  std::map<int, wxMenuItem*> myMenuItems;
  std::map<int, wxMenuItem*> myContextItems;
  std::map<int, bool> myBound;
};

#endif
