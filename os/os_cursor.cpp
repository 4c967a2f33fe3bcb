/*
 * Wraps SDL's cursors and pointer calls behind the opaque OsCursor, which is an SDL_Cursor under
 * another type. Functions that need the video system start it through osVideoInitialize and do
 * nothing or report failure without it.
 */
#include "os/os_cursor.h"
#include "os/os_window.h"

#include <SDL2/SDL.h>

OsCursor *osCursorCreate(const ULONG *pulPixels, SLONG slHotX, SLONG slHotY) {
  if (!osVideoInitialize()) return nullptr;
  // The surface borrows the caller's pixels, 128 bytes a row. The colour cursor gets its own copy,
  // so surface and pixels may go afterwards.
  SDL_Surface *ps =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<ULONG *>(pulPixels), 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_ARGB8888);
  if (ps == nullptr) return nullptr;
  SDL_Cursor *pc = SDL_CreateColorCursor(ps, slHotX, slHotY);
  SDL_FreeSurface(ps);
  return reinterpret_cast<OsCursor *>(pc);
}

void osCursorFree(OsCursor *poc) {
  if (poc != nullptr) SDL_FreeCursor(reinterpret_cast<SDL_Cursor *>(poc));
}

void osCursorSet(OsCursor *poc) {
  if (poc != nullptr) SDL_SetCursor(reinterpret_cast<SDL_Cursor *>(poc));
}

void osCursorShow(BOOL bShow) {
  if (osVideoInitialize()) SDL_ShowCursor(bShow ? SDL_ENABLE : SDL_DISABLE);
}

BOOL osMouseWarp(SLONG slX, SLONG slY) {
  return osVideoInitialize() && SDL_WarpMouseGlobal(slX, slY) == 0;
}

void osMouseWarpInWindow(OsWindow *pow, SLONG slX, SLONG slY) {
  if (pow == nullptr || !osVideoInitialize()) return;
  SDL_Window *pw = reinterpret_cast<SDL_Window *>(pow);
  int iX = 0, iY = 0;
  SDL_GetWindowPosition(pw, &iX, &iY);
  // SDL wants window coordinates: screen x 500 with the window at 300 becomes 200.
  SDL_WarpMouseInWindow(pw, slX - iX, slY - iY);
}

void osMouseCapture(BOOL bCapture) {
  if (osVideoInitialize()) SDL_CaptureMouse(bCapture ? SDL_TRUE : SDL_FALSE);
}
