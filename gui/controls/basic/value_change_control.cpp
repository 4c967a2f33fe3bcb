/*
 * Turns a left-button drag into a stream of movement steps. A press takes the mouse capture and
 * sets vcc_bPushed, which lets the moves and the release through. Each move stores its step in
 * vcc_vDelta before firing its event, so a handler can fetch it with GetDelta. The control holds
 * no value of its own: it only fires begin, change and end events on itself. Icon and border
 * follow the hover and pushed states.
 */
#include "gui/controls/basic/value_change_control.h"

#include "core/meta/types/declare.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/drawing/text_measure.h"
#include "platform/gfx/draw_port.h"

void CValueChangeControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Control.ValueChange"); }

// PaintContent picks the icon by the hover state, so gaining or losing it needs a repaint.
BOOL CValueChangeControl::OnHoverGained(void) {
  Invalidate();
  return TRUE;
}

BOOL CValueChangeControl::OnHoverLost(void) {
  Invalidate();
  return TRUE;
}

void CValueChangeControl::ShowBorder(IDENT idBorder) {
  IBorderDecorator *pbd = guiGetBorderDecorator(this, IDENT::FromText("Control border decorator"));
  if (pbd != nullptr) IBorderDecorator::SetBorderType(pbd, idBorder);
}

BOOL CValueChangeControl::PaintContent(CDrawPort *pdp) {
  IDENT idIcon = IsHovered() ? vcc_idValueIconHoverted : vcc_idValueIcon;
  PIX pixOffset = 0;
  // Held, the knob looks pressed in: the plain icon one pixel down and right.
  if (vcc_bPushed) {
    idIcon = vcc_idValueIcon;
    pixOffset = 1;
  }
  const Vector2l vIcon = guiGetIconSize(idIcon);
  // Half the port less half the icon centres it: a port 20 wide and an icon 16 wide give x = 10 -
  // 8 = 2, or 3 while held.
  guiDrawIcon(pdp, pdp->GetWidth() / 2 - vIcon.x / 2 + pixOffset, pdp->GetHeight() / 2 - vIcon.y / 2 + pixOffset,
              idIcon);
  return TRUE;
}

BOOL CValueChangeControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  switch (met) {
    case MET_LMOUSE_DOWN:
      // Without the capture the press is still consumed, but no drag starts and no begin event
      // goes out.
      if (!guiSetMouseCapture(this, TRUE)) return TRUE;
      vcc_bPushed = TRUE;
      vcc_ptMouseDown = guiGetCursorPosition();
      vcc_ptLastCursorPos = vcc_ptMouseDown;
      guiFireEvent(this, IDENT::FromText("Value change begin event"));
      ShowBorder(vcc_idPushedBorderType);
      return TRUE;
    case MET_MOUSE_MOVE:
      if (vcc_bPushed) {
        // Read before guiKeepCursorInWorkPanel can move the cursor, or the jump would count as
        // dragging. From 100 to 103 the step is 3, wherever the cursor is put afterwards.
        const Vector2l vCur = guiGetCursorPosition();
        const Vector2l vOld = vcc_ptLastCursorPos;
        // Near the work panel's edge the cursor jumps back to its centre, and
        // the next step is measured from there: the drag has no end.
        vcc_ptLastCursorPos = guiKeepCursorInWorkPanel();
        vcc_vDelta = Vector2l{vCur.x - vOld.x, vCur.y - vOld.y};
        guiFireEvent(this, IDENT::FromText("Value change event"));
      }
      return TRUE;
    case MET_LMOUSE_UP:
      if (vcc_bPushed) {
        // Cleared before the end event is fired, while the capture is given up only after it.
        vcc_bPushed = FALSE;
        guiFireEvent(this, IDENT::FromText("Value change end event"));
        guiReleaseMouseCapture();
        ShowBorder(vcc_idNormalBorderType);
      }
      return TRUE;
    case MET_LMOUSE_DOWN2X:
    case MET_MOUSE_PROBE:
    case MET_RMOUSE_UP:
    case MET_RMOUSE_DOWN:
    case MET_RMOUSE_DOWN2X:
    case MET_MMOUSE_UP:
    case MET_MMOUSE_DOWN:
    case MET_MMOUSE_DOWN2X:
    case MET_MOUSEWHEELUP:
    case MET_MOUSEWHEELDOWN: break;
  }
  return CBaseControl::OnMouse(met, vClientPoint);
}

CGuiNode *guiNewValueChangeControl(void) {
  return guiNewControlPair<CValueChangeControl, IBaseControl>(IDENT::FromText("Control.ValueChange"));
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CValueChangeControl, CBaseControl, 1)
    MD_MEMBER(Vector2l, vcc_ptMouseDown, 1, 0)
    MD_MEMBER(Vector2l, vcc_ptLastCursorPos, 2, 0)
    MD_MEMBER(Vector2l, vcc_vDelta, 3, 0)
    MD_MEMBER(BOOL, vcc_bPushed, 4, 0)
    MD_MEMBER(IDENT, vcc_idActiveNormalBackColor, 5, 0)
    MD_MEMBER(IDENT, vcc_idActiveHovertedBackColor, 6, 0)
    MD_MEMBER(IDENT, vcc_idNormalBorderType, 7, 0)
    MD_MEMBER(IDENT, vcc_idPushedBorderType, 8, 0)
    MD_MEMBER(IDENT, vcc_idValueIcon, 9, 0)
    MD_MEMBER(IDENT, vcc_idValueIconHoverted, 10, 0)
  MD_END_CLASS()
}
