// MainFrameEditing.cpp: the editing commands of the main frame (New Class,
// New Attribute, New Association, Properties, Delete, Undo, Redo).
//
// They open the class, attribute and association dialogs or change the
// store themselves.  Each is bound here with bindCommand; until one is,
// its menu item, tool and context-menu entry stay disabled.
#include <zelkor/gui/MainFrame.h>

void MainFrame::bindEditingCommands() {}
