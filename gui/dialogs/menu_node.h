#pragma once
// Menu nodes: the items of a menu panel, added by fillers.

#include "core/ident/ident.h"
#include "gui/core/gui_node.h"

class CCmdArgList;
class CMenuFiller;
class IMenuCheck;
class IMenuItem;
class IMenuSeparator;
class IMenuSpawner;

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
  // A check without an action; the caller binds it and sets its state.
  static IMenuCheck *AddCheck(IMenuNode *pmn, const char *strCaption);
  // A sub-menu opener that keeps a clone of the filler.
  static IMenuSpawner *AddSpawner(IMenuNode *pmn, const char *strCaption, const CMenuFiller *pmf);
  static IMenuSeparator *AddSeparator(IMenuNode *pmn);
  // Highlights a control of the node; null for none.
  static void SelectItem(IMenuNode *pmn, IGuiNode *pgnControl);
};
