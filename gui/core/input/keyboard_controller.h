#pragma once
// The keyboard controller: key events never travel down the node tree. They
// go to the keyboard regulators of the top scope (captures, the focused
// node's regulator, menus), then to the command routers' shortcuts, then to
// the routers' activators.

#include "gui/core/input/event_controller.h"
#include "gui/core/input/input_event_types.h"

class CGuiNode;

class IKeyboardController : public IEventController {
public:
  MD_DECLARE_TYPE()
  // A key that no regulator swallowed counts as handled (1); 0 for a handle
  // that is not a keyboard controller's.
  SLONG HandleKeyboardEvent(KeyboardEventType ket, SLONG slKey, SLONG slRepeat);
  // Whether the node may receive keys.
  BOOL IsNodeAllowed(CGuiNode *pgn);
};

class CKeyboardController : public CEventController {
public:
  MD_DECLARE_TYPE()
};

class CKeyboardRegulator : public CEventRegulator {
public:
  MD_DECLARE_TYPE()
  ~CKeyboardRegulator(void) override = 0;
  // Non-zero swallows the key.
  virtual SLONG Key(KeyboardEventType ket, SLONG slKey, SLONG slRepeat);
  // FALSE forbids the node keys.
  virtual BOOL AllowNode(CGuiNode *pgn);
};
