#pragma once
// The mouse controller: mouse events reach the node tree through it.

#include "gui/core/gui_object.h"
#include "gui/core/input_event_types.h"

class CGuiNode;

class IMouseController : public IGuiObject {
public:
  // Whether the node may receive this mouse event.
  BOOL IsNodeAllowed(CGuiNode *pgn, MouseEventType met);
};
