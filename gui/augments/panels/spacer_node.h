#pragma once
// The spacer node ("AuxNode.SpacerNode"): takes room in a layout and lets
// every mouse event through to the nodes behind it.

#include "gui/core/nodes/gui_node.h"

class ISpacerNode : public IGuiNode {
public:
  MD_DECLARE_TYPE()
};

class CSpacerNode : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  // Consumes nothing: the event goes on to the nodes behind.
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
};
