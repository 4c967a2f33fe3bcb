#include "gui/core/mouse_controller.h"

// Neutral until the mouse controller exists: every node is allowed.
BOOL IMouseController::IsNodeAllowed(CGuiNode *, MouseEventType) { return TRUE; }
