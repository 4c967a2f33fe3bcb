/*
 * Translates between SDL's event queue and the system-neutral OsEvent, in both directions. Reading
 * functions take or peek at SDL events and pass them through Translate; osEventPush builds the SDL
 * event that Translate turns back into the same kind. Probe and wake events have no SDL
 * counterpart and use two types registered on first use, which both directions share.
 */
#include "os/os_events.h"
#include "os/os_keys.h"
#include "os/os_window.h"

#include <SDL2/SDL.h>

#include <cstring>

// The two event types of the window layer's own, registered once.
static Uint32 osUserEventBase(void) {
  // The static runs the registration once, after video is started. SDL answers Uint32(-1) when no
  // types are left, and users of the base must check for that.
  static const Uint32 ulBase = [] {
    osVideoInitialize();
    return SDL_RegisterEvents(2);
  }();
  return ulBase;
}

static SLONG TranslateWindowEvent(Uint8 ubEvent) {
  switch (ubEvent) {
    case SDL_WINDOWEVENT_EXPOSED: return OSE_EXPOSED;
    case SDL_WINDOWEVENT_MOVED: return OSE_MOVED;
    // SIZE_CHANGED follows every change of size, by the program or the user, while SDL's RESIZED
    // covers only outside changes. Handling one of them avoids double reports.
    case SDL_WINDOWEVENT_SIZE_CHANGED: return OSE_RESIZED;
    case SDL_WINDOWEVENT_SHOWN: return OSE_SHOWN;
    case SDL_WINDOWEVENT_HIDDEN: return OSE_HIDDEN;
    case SDL_WINDOWEVENT_MINIMIZED: return OSE_MINIMIZED;
    case SDL_WINDOWEVENT_MAXIMIZED: return OSE_MAXIMIZED;
    case SDL_WINDOWEVENT_RESTORED: return OSE_RESTORED;
    case SDL_WINDOWEVENT_FOCUS_GAINED: return OSE_FOCUS_GAINED;
    case SDL_WINDOWEVENT_FOCUS_LOST: return OSE_FOCUS_LOST;
    case SDL_WINDOWEVENT_CLOSE: return OSE_CLOSE;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: return OSE_DISPLAY_CHANGED;
    default: return OSE_NONE;
  }
}

static Uint8 WindowEventOf(SLONG eType) {
  switch (eType) {
    case OSE_EXPOSED: return SDL_WINDOWEVENT_EXPOSED;
    case OSE_MOVED: return SDL_WINDOWEVENT_MOVED;
    case OSE_RESIZED: return SDL_WINDOWEVENT_SIZE_CHANGED;
    case OSE_SHOWN: return SDL_WINDOWEVENT_SHOWN;
    case OSE_HIDDEN: return SDL_WINDOWEVENT_HIDDEN;
    case OSE_MINIMIZED: return SDL_WINDOWEVENT_MINIMIZED;
    case OSE_MAXIMIZED: return SDL_WINDOWEVENT_MAXIMIZED;
    case OSE_RESTORED: return SDL_WINDOWEVENT_RESTORED;
    case OSE_FOCUS_GAINED: return SDL_WINDOWEVENT_FOCUS_GAINED;
    case OSE_FOCUS_LOST: return SDL_WINDOWEVENT_FOCUS_LOST;
    case OSE_CLOSE: return SDL_WINDOWEVENT_CLOSE;
    // OSE_DISPLAY_CHANGED is absent because osEventPush sends it as a display event before it gets
    // here.
    default: return SDL_WINDOWEVENT_NONE;
  }
}

static SLONG ButtonOf(Uint8 ub) {
  switch (ub) {
    case SDL_BUTTON_LEFT: return OSB_LEFT;
    case SDL_BUTTON_MIDDLE: return OSB_MIDDLE;
    case SDL_BUTTON_RIGHT: return OSB_RIGHT;
    case SDL_BUTTON_X1: return OSB_X1;
    case SDL_BUTTON_X2: return OSB_X2;
    default: return 0;
  }
}

static Uint8 SdlButtonOf(SLONG sl) {
  switch (sl) {
    case OSB_LEFT: return SDL_BUTTON_LEFT;
    case OSB_MIDDLE: return SDL_BUTTON_MIDDLE;
    case OSB_RIGHT: return SDL_BUTTON_RIGHT;
    case OSB_X1: return SDL_BUTTON_X1;
    case OSB_X2: return SDL_BUTTON_X2;
    default: return 0;
  }
}

static void Translate(const SDL_Event &e, OsEvent &oe) {
  // Clears what an earlier event left, since each branch fills only the fields its kind uses.
  oe = OsEvent();
  const Uint32 ulBase = osUserEventBase();
  if (e.type == SDL_QUIT) {
    oe.oe_eType = OSE_QUIT;
  } else if (e.type == SDL_WINDOWEVENT) {
    oe.oe_eType = TranslateWindowEvent(e.window.event);
    oe.oe_ulWindowID = e.window.windowID;
    // The data depend on the kind: a position for a move, width and height for a change of size.
    oe.oe_slX = e.window.data1;
    oe.oe_slY = e.window.data2;
  } else if (e.type == SDL_DISPLAYEVENT) {
    oe.oe_eType = OSE_DISPLAY_CHANGED;
  } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
    oe.oe_eType = e.type == SDL_KEYDOWN ? OSE_KEY_DOWN : OSE_KEY_UP;
    oe.oe_ulWindowID = e.key.windowID;
    oe.oe_slScanCode = osScanCodeToSet1(SLONG(e.key.keysym.scancode));
    oe.oe_bRepeat = e.key.repeat != 0;
  } else if (e.type == SDL_TEXTINPUT) {
    oe.oe_eType = OSE_TEXT;
    oe.oe_ulWindowID = e.text.windowID;
    // The copy below takes the whole SDL buffer, so a different size must stop the build.
    static_assert(sizeof(e.text.text) == OS_EVENT_TEXT_SIZE);
    std::memcpy(oe.oe_achText, e.text.text, OS_EVENT_TEXT_SIZE);
    oe.oe_achText[OS_EVENT_TEXT_SIZE - 1] = 0;
  } else if (e.type == SDL_MOUSEMOTION) {
    oe.oe_eType = OSE_MOUSE_MOVE;
    oe.oe_ulWindowID = e.motion.windowID;
    oe.oe_slX = e.motion.x;
    oe.oe_slY = e.motion.y;
  } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    oe.oe_eType = e.type == SDL_MOUSEBUTTONDOWN ? OSE_MOUSE_DOWN : OSE_MOUSE_UP;
    oe.oe_ulWindowID = e.button.windowID;
    oe.oe_slX = e.button.x;
    oe.oe_slY = e.button.y;
    oe.oe_slButton = ButtonOf(e.button.button);
    oe.oe_slClicks = e.button.clicks;
    // A button beyond the five known ones turns the whole event into OSE_NONE, so no press without
    // a button gets through.
    if (oe.oe_slButton == 0) oe.oe_eType = OSE_NONE;
  } else if (e.type == SDL_MOUSEWHEEL) {
    oe.oe_eType = OSE_MOUSE_WHEEL;
    oe.oe_ulWindowID = e.wheel.windowID;
    // With flipped scrolling SDL reports the opposite sign; negating it gives the same direction
    // on every setup, so a flipped -1 becomes 1.
    oe.oe_slWheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
  } else if (ulBase != Uint32(-1) && (e.type == ulBase || e.type == ulBase + 1)) {
    oe.oe_eType = e.type == ulBase ? OSE_PROBE : OSE_WAKE;
    oe.oe_ulWindowID = ULONG(e.user.code);
  }
}

BOOL osEventPoll(OsEvent &oe) {
  SDL_Event e;
  if (SDL_PollEvent(&e) == 0) return FALSE;
  // An event with no counterpart has still left the queue and still gives TRUE, so a polling loop
  // goes on to the next one.
  Translate(e, oe);
  return TRUE;
}

BOOL osEventPending(void) {
  // Peeking alone does not collect input from the system, so it is pumped into the queue first.
  // Nothing is removed.
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

BOOL osEventTakeIf(SLONG eType, OsEvent &oe) {
  SDL_Event e;
  // Looks only at the front of the queue and does not pump, so it sees just what was already
  // gathered.
  if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return FALSE;
  OsEvent oeNext;
  Translate(e, oeNext);
  if (oeNext.oe_eType != eType) return FALSE;
  // Removed only once the type matches; any other event stays at the front and order is kept.
  SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  oe = oeNext;
  return TRUE;
}

BOOL osEventFindQueued(SLONG eType, OsEvent &oe) {
  static SDL_Event s_ae[OS_EVENT_LOOKAHEAD];  // the window thread's alone
  // Copies up to OS_EVENT_LOOKAHEAD events and leaves them queued. A match further back is not
  // found, and an error gives a negative count that skips the loop.
  const int ct = SDL_PeepEvents(s_ae, OS_EVENT_LOOKAHEAD, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (int i = 0; i < ct; i++) {
    OsEvent oeQueued;
    Translate(s_ae[i], oeQueued);
    if (oeQueued.oe_eType != eType) continue;
    oe = oeQueued;
    return TRUE;
  }
  return FALSE;
}

void osEventWait(SLONG slTimeoutMs) {
  if (slTimeoutMs < 0) {
    // With a null event SDL only waits and leaves what arrived in the queue for osEventPoll. A
    // negative timeout waits without limit.
    SDL_WaitEvent(nullptr);
  } else {
    SDL_WaitEventTimeout(nullptr, slTimeoutMs);
  }
}

BOOL osEventPush(const OsEvent &oe) {
  const Uint32 ulBase = osUserEventBase();
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  switch (oe.oe_eType) {
    case OSE_QUIT: e.type = SDL_QUIT; break;
    case OSE_DISPLAY_CHANGED:
      e.type = SDL_DISPLAYEVENT;
      // Translate looks only at the event type, so this comes back as OSE_DISPLAY_CHANGED.
      e.display.event = SDL_DISPLAYEVENT_ORIENTATION;
      break;
    case OSE_KEY_DOWN:
    case OSE_KEY_UP: {
      e.type = oe.oe_eType == OSE_KEY_DOWN ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.windowID = oe.oe_ulWindowID;
      e.key.state = oe.oe_eType == OSE_KEY_DOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.repeat = oe.oe_bRepeat ? 1 : 0;
      const SLONG slCode = osSet1ToScanCode(oe.oe_slScanCode);
      // A key without an SDL scan code is sent as 0, SDL's unknown key.
      e.key.keysym.scancode = SDL_Scancode(slCode < 0 ? 0 : slCode);
      break;
    }
    case OSE_TEXT:
      e.type = SDL_TEXTINPUT;
      e.text.windowID = oe.oe_ulWindowID;
      std::memcpy(e.text.text, oe.oe_achText, OS_EVENT_TEXT_SIZE);
      e.text.text[OS_EVENT_TEXT_SIZE - 1] = 0;
      break;
    case OSE_MOUSE_MOVE:
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = oe.oe_ulWindowID;
      e.motion.x = oe.oe_slX;
      e.motion.y = oe.oe_slY;
      break;
    case OSE_MOUSE_DOWN:
    case OSE_MOUSE_UP:
      e.type = oe.oe_eType == OSE_MOUSE_DOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = oe.oe_ulWindowID;
      e.button.button = SdlButtonOf(oe.oe_slButton);
      e.button.state = oe.oe_eType == OSE_MOUSE_DOWN ? SDL_PRESSED : SDL_RELEASED;
      // A press counts as at least one click, so an unset count of 0 is sent as 1.
      e.button.clicks = Uint8(oe.oe_slClicks < 1 ? 1 : oe.oe_slClicks);
      e.button.x = oe.oe_slX;
      e.button.y = oe.oe_slY;
      break;
    case OSE_MOUSE_WHEEL:
      e.type = SDL_MOUSEWHEEL;
      e.wheel.windowID = oe.oe_ulWindowID;
      e.wheel.y = oe.oe_slWheel;
      e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      break;
    case OSE_PROBE:
    case OSE_WAKE:
      if (ulBase == Uint32(-1)) return FALSE;
      e.type = oe.oe_eType == OSE_PROBE ? ulBase : ulBase + 1;
      // The window ID travels in the signed code field, and Translate casts it back to the same
      // unsigned value.
      e.user.code = Sint32(oe.oe_ulWindowID);
      break;
    default:
      e.type = SDL_WINDOWEVENT;
      e.window.event = WindowEventOf(oe.oe_eType);
      e.window.windowID = oe.oe_ulWindowID;
      e.window.data1 = oe.oe_slX;
      e.window.data2 = oe.oe_slY;
      // A type that no case and no window event covers ends here with FALSE, before anything is
      // queued.
      if (e.window.event == SDL_WINDOWEVENT_NONE) return FALSE;
      break;
  }
  // SDL returns 1 only when the event was queued; 0 means a filter dropped it and a negative value
  // is an error.
  return SDL_PushEvent(&e) == 1;
}
