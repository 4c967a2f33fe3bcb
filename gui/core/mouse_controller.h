#pragma once
// The mouse controller: mouse events reach the node tree through it.

#include "gui/core/event_controller.h"
#include "gui/core/input_event_types.h"

class CGuiNode;

class IMouseController : public IEventController {
public:
  MD_DECLARE_TYPE()
  // Whether the node may receive this mouse event.
  BOOL IsNodeAllowed(CGuiNode *pgn, MouseEventType met);
};

class CMouseController : public CEventController {
public:
  MD_DECLARE_TYPE()
};
