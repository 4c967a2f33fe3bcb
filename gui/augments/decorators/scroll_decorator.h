#pragma once
// The scroll decorator ("Decorator.Scroll"): a horizontal bar along the
// host's bottom and a vertical one along its right, each shown always,
// never, or when the host's content (its logical size) overflows its client
// area. Buttons, track, slider and wheel move the host's physical (scroll)
// offset. The bars take their thickness off the host's client area.

#include "gui/augments/decorators/base_decorator.h"

enum ScrollBehavior : SLONG {
  SB_ALLWAYS = 0,
  SB_ONDEMAND = 1,
  SB_NEVER = 2,  // never shown, whatever the content
};

class IScrollDecorator : public IBaseDecorator {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and changes
  // nothing.
  static void SetHorizontalBehavior(IScrollDecorator *psdi, ScrollBehavior sb);
  static void SetVerticalBehavior(IScrollDecorator *psdi, ScrollBehavior sb);
};

class CScrollDecorator : public CBaseDecorator {
public:
  MD_DECLARE_TYPE()
  ScrollBehavior sd_sbVertical = SB_ONDEMAND;
  ScrollBehavior sd_sbHorizontal = SB_ONDEMAND;
  BOOL sd_bHorizontalShown = FALSE;
  BOOL sd_bVerticalShown = FALSE;
  // In the decorator's own space, laid out with the host.
  Box2l sd_boxHorizontalBar = GUI_INVALID_BOX;
  Box2l sd_boxVerticalBar = GUI_INVALID_BOX;
  Box2l sd_boxLeftButton = GUI_INVALID_BOX;
  Box2l sd_boxRightButton = GUI_INVALID_BOX;
  Box2l sd_boxUpButton = GUI_INVALID_BOX;
  Box2l sd_boxDownButton = GUI_INVALID_BOX;
  Vector2l sd_vDragStart = {0x7FFFFFFF, 0x7FFFFFFF};  // the cursor at a slider press
  SLONG sd_slDragStartOffset = 0x7FFFFFFF;            // the host's offset then
  BOOL sd_bDraggingHorizontal = FALSE;
  BOOL sd_bDraggingVertical = FALSE;

  void AdjustParentClientBox(Box2l &boxClient) override;
  BOOL PaintContent(CDrawPort *pdpClient) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;

  // The slider of a bar, in the decorator's own space; FALSE when the host
  // has no extent to show a share of.
  BOOL GetSlider(BOOL bHorizontal, Box2l &boxOut);

private:
  void ScrollBy(BOOL bHorizontal, SLONG slDelta);
  // A press on a shown bar: buttons, slider or track.
  void PressBar(BOOL bHorizontal, const Vector2l &vPoint);
  void DragTo(BOOL bHorizontal);
  void PaintBar(CDrawPort *pdp, BOOL bHorizontal);
};

IScrollDecorator *guiCreateScrollDecorator(CGuiNode *pgnParent, ScrollBehavior sbHorizontal, ScrollBehavior sbVertical,
                                           IDENT idIdentifier);
// The shown direct child with the identifier when it is a scroll decorator.
IScrollDecorator *guiGetScrollDecorator(CGuiNode *pgn, IDENT idIdentifier);
