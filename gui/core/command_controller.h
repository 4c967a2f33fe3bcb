#pragma once
// The command controller: its filters decide which command routers may
// execute commands and answer shortcuts.

#include "gui/core/event_controller.h"

class CCommandRouter;

class ICommandController : public IEventController {
public:
  MD_DECLARE_TYPE()
  BOOL IsCommandRouterAllowed(CCommandRouter *pcr);
  BOOL IsShortcutRouterAllowed(CCommandRouter *pcr);
};

class CCommandController : public CEventController {
public:
  MD_DECLARE_TYPE()
};
