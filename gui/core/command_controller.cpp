#include "gui/core/command_controller.h"

// Neutral until the command controller exists: every router is allowed.
BOOL ICommandController::IsCommandRouterAllowed(CCommandRouter *) { return TRUE; }

// Neutral until the command controller exists: every router is allowed.
BOOL ICommandController::IsShortcutRouterAllowed(CCommandRouter *) { return TRUE; }
