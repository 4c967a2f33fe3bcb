#pragma once
// The separator ("Control.MenuSeparator"): an etched line, grey over white
// across a popup menu's row, grey left of white in a toolbar. It cannot be
// highlighted.

#include "core/ident/ident.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/nodes/node_coords.h"

class CDrawPort;

class IMenuSeparator : public IBaseControl {
public:
  MD_DECLARE_TYPE()
};

class CMenuSeparator : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  void GetDesiredSize(Vector2l &vOut) override;
  BOOL PaintContent(CDrawPort *pdp) override;
};

IMenuSeparator *guiCreateMenuSeparator(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode);
