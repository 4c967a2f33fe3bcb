#pragma once
// The command controller: its regulators decide which command routers may
// act. Every router walk asks it before a router's own handler runs; a modal
// dialog or an open menu lets only its own routers through.

#include "gui/core/input/event_controller.h"

class CCommandRouter;

class ICommandController : public IEventController {
public:
  MD_DECLARE_TYPE()
  // FALSE when a command regulator of the top scope refuses the router; TRUE
  // (after a code-guard report) without scope or for a handle that is not a
  // command controller's.
  BOOL IsCommandRouterAllowed(CCommandRouter *pcr);
  BOOL IsShortcutRouterAllowed(CCommandRouter *pcr);
};

class CCommandController : public CEventController {
public:
  MD_DECLARE_TYPE()
};

class CCommandRegulator : public CEventRegulator {
public:
  MD_DECLARE_TYPE()
  ~CCommandRegulator(void) override = 0;
  // FALSE keeps the router's own handler from executing commands.
  virtual BOOL CommandFilter(CCommandRouter *pcr);
  // FALSE keeps the router's own handler from answering shortcuts and its
  // activator from running.
  virtual BOOL ShortcutFilter(CCommandRouter *pcr);
};
