#pragma once
// The border decorator ("Decorator.Border"): draws a registered border
// around its host and takes the border's line widths off the host's box.
// Resizable, it lets the user drag the host's edges and corners with the
// left button, showing the size cursors over them. A post-decorator border
// takes no space and is drawn over the host's content (highlights).

#include "gui/augments/decorators/base_decorator.h"

// Resize zones of a point: which edges it lies on.
enum BorderZone : ULONG {
  BZ_LEFT = 1,
  BZ_TOP = 2,
  BZ_RIGHT = 4,
  BZ_BOTTOM = 8,
};

class IBorderDecorator : public IBaseDecorator {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and
  // changes nothing.
  static void SetBorderType(IBorderDecorator *pbdi, IDENT idBorder);
  // Takes effect at the next press; a drag under way goes on.
  static void SetResizable(IBorderDecorator *pbdi, BOOL bResizable);
  static void SetPostDecorator(IBorderDecorator *pbdi, BOOL bPost);
};

class CBorderDecorator : public CBaseDecorator {
public:
  MD_DECLARE_TYPE()
  IDENT bd_idBorderType;  // a registered border
  BOOL bd_bResizable = FALSE;
  BOOL bd_bPostDecorator = FALSE;

  BOOL HandleMessage(IDENT idMessage) override;
  void AdjustParentClientBox(Box2l &boxClient) override;
  SLONG GetPriority(void) override;
  void GetDesiredSize(Vector2l &vOut) override;
  BOOL PaintContent(CDrawPort *pdpClient) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;

  // Whether the host may be resized by dragging at this moment.
  BOOL IsResizableNow(void);
  // The zones (BorderZone bits) of a point of the decorator's own space.
  ULONG GetZones(const Vector2l &vPoint);
};

// The size cursor of the zones; empty for none.
IDENT guiGetBorderZoneCursor(ULONG ulZones);

IBorderDecorator *guiCreateBorderDecorator(CGuiNode *pgnParent, IDENT idBorder, BOOL bResizable, IDENT idIdentifier);
// The shown direct child with the identifier when it is a border decorator.
IBorderDecorator *guiGetBorderDecorator(CGuiNode *pgn, IDENT idIdentifier);
