#pragma once
// The mouse action handler turns the mouse events a node receives into
// gestures (click, double click, drag, double-click drag of each button).
// The data-drag augment feeds it and starts drags on the gestures; an
// optional executor hears when a gesture starts, each gesture, and when all
// buttons are up. GUI thread only.

#include "core/objects/object.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/input/input_event_types.h"

enum MouseAction : SLONG {
  MA_NONE = 0,
  MA_LMB_CLICK = 1,
  MA_MMB_CLICK = 2,
  MA_RMB_CLICK = 3,
  MA_LMB_CLICK2X = 4,
  MA_MMB_CLICK2X = 5,
  MA_RMB_CLICK2X = 6,
  MA_LMB_DRAG = 7,
  MA_MMB_DRAG = 8,
  MA_RMB_DRAG = 9,
  MA_LMB_DRAG2X = 10,
  MA_MMB_DRAG2X = 11,
  MA_RMB_DRAG2X = 12,
};

class CMouseActionExecutor : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CMouseActionExecutor(void) override = 0;
  virtual void Execute(MouseAction ma);
  // The first button went down.
  virtual void OnGestureBegun(void);
  // The last button went up (or the handler was reset).
  virtual void OnGestureEnded(void);
};

class IMouseActionHandler : public IGuiObject {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; one that is not a mouse action handler's is a
  // code-guard report (MA_NONE).
  static MouseAction HandleMouseEvent(IMouseActionHandler *pimah, MouseEventType met);
  // Forgets every pressed button.
  static void Reset(IMouseActionHandler *pimah);
};

class CMouseActionHandler : public CGuiObject {
public:
  MD_DECLARE_TYPE()
  // One bit per pressed state, numbered by the press's event type.
  ULONG mah_ulMouseCapture = 0;
  ULONG mah_maeExecutor = 0;  // weak handle of a CMouseActionExecutor; 0 for none

  BOOL HandleMessage(IDENT idMessage) override;
};

// A new handler, or null when it could not be made.
IMouseActionHandler *guiCreateMouseActionHandler(void);
