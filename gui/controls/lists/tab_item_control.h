#pragma once
// The tab item ("Control.TabItem"): one tab of a tab bar, a caption button
// with an active and an inactive look. It changes its look only on the
// bar's "Event.ActivateTabItem" and "Event.DeactivateTabItem" and on the
// selection messages of its node; a left press asks the bar, through
// "Event.RequestTabItemActivation" sent to the item itself, to activate it.

#include "gui/controls/basic/base_control.h"

class ITabItemControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  // A handle that is not a tab item is a report and changes nothing.
  static void SetBeRotated(ITabItemControl *ptici, BOOL bRotated);
};

class CTabItemControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  IDENT tic_idNormalFont;
  IDENT tic_idActiveTextColor;
  IDENT tic_idInactiveTextColor;
  IDENT tic_idActiveBackColor;
  IDENT tic_idInactiveBackColor;  // empty: no fill
  IDENT tic_idAccentCharColor;
  BOOL tic_bActive = FALSE;
  BOOL tic_bBeRotated = FALSE;  // the caption reads along a vertical bar

  CTabItemControl(void);
  BOOL HandleMessage(IDENT idMessage) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  BOOL OnSelected(void) override;
  BOOL OnDeselected(void) override;

  // Gives the item's border decorator the border; FALSE after a report
  // without the decorator.
  BOOL SetLook(IDENT idBorder);
};

// Creates a "Control.TabItem" under the parent; null after a report when
// the object made is not a tab item.
ITabItemControl *guiCreateTabItemControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier);
