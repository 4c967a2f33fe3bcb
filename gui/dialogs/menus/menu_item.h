#pragma once
// The menu item ("Control.MenuItem"): a row, or a compact button in a
// toolbar, that runs a command or sends a message and then tells its menu
// that it has done its job ("Message.GoalAchieved"). The item and the menu
// check share their row: an icon margin, the caption, and the bound
// command's shortcut at the right.

#include "core/ident/ident.h"
#include "core/math/box.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/nodes/node_coords.h"

class CCmdArgList;
class CDrawPort;
class CGuiObject;

class IMenuItem : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report (once per
  // operation) and does nothing.
  static void SetIcon(IMenuItem *pmi, IDENT idIcon);
  static void SetCommand(IMenuItem *pmi, IDENT idCommand, const CCmdArgList *pcalArgs);
  static void SetMessage(IMenuItem *pmi, IDENT idMessage, const CCmdArgList *pcalArgs, CGuiObject *pgoTarget);
  static void SetTextOffset(IMenuItem *pmi, SLONG slOffset);
  static void SetFullShortcuts(IMenuItem *pmi, BOOL bFull);
};

class CMenuItem : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  IDENT mi_idIcon;                         // in the left margin; empty draws none
  IDENT mic_idCommand;                     // reflected only: the command augment holds the action
  CCmdArgList *mic_pcalArgList = nullptr;  // owned; reflected only
  BOOL mi_bShortShortcuts = TRUE;          // key's short name and modifier letters
  SLONG mi_slTextOffset = 15;              // the icon margin; also kept free right of the shortcut
  BOOL mi_bBlockExecution = TRUE;          // a release does not execute until the mouse moved or pressed here

  ~CMenuItem(void) override;
  BOOL HandleMessage(IDENT idMessage) override;
  void GetDesiredSize(Vector2l &vOut) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;

  // The action after the current dispatch, then the goal.
  void ExecuteItem(void);
};

// The row of an item or a check: (-1, -1) after a report without the
// caption and command augments.
void guiGetMenuRowSize(CGuiNode *pgn, IDENT idFont, SLONG slOffset, BOOL bShort, Vector2l &vOut);
void guiPaintMenuRow(CBaseControl *pbc, CDrawPort *pdp, IDENT idFont, IDENT idIcon, SLONG slOffset, BOOL bShort);
// How a menu row takes the mouse: a button's release runs fRelease with the
// release, unless it ends the click that opened the menu (bBlockExecution),
// which passes harmlessly; a move or a press ends that block. FALSE for the
// events the row leaves to its base control.
template <class Release> BOOL guiTakeMenuRowMouse(MouseEventType met, BOOL &bBlockExecution, Release fRelease) {
  switch (met) {
    case MET_LMOUSE_UP:
    case MET_RMOUSE_UP:
      if (!bBlockExecution) fRelease(met);
      bBlockExecution = FALSE;
      return TRUE;
    case MET_MOUSE_MOVE:
    case MET_LMOUSE_DOWN:
    case MET_RMOUSE_DOWN: bBlockExecution = FALSE; return TRUE;
    case MET_MOUSE_PROBE:
    case MET_LMOUSE_DOWN2X:
    case MET_RMOUSE_DOWN2X:
    case MET_MMOUSE_UP:
    case MET_MMOUSE_DOWN:
    case MET_MMOUSE_DOWN2X:
    case MET_MOUSEWHEELUP:
    case MET_MOUSEWHEELDOWN: break;
  }
  return FALSE;
}
// The row colours by the selected state: text, accent, background, frame
// (empty: none).
void guiGetMenuColors(BOOL bSelected, IDENT &idText, IDENT &idAccent, IDENT &idBack, IDENT &idFrame);
// Whether a mouse kind is a button press or double click of any button.
BOOL guiIsMenuMousePress(MouseEventType met);

// A new item under the parent; null after a report when none was made.
IMenuItem *guiCreateMenuItem(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode);
