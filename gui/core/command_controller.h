#pragma once
// The command controller: its filters decide which command routers may
// execute commands and answer shortcuts.

#include "gui/core/gui_object.h"

class CCommandRouter;

class ICommandController : public IGuiObject {
public:
  BOOL IsCommandRouterAllowed(CCommandRouter *pcr);
  BOOL IsShortcutRouterAllowed(CCommandRouter *pcr);
};
