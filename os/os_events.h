#pragma once
// The system's event queue, translated into the few kinds the window layer
// takes. Mouse positions are relative to the window's client area; scan codes
// are set-1 codes (os/os_keys.h).

#include "core/types.h"

enum OsEventType : SLONG {
  OSE_NONE = 0,  // nothing the window layer takes
  OSE_QUIT,
  OSE_EXPOSED,
  OSE_MOVED,
  OSE_RESIZED,
  OSE_SHOWN,
  OSE_HIDDEN,
  OSE_MINIMIZED,
  OSE_MAXIMIZED,
  OSE_RESTORED,
  OSE_FOCUS_GAINED,
  OSE_FOCUS_LOST,
  OSE_CLOSE,
  OSE_DISPLAY_CHANGED,
  OSE_KEY_DOWN,
  OSE_KEY_UP,
  OSE_TEXT,
  OSE_MOUSE_MOVE,
  OSE_MOUSE_DOWN,
  OSE_MOUSE_UP,
  OSE_MOUSE_WHEEL,
  OSE_PROBE,  // the window layer's own: a mouse probe for a window
  OSE_WAKE,   // the window layer's own: ends a wait
};

// The side buttons are the mouse's fourth and fifth.
enum OsMouseButton : SLONG { OSB_LEFT = 1, OSB_MIDDLE = 2, OSB_RIGHT = 3, OSB_X1 = 4, OSB_X2 = 5 };

constexpr INDEX OS_EVENT_TEXT_SIZE = 32;

struct OsEvent {
  SLONG oe_eType = OSE_NONE;
  ULONG oe_ulWindowID = 0;  // system window; for a probe, the layer's target
  SLONG oe_slX = 0, oe_slY = 0;
  SLONG oe_slButton = 0;                     // OsMouseButton
  SLONG oe_slClicks = 0;                     // 2 on the second click of a double click
  SLONG oe_slWheel = 0;                      // notches, positive away from the user
  SLONG oe_slScanCode = -1;                  // set-1 code, -1 for keys without one
  BOOL oe_bRepeat = FALSE;                   // key already down
  CHAR oe_achText[OS_EVENT_TEXT_SIZE] = {};  // UTF-8 of a text event
};

// Takes the next event; FALSE when the queue is empty.
BOOL osEventPoll(OsEvent &oe);
// Whether any event is queued (takes new system input into the queue first).
BOOL osEventPending(void);
// Takes the next event only when it is of the given type.
BOOL osEventTakeIf(SLONG eType, OsEvent &oe);
// The first queued event of the given type, left in the queue; FALSE when
// none is among the first OS_EVENT_LOOKAHEAD events.
constexpr INDEX OS_EVENT_LOOKAHEAD = 256;
BOOL osEventFindQueued(SLONG eType, OsEvent &oe);
// Blocks until an event is queued or the time (milliseconds; -1 forever) ran out.
void osEventWait(SLONG slTimeoutMs);
// Queues an event; callable from any thread.
BOOL osEventPush(const OsEvent &oe);
