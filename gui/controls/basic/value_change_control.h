#pragma once
// The value change knob: pressing the left button on it captures the mouse
// with the cursor hidden, and every movement while it is held is a drag
// delta and an event, so its owner can change a value by dragging without
// bound. The single-line text boxes with "_VC" put one beside themselves.

#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "gui/controls/basic/base_control.h"

class CValueChangeControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  Vector2l vcc_ptMouseDown = {0, 0};     // cursor (screen pixels) when the button went down
  Vector2l vcc_ptLastCursorPos = {0, 0};  // cursor after the last movement step
  Vector2l vcc_vDelta = {0, 0};           // movement of the last step
  BOOL vcc_bPushed = FALSE;
  IDENT vcc_idActiveNormalBackColor = IDENT::FromText("Color.Back_Normal");
  IDENT vcc_idActiveHovertedBackColor = IDENT::FromText("Color.Back_Hoverted");
  IDENT vcc_idNormalBorderType = IDENT::FromText("Border.None");
  IDENT vcc_idPushedBorderType = IDENT::FromText("Border.M3D_In");
  IDENT vcc_idValueIcon = IDENT::FromText("Icon.ValueChange");
  IDENT vcc_idValueIconHoverted = IDENT::FromText("Icon.ValueChangeHoverted");

  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;
  BOOL OnHoverGained(void) override;
  BOOL OnHoverLost(void) override;

  const Vector2l &GetDelta(void) const { return vcc_vDelta; }

private:
  // The border the decorator shows, when the control has its decorator.
  void ShowBorder(IDENT idBorder);
};

// A new CValueChangeControl (control type "Control.ValueChange").
CGuiNode *guiNewValueChangeControl(void);
