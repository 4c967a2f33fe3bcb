#pragma once
// The mouse controller: every mouse event of the window becomes one pass
// over the regulators of the top scope, the node tree from the root, and the
// regulators once more. Nodes ask it whether they may take the mouse, and
// the cursor is decided here: the top scope's cursor stack, else the first
// regulator naming one.

#include "core/ident/ident.h"
#include "gui/core/input/event_controller.h"
#include "gui/core/input/input_event_types.h"

class CGuiNode;

class IMouseController : public IEventController {
public:
  MD_DECLARE_TYPE()
  // One full pass; 0 for a handle that is not a mouse controller's.
  SLONG HandleMouseEvent(MouseEventType met);
  // Whether the node may receive this mouse event.
  BOOL IsNodeAllowed(CGuiNode *pgn, MouseEventType met);
  // The cursor asked for, or the empty identifier.
  IDENT GetCursor(void);
  // The top scope's cursor stack; popping an empty stack does nothing.
  void PushCursor(IDENT idCursor);
  void PopCursor(void);
};

class CMouseController : public CEventController {
public:
  MD_DECLARE_TYPE()
  CRegulatorScope *CreateScope(void) override;
};

class CMouseRegulatorScope : public CRegulatorScope {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<IDENT> mrs_aidCursorStack;  // the last one is in force

  CMouseRegulatorScope(void) { mrs_aidCursorStack.SetGrowStep(16); }
};

class CMouseRegulator : public CEventRegulator {
public:
  MD_DECLARE_TYPE()
  ~CMouseRegulator(void) override = 0;
  // Non-zero swallows the event before the node tree.
  virtual SLONG PreMouse(MouseEventType met);
  // Non-zero ends the post pass with that result.
  virtual SLONG PostMouse(MouseEventType met);
  // FALSE forbids the node the mouse.
  virtual BOOL AllowNode(CGuiNode *pgn, MouseEventType met);
  // The cursor this regulator wants, or the empty identifier.
  virtual void GetCursor(IDENT &idCursor);
};
