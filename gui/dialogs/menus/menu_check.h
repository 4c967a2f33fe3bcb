#pragma once
// The menu check ("Control.MenuCheck"): a row that toggles a checked state
// and then runs its action at once, so the action reads the new state. A
// plain left click closes the menu; a right click or a Shift click leaves
// it open.

#include "core/ident/ident.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/nodes/node_coords.h"

class CCmdArgList;
class CDrawPort;
class CGuiObject;

class IMenuCheck : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report (once per
  // operation) and does nothing (FALSE).
  static void Check(IMenuCheck *pmc);
  static void Uncheck(IMenuCheck *pmc);
  static BOOL IsChecked(IMenuCheck *pmc);
  static void SetCommand(IMenuCheck *pmc, IDENT idCommand, const CCmdArgList *pcalArgs);
  static void SetMessage(IMenuCheck *pmc, IDENT idMessage, const CCmdArgList *pcalArgs, CGuiObject *pgoTarget);
  static void SetTextOffset(IMenuCheck *pmc, SLONG slOffset);
  static void SetFullShortcuts(IMenuCheck *pmc, BOOL bFull);
};

class CMenuCheck : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  BOOL mic_bChecked = FALSE;
  IDENT mic_idCommand;                     // reflected only: the command augment holds the action
  CCmdArgList *mic_pcalArgList = nullptr;  // owned; reflected only
  BOOL mcc_bShortShortcuts = TRUE;
  SLONG mcc_slTextOffset = 15;
  BOOL mcc_bBlockExecution = TRUE;

  ~CMenuCheck(void) override;
  BOOL HandleMessage(IDENT idMessage) override;
  void GetDesiredSize(Vector2l &vOut) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;

  // Inverts the state, repaints, runs the action now.
  void Toggle(void);
};

IMenuCheck *guiCreateMenuCheck(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode);
// The node's child with the identifier when it is a menu check, else null.
IMenuCheck *guiFindMenuCheck(CGuiNode *pgn, IDENT idNode);
