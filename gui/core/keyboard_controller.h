#pragma once
// The keyboard controller: key events reach the regulators and the command
// routers' shortcuts through it.

#include "gui/core/event_controller.h"

class IKeyboardController : public IEventController {
public:
  MD_DECLARE_TYPE()
};

class CKeyboardController : public CEventController {
public:
  MD_DECLARE_TYPE()
};
