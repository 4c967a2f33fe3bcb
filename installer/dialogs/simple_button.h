#pragma once
// The simple button of the splash page: only its centred caption, which
// changes colour while the mouse hovers over it. It posts its command when
// the left button goes down and locks itself while the command is
// unavailable.

#include "gui/controls/basic/base_control.h"

class CCmdArgList;

class ISimpleButton : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; one that is not a simple button is a report and
  // changes nothing.
  static void SetCommand(ISimpleButton *psbi, IDENT idCommand, const CCmdArgList *pcalArguments);
  // Also the caption's colour at once.
  static void SetNormalColor(ISimpleButton *psbi, IDENT idColor);
  static void SetGrayedColor(ISimpleButton *psbi, IDENT idColor);
  static void SetHoveredColor(ISimpleButton *psbi, IDENT idColor);
};

class CSimpleButton : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  IDENT sb_idColorNormal = IDENT::FromText("Color.Black");
  IDENT sb_idColorGrayed = IDENT::FromText("Color.Gray");  // kept for the locked look
  IDENT sb_idColorHovered = IDENT::FromText("Color.White");

  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  BOOL OnHoverGained(void) override;
  BOOL OnHoverLost(void) override;
};

// A "Control.SimpleButton" under the parent; null after a report when the
// type made something else.
ISimpleButton *guiCreateSimpleButton(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier);
