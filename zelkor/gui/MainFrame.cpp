// MainFrame.cpp: building the main window, and switching its commands.
#include <zelkor/gui/MainFrame.h>

#include <zelkor/gui/Artwork.h>
#include <zelkor/gui/ErrorBoxes.h>
#include <zelkor/gui/ListIcons.h>
#include <zelkor/gui/ModelListCtrl.h>

#include <wx/config.h>
#include <wx/layout.h>

#include <algorithm>

using namespace zelkor;

namespace {

// The tool bar, left to right: command, bitmap, tool tip (0: a separator).
struct Tool {
  // The command id; 0 marks a separator, whose two other fields are then null.
  int id;
  const char* bitmap;
  const char* tip;
};

// Walked in order by buildToolBar, so the order of entries is the order of the tools.
const Tool kTools[] = {
    {ConnectCommand, "connect", "Connect to a database"},
    {DisconnectCommand, "disconnect", "Disconnect from the database"},
    {0, nullptr, nullptr},
    {OpenModelCommand, "model", "Select another model"},
    {0, nullptr, nullptr},
    {UndoCommand, "undo", "Undo the last change"},
    {RedoCommand, "redo", "Redo the last undone change"},
    {0, nullptr, nullptr},
    {NewClassCommand, "newclass", "New Class"},
    {NewAttributeCommand, "newattr", "New Attribute"},
    {NewAssociationCommand, "newassoc", "New Association"},
    {PropertiesCommand, "properties", "Properties"},
    {DeleteCommand, "delete", "Delete"},
};

}  // namespace

// The construction order matters. buildMenus fills myMenuItems and myContextItems, which
// enableCommands needs. The panel must exist before the tool bar and the lists, its children.
// layOut refers to all four of them.
MainFrame::MainFrame(wxWindow* aParent, const wxString& aTitle, const wxPoint& aPosition,
                     const wxSize& aSize)
    : PlacedFrame(aParent, wxID_ANY, aTitle, aPosition, aSize,
                  wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN, "frame"),
      myListener(this) {
  SetIcon(zelkor::icon("idmodel", 16));
  SetBackgroundColour(*wxWHITE);
  buildMenus();
  myPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxTAB_TRAVERSAL | wxNO_BORDER);
  buildToolBar();
  buildLists();
  layOut();
  CreateStatusBar(1);
  SetStatusText("");
  myActiveList = 0;

  // Connect, Disconnect and Open share one error title. Exit takes the default title and full
  // error text.
  bindCommand(ConnectCommand, &MainFrame::onConnect, "Connection Error:");
  bindCommand(DisconnectCommand, &MainFrame::onDisconnect, "Connection Error:");
  bindCommand(OpenModelCommand, &MainFrame::onOpenModel, "Connection Error:");
  bindCommand(GenerateCommand, &MainFrame::onGenerate, "Generation not succeeded:");
  bindCommand(ExitCommand, &MainFrame::onExit);
  // Binding comes before the enabling calls because enableCommands consults myBound. A command
  // left unbound is never enabled.
  bindEditingCommands();
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::onClose, this);
  // Selection and deselection events are routed by the id of the list they come from.
  Bind(wxEVT_LIST_ITEM_SELECTED, &MainFrame::onClassSelected, this, ClassListId);
  Bind(wxEVT_LIST_ITEM_SELECTED, &MainFrame::onAttributeSelected, this, AttributeListId);
  Bind(wxEVT_LIST_ITEM_SELECTED, &MainFrame::onAssociationSelected, this, AssociationListId);
  Bind(wxEVT_LIST_ITEM_DESELECTED, &MainFrame::onClassDeselected, this, ClassListId);
  Bind(wxEVT_LIST_ITEM_DESELECTED, &MainFrame::onAttributeDeselected, this, AttributeListId);
  Bind(wxEVT_LIST_ITEM_DESELECTED, &MainFrame::onAssociationDeselected, this,
       AssociationListId);

  // Disconnected: Connect, the New menu and Exit only.
  enableConnectedSet(false);
  enableModelSet(false);
}

MainFrame::~MainFrame() {
  // The lists go after this body; they must not keep the image lists.
  for (wxListCtrl* list : {static_cast<wxListCtrl*>(myClassList),
                           static_cast<wxListCtrl*>(myAttributeList),
                           static_cast<wxListCtrl*>(myAssociationList)}) {
    list->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    list->SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
  }
  // This runs only after every list has dropped its pointers. The image lists are then gone for
  // the whole program, and ListIcons::make must run again before another frame builds its lists.
  ListIcons::shared().release();
  // Writes pending settings.  Taken out of wxWidgets' hands first, so that
  // its own clean-up at exit does not delete it a second time.
  delete wxConfigBase::Set(nullptr);
  // The context menu is never appended to the menu bar, so the frame deletes it itself.
  delete myContextMenu;
  myModel = nullptr;
  myClass = nullptr;
  myAttribute = nullptr;
  myRole = nullptr;
}

void MainFrame::buildMenus() {
  // Records each appended item under its command id, so enableCommands and isCommandEnabled can
  // find it.
  auto item = [this](wxMenu* aMenu, int anId, const char* aLabel) {
    myMenuItems[anId] = aMenu->Append(anId, aLabel);
  };
  wxMenu* model = new wxMenu;
  item(model, ConnectCommand, "&Connect");
  item(model, DisconnectCommand, "&Disconnect");
  model->AppendSeparator();
  wxMenu* newItems = new wxMenu;
  item(newItems, NewClassCommand, "&Class");
  item(newItems, NewAttributeCommand, "&Attribute");
  item(newItems, NewAssociationCommand, "A&ssociation");
  // NewMenuId is in no enabling set, so the New submenu itself stays enabled; its three entries
  // are switched one by one.
  myMenuItems[NewMenuId] = model->Append(NewMenuId, "&New", newItems);
  item(model, OpenModelCommand, "&Open...");
  item(model, GenerateCommand, "&Generate Sourcecode");
  model->AppendSeparator();
  item(model, ExitCommand, "E&xit");

  wxMenu* edit = new wxMenu;
  item(edit, UndoCommand, "&Undo");
  item(edit, RedoCommand, "&Redo");
  edit->AppendSeparator();
  item(edit, DeleteCommand, "&Delete");
  edit->AppendSeparator();
  item(edit, PropertiesCommand, "&Properties...");

  wxMenuBar* bar = new wxMenuBar;
  bar->Append(model, "&Model");
  bar->Append(edit, "&Edit");
  SetMenuBar(bar);

  myContextMenu = new wxMenu;
  // These are kept apart from myMenuItems so that one enableCommands call switches the menu entry,
  // the context entry and the tool together.
  myContextItems[PropertiesCommand] = myContextMenu->Append(PropertiesCommand, "&Properties...");
  myContextItems[DeleteCommand] = myContextMenu->Append(DeleteCommand, "&Delete");
}

void MainFrame::buildToolBar() {
  myToolBar = new wxToolBar(myPanel, ToolBarId, wxDefaultPosition, wxDefaultSize,
                            wxTB_HORIZONTAL | wxTB_FLAT | wxNO_BORDER);
  myToolBar->SetToolBitmapSize(wxSize(16, 15));
  for (const Tool& tool : kTools) {
    if (tool.id == 0) {
      myToolBar->AddSeparator();
    } else {
      // The tool has no label; tool.tip becomes its short help, and it has no long help.
      myToolBar->AddTool(tool.id, wxEmptyString, zelkor::toolBitmap(tool.bitmap), wxNullBitmap,
                         wxITEM_NORMAL, tool.tip, wxEmptyString);
    }
  }
  // Realize is needed after the last AddTool for the tools to appear.
  myToolBar->Realize();
}

void MainFrame::buildLists() {
  // A list of small icons with labels in columns, sorted by label.  Its
  // border is a plain line: the toolkit's sunken border draws nothing on
  // its usual themes, and an empty list would not show on the frame's white.
  const long style = wxLC_LIST | wxLC_AUTOARRANGE | wxLC_SINGLE_SEL | wxLC_SORT_ASCENDING |
                     wxBORDER_SIMPLE;
  auto make = [this, style](int anId) {
    // No size of its own: the layout gives it one (a size given here would
    // stay behind as the list's least size).
    ModelListCtrl* list = new ModelListCtrl(myPanel, anId, wxPoint(0, 0), wxDefaultSize,
                                            style, wxDefaultValidator, "listCtrl");
    list->myFrame = this;
    // Takes the shared image lists, which ListIcons::make must have built before the frame. The
    // destructor detaches them again.
    list->SetImageList(ListIcons::shared().small(), wxIMAGE_LIST_SMALL);
    list->SetImageList(ListIcons::shared().large(), wxIMAGE_LIST_NORMAL);
    return list;
  };
  myClassList = make(ClassListId);
  myAttributeList = make(AttributeListId);
  myAssociationList = make(AssociationListId);
}

// The tool bar along the top, the class list on the left 60%, the
// attribute list above the association list on the right; redone
// whenever the frame changes size.
void MainFrame::layOut() {
  // Each wxLayoutConstraints handed to SetConstraints belongs to its window from then on.
  wxLayoutConstraints* bar = new wxLayoutConstraints;
  bar->top.SameAs(myPanel, wxTop, 2);
  bar->left.SameAs(myPanel, wxLeft);
  bar->right.SameAs(myPanel, wxRight);
  // 24 pixels, or what the toolkit's tools need where that is more.
  bar->height.Absolute(std::max(24, myToolBar->GetBestSize().y));
  myToolBar->SetConstraints(bar);

  wxLayoutConstraints* classes = new wxLayoutConstraints;
  classes->top.Below(myToolBar);
  classes->left.SameAs(myPanel, wxLeft);
  classes->width.PercentOf(myPanel, wxWidth, 60);
  classes->bottom.SameAs(myPanel, wxBottom);
  myClassList->SetConstraints(classes);

  wxLayoutConstraints* attributes = new wxLayoutConstraints;
  attributes->top.Below(myToolBar);
  attributes->left.RightOf(myClassList);
  attributes->right.SameAs(myPanel, wxRight);
  // The attribute list takes 46% of the panel's height, and the association list takes the rest
  // down to the bottom.
  attributes->height.PercentOf(myPanel, wxHeight, 46);
  myAttributeList->SetConstraints(attributes);

  wxLayoutConstraints* associations = new wxLayoutConstraints;
  associations->top.Below(myAttributeList);
  associations->left.RightOf(myClassList);
  associations->right.SameAs(myPanel, wxRight);
  associations->bottom.SameAs(myPanel, wxBottom);
  myAssociationList->SetConstraints(associations);

  // With auto layout on, the panel reapplies these constraints whenever its size changes.
  myPanel->SetAutoLayout(true);
}

void MainFrame::bindCommand(int anId, void (MainFrame::*aCommand)(wxCommandEvent&),
                            const wxString& anErrorTitle, ErrorText aText) {
  // Only the key's presence matters: hasCommand counts keys and never reads the value.
  myBound[anId] = true;
  Bind(
      wxEVT_MENU,
      [this, aCommand, anErrorTitle, aText](wxCommandEvent& anEvent) {
        showingErrors(
            this, anErrorTitle, [&] { (this->*aCommand)(anEvent); }, aText);
        // Runs after every bound command, including one that failed, so Undo and Redo always
        // reflect the schema's state after it.
        followHistory();
      },
      anId);
}

bool MainFrame::hasCommand(int anId) const { return myBound.count(anId) > 0; }

// Gives true only when the id is bound and has a menu bar item that is enabled. An id with only a
// tool or a context entry gives false.
bool MainFrame::isCommandEnabled(int anId) const {
  auto item = myMenuItems.find(anId);
  return hasCommand(anId) && item != myMenuItems.end() && item->second->IsEnabled();
}

void MainFrame::enableCommands(std::initializer_list<int> anIds, bool anEnabled) {
  for (int id : anIds) {
    // An unbound command is forced off even when its set is being enabled.
    bool enabled = anEnabled && hasCommand(id);
    auto item = myMenuItems.find(id);
    // An id may have a menu item, a context entry, a tool, or any mix of these; each one present
    // is switched.
    if (item != myMenuItems.end()) item->second->Enable(enabled);
    auto context = myContextItems.find(id);
    if (context != myContextItems.end()) context->second->Enable(enabled);
    if (myToolBar->FindById(id) != nullptr) myToolBar->EnableTool(id, enabled);
  }
}

void MainFrame::enableConnectedSet(bool anEnabled) {
  myConnected = anEnabled;
  // Switching the connected set either way clears the flag, so a new connection starts with Undo
  // and Redo following the set.
  myHistoryEnded = false;
  enableCommands({DisconnectCommand, OpenModelCommand, UndoCommand, RedoCommand}, anEnabled);
}

void MainFrame::followHistory() {
  // Does nothing while disconnected or without a schema, so Undo and Redo keep what the last
  // enabling set gave them.
  if (!myConnected || theSchema == nullptr) return;
  // Once the schema reports anything to undo or redo, the flag clears for good. Until then both
  // commands stay disabled.
  if (myHistoryEnded && (theSchema->isUndoable() || theSchema->isRedoable())) {
    myHistoryEnded = false;
  }
  // Otherwise both are enabled whether or not there is anything to undo or redo right now.
  enableCommands({UndoCommand, RedoCommand}, !myHistoryEnded);
}

void MainFrame::enableModelSet(bool anEnabled) {
  // Generate and Properties belong with the editing commands here, so without a shown model
  // neither can run.
  enableCommands({NewClassCommand, NewAttributeCommand, NewAssociationCommand, DeleteCommand,
                  GenerateCommand, PropertiesCommand},
                 anEnabled);
}
