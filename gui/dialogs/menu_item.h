#pragma once
// The handles of menu items and checks: the rows a filler adds to a menu.

#include "gui/controls/base_control.h"

class CCmdArgList;

class IMenuItem : public IBaseControl {
public:
  MD_DECLARE_TYPE()
};

class IMenuCheck : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  static void Check(IMenuCheck *pmc);
  static void Uncheck(IMenuCheck *pmc);
  // FALSE on a bad handle.
  static BOOL IsChecked(IMenuCheck *pmc);
  // Executing the check sends the message with a copy of the arguments to
  // the target.
  static void SetMessage(IMenuCheck *pmc, IDENT idMessage, const CCmdArgList *pcalArgs, CGuiObject *pgoTarget);
};

// The child of the node with the identifier when it is a menu check, else
// null.
IMenuCheck *guiFindMenuCheck(CGuiNode *pgn, IDENT idIdentifier);
