// CommandIds.h: the window and command ids of the main frame.
//
// A menu item, its tool-bar tool and its context-menu entry share one id,
// so all three send the same command event.
#ifndef ZELKOR_GUI_COMMAND_IDS_H
#define ZELKOR_GUI_COMMAND_IDS_H

namespace zelkor {

enum ListId { ClassListId = 1000, AttributeListId = 1001, AssociationListId = 1002 };

enum WindowId { ToolBarId = 1004 };

enum CommandId {
  ConnectCommand = 2001,
  DisconnectCommand = 2002,
  ExitCommand = 2003,
  OpenModelCommand = 2004,
  NewClassCommand = 2005,
  NewAttributeCommand = 2006,
  NewAssociationCommand = 2007,
  NewMenuId = 2008,
  GenerateCommand = 2009,
  UndoCommand = 2011,
  RedoCommand = 2012,
  DeleteCommand = 2013,
  PropertiesCommand = 2014
};

}  // namespace zelkor

#endif
