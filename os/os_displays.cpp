/*
 * Reports the number of displays, their rectangles and their desktop modes from SDL, with failures
 * turned into 0 or FALSE.
 */
#include "os/os_displays.h"
#include "os/os_window.h"

#include <SDL2/SDL.h>

INDEX osDisplayCount(void) {
  if (!osVideoInitialize()) return 0;
  const int ct = SDL_GetNumVideoDisplays();
  return ct < 0 ? 0 : INDEX(ct);
}

BOOL osDisplayBounds(INDEX iDisplay, SLONG aslBounds[4], SLONG aslUsable[4]) {
  SDL_Rect r, rUsable;
  if (SDL_GetDisplayBounds(iDisplay, &r) != 0) return FALSE;
  // Without a known usable area the whole display counts as usable.
  if (SDL_GetDisplayUsableBounds(iDisplay, &rUsable) != 0) rUsable = r;
  const SDL_Rect *apr[2] = {&r, &rUsable};
  SLONG *apsl[2] = {aslBounds, aslUsable};
  for (INDEX i = 0; i < 2; i++) {
    apsl[i][0] = apr[i]->x;
    apsl[i][1] = apr[i]->y;
    // Right and bottom lie just past the last pixel: x 1920 with width 1280 gives 3200.
    apsl[i][2] = apr[i]->x + apr[i]->w;
    apsl[i][3] = apr[i]->y + apr[i]->h;
  }
  return TRUE;
}

BOOL osDesktopDisplayMode(INDEX iDisplay, SLONG &slWidth, SLONG &slHeight, SLONG &slBitsPerPixel,
                          SLONG &slRefreshRate) {
  if (!osVideoInitialize()) return FALSE;
  SDL_DisplayMode dm;
  if (SDL_GetDesktopDisplayMode(iDisplay, &dm) != 0) return FALSE;
  slWidth = dm.w;
  slHeight = dm.h;
  slBitsPerPixel = SDL_BITSPERPIXEL(dm.format);
  slRefreshRate = dm.refresh_rate;
  return TRUE;
}
