#pragma once
// Menu nodes: the items of a menu panel, added by fillers.

#include "core/ident/ident.h"
#include "gui/core/gui_node.h"

class CCmdArgList;
class IMenuItem;

class IMenuNode : public IGuiNode {
public:
  MD_DECLARE_TYPE()
  // An item that runs the command with a copy of the arguments (may be
  // null); the new item, or null.
  static IMenuItem *AddItem(IMenuNode *pmn, const char *strCaption, IDENT idCommand, const CCmdArgList *pcalArgs,
                            IDENT idIcon);
  // An item that sends the message with a copy of the arguments to the
  // target.
  static IMenuItem *AddMessageItem(IMenuNode *pmn, const char *strCaption, IDENT idMessage, const CCmdArgList *pcalArgs,
                                   CGuiObject *pgoTarget, IDENT idIcon);
};
