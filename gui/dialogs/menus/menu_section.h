#pragma once
// The section heading ("Control.MenuSection"): a caption on the bottom edge
// of a 22-pixel row that groups the items below it. It cannot be
// highlighted.

#include "core/ident/ident.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/nodes/node_coords.h"

class CDrawPort;

class IMenuSection : public IBaseControl {
public:
  MD_DECLARE_TYPE()
};

class CMenuSection : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  void GetDesiredSize(Vector2l &vOut) override;
  BOOL PaintContent(CDrawPort *pdp) override;
};

IMenuSection *guiCreateMenuSection(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode);
