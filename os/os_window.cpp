#include "os/os_window.h"

#include <SDL2/SDL.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define OS_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#include <sanitizer/lsan_interface.h>
#define OS_LEAK_CHECKED 1
#endif
#endif

static SDL_Window *Sdl(OsWindow *pow) { return reinterpret_cast<SDL_Window *>(pow); }

BOOL osVideoInitialize(void) {
  static const BOOL bVideo = [] {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Frames come from the software renderer: the driver's own framebuffer
    // takes them without loading a graphics library behind the window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A timed wait looks at the queue every millisecond and each look leaves
    // a poll-cycle marker behind that only a poll with nothing else to return
    // takes away. An idle loop never makes such a poll: the markers pile up
    // and every later look walks them all, so an idle program grows costlier
    // the longer it idles. The message pump bounds its own passes.
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    {
#if defined(OS_LEAK_CHECKED)
      // On X the video start asks the desktop bus for the user's session.
      // Where none runs, the bus library tries to launch one and, when that
      // fails, drops the buffer it read the launcher's answer into: a block
      // no one can free, which would make every checked run on such a
      // machine end as failed. The blocks the system's libraries make while
      // the video starts are theirs, not ours, and are not counted.
      const __lsan::ScopedDisabler sd;
#endif
      if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return FALSE;
    }
    SDL_StartTextInput();
    return TRUE;
  }();
  return bVideo;
}

BOOL osVideoHasDisplay(void) {
  if (!osVideoInitialize()) return FALSE;
  const char *strDriver = SDL_GetCurrentVideoDriver();
  if (strDriver == nullptr) return FALSE;
  if (std::strcmp(strDriver, "offscreen") != 0 && std::strcmp(strDriver, "dummy") != 0) return TRUE;
  const char *strAsked = SDL_getenv("SDL_VIDEODRIVER");
  return strAsked != nullptr && SDL_strcasecmp(strAsked, strDriver) == 0;
}

OsWindow *osWindowCreate(const char *strTitle, SLONG slX, SLONG slY, SLONG slWidth, SLONG slHeight, BOOL bBorderless,
                         BOOL bResizable, OsWindowRole owr) {
  if (!osVideoInitialize()) return nullptr;
  Uint32 ulFlags = SDL_WINDOW_HIDDEN;
  if (bBorderless) ulFlags |= SDL_WINDOW_BORDERLESS;
  if (bResizable) ulFlags |= SDL_WINDOW_RESIZABLE;
  switch (owr) {
    case OWR_APPLICATION: break;
    case OWR_UTILITY: ulFlags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY; break;
    case OWR_POPUP: ulFlags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_POPUP_MENU; break;
  }
  SDL_Window *pw =
      SDL_CreateWindow(strTitle, slX, slY, slWidth < 1 ? 1 : slWidth, slHeight < 1 ? 1 : slHeight, ulFlags);
  return reinterpret_cast<OsWindow *>(pw);
}

OsWindowRole osWindowGetRole(OsWindow *pow) {
  const Uint32 ulFlags = SDL_GetWindowFlags(Sdl(pow));
  if (ulFlags & SDL_WINDOW_POPUP_MENU) return OWR_POPUP;
  if (ulFlags & SDL_WINDOW_UTILITY) return OWR_UTILITY;
  return OWR_APPLICATION;
}

void osWindowDestroy(OsWindow *pow) {
  if (pow != nullptr) SDL_DestroyWindow(Sdl(pow));
}

ULONG osWindowID(OsWindow *pow) { return SDL_GetWindowID(Sdl(pow)); }
void osWindowSetTitle(OsWindow *pow, const char *strTitle) { SDL_SetWindowTitle(Sdl(pow), strTitle); }
void osWindowShow(OsWindow *pow) { SDL_ShowWindow(Sdl(pow)); }
void osWindowHide(OsWindow *pow) { SDL_HideWindow(Sdl(pow)); }
void osWindowMaximize(OsWindow *pow) { SDL_MaximizeWindow(Sdl(pow)); }
void osWindowMinimize(OsWindow *pow) { SDL_MinimizeWindow(Sdl(pow)); }
void osWindowRaise(OsWindow *pow) { SDL_RaiseWindow(Sdl(pow)); }
void osWindowTakeFocus(OsWindow *pow) {
  if ((SDL_GetWindowFlags(Sdl(pow)) & SDL_WINDOW_SHOWN) != 0) SDL_SetWindowInputFocus(Sdl(pow));
}

BOOL osWindowIsMaximized(OsWindow *pow) { return (SDL_GetWindowFlags(Sdl(pow)) & SDL_WINDOW_MAXIMIZED) != 0; }

BOOL osWindowIsMinimized(OsWindow *pow) { return (SDL_GetWindowFlags(Sdl(pow)) & SDL_WINDOW_MINIMIZED) != 0; }

void osWindowGetBorders(OsWindow *pow, SLONG &slLeft, SLONG &slTop, SLONG &slRight, SLONG &slBottom) {
  int iTop = 0, iLeft = 0, iBottom = 0, iRight = 0;
  if (SDL_GetWindowBordersSize(Sdl(pow), &iTop, &iLeft, &iBottom, &iRight) != 0) {
    iTop = iLeft = iBottom = iRight = 0;
  }
  slLeft = iLeft;
  slTop = iTop;
  slRight = iRight;
  slBottom = iBottom;
}

void osWindowSetClientRect(OsWindow *pow, SLONG slX, SLONG slY, SLONG slWidth, SLONG slHeight) {
  SDL_SetWindowPosition(Sdl(pow), slX, slY);
  SDL_SetWindowSize(Sdl(pow), slWidth < 1 ? 1 : slWidth, slHeight < 1 ? 1 : slHeight);
}

void osWindowGetClientRect(OsWindow *pow, SLONG &slX, SLONG &slY, SLONG &slWidth, SLONG &slHeight) {
  int iX = 0, iY = 0, iW = 0, iH = 0;
  SDL_GetWindowPosition(Sdl(pow), &iX, &iY);
  SDL_GetWindowSize(Sdl(pow), &iW, &iH);
  slX = iX;
  slY = iY;
  slWidth = iW;
  slHeight = iH;
}

void osWindowPresent(OsWindow *pow, const ULONG *pulPixels, SLONG slWidth, SLONG slHeight) {
  SDL_Surface *ps = SDL_GetWindowSurface(Sdl(pow));
  if (ps == nullptr || pulPixels == nullptr) return;
  // A window surface without alpha but with our layout of the colours takes
  // the frame as it is, row by row: the alpha bits are not shown anyway, and
  // a conversion would go pixel by pixel.
  const Uint32 ulFormat =
      ps->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface *psFrame =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<ULONG *>(pulPixels), slWidth, slHeight, 32, slWidth * 4, ulFormat);
  if (psFrame == nullptr) return;
  SDL_SetSurfaceBlendMode(psFrame, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(psFrame, nullptr, ps, nullptr);
  SDL_FreeSurface(psFrame);
  SDL_UpdateWindowSurface(Sdl(pow));
}

ULONG *osWindowGetPixels(OsWindow *pow, SLONG &slPitch, SLONG &slWidth, SLONG &slHeight) {
  SDL_Surface *ps = SDL_GetWindowSurface(Sdl(pow));
  if (ps == nullptr || ps->pixels == nullptr || SDL_MUSTLOCK(ps) || ps->pitch % 4 != 0) return nullptr;
  if (ps->format->format != SDL_PIXELFORMAT_RGB888 && ps->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  slPitch = ps->pitch / 4;
  slWidth = ps->w;
  slHeight = ps->h;
  return static_cast<ULONG *>(ps->pixels);
}

void osWindowShowPixels(OsWindow *pow) { SDL_UpdateWindowSurface(Sdl(pow)); }

void osWindowSetMouseRect(OsWindow *pow, const SLONG *pslRect) {
  if (pslRect == nullptr) {
    SDL_SetWindowMouseRect(Sdl(pow), nullptr);
    return;
  }
  const SDL_Rect r = {pslRect[0], pslRect[1], pslRect[2] - pslRect[0], pslRect[3] - pslRect[1]};
  SDL_SetWindowMouseRect(Sdl(pow), &r);
}

BOOL osWindowGetMouseRect(OsWindow *pow, SLONG *pslRect) {
  const SDL_Rect *pr = SDL_GetWindowMouseRect(Sdl(pow));
  if (pr == nullptr) return FALSE;
  pslRect[0] = pr->x;
  pslRect[1] = pr->y;
  pslRect[2] = pr->x + pr->w;
  pslRect[3] = pr->y + pr->h;
  return TRUE;
}
