/*
 * Lists a display's modes and switches a window into one of them. A request is first matched
 * against the list, then looked up again among SDL's own records, because the list drops the exact
 * pixel format that SDL needs. While the test list is set it replaces the system's modes and no
 * window is touched.
 */
#include "os/os_display_modes.h"

#include <SDL2/SDL.h>

#include "os/os_window.h"

const std::vector<OsDisplayMode> *os_padmTestDisplayModes = nullptr;

namespace {
// Goes through the window's ID, so the result is null when SDL knows no window by it.
SDL_Window *SdlWindow(OsWindow *pow) { return pow != nullptr ? SDL_GetWindowFromID(osWindowID(pow)) : nullptr; }

// Zero means any depth or rate, but width and height must match exactly.
BOOL Matches(const OsDisplayMode &dm, SLONG slWidth, SLONG slHeight, SLONG slBits, SLONG slRate) {
  return dm.dm_slWidth == slWidth && dm.dm_slHeight == slHeight && (slBits == 0 || dm.dm_slBitsPerPixel == slBits) &&
         (slRate == 0 || dm.dm_slRefreshRate == slRate);
}
}  // namespace

void osListDisplayModes(INDEX iDisplay, std::vector<OsDisplayMode> &admModes) {
  admModes.clear();
  if (os_padmTestDisplayModes != nullptr) {
    admModes = *os_padmTestDisplayModes;
    return;
  }
  if (!osVideoInitialize()) return;
  const int ct = SDL_GetNumDisplayModes(iDisplay);
  for (int i = 0; i < ct; i++) {
    SDL_DisplayMode dm;
    if (SDL_GetDisplayMode(iDisplay, i, &dm) != 0) continue;
    admModes.push_back({dm.w, dm.h, SLONG(SDL_BITSPERPIXEL(dm.format)), dm.refresh_rate});
  }
}

OsDisplayModeResult osSetFullScreenMode(OsWindow *pow, SLONG slWidth, SLONG slHeight, SLONG slBitsPerPixel,
                                        SLONG slRefreshRate) {
  SDL_Window *pw = SdlWindow(pow);
  const int iDisplay = pw != nullptr ? SDL_GetWindowDisplayIndex(pw) : 0;
  std::vector<OsDisplayMode> adm;
  osListDisplayModes(iDisplay < 0 ? 0 : iDisplay, adm);
  const OsDisplayMode *pdmFound = nullptr;
  for (const OsDisplayMode &dm : adm) {
    if (Matches(dm, slWidth, slHeight, slBitsPerPixel, slRefreshRate)) {
      pdmFound = &dm;
      break;
    }
  }
  if (pdmFound == nullptr) return ODM_BADMODE;
  // Placed after the search, so tests can still see ODM_BADMODE for a mode outside their list.
  if (os_padmTestDisplayModes != nullptr) return ODM_OK;
  if (pw == nullptr) return ODM_FAILED;
  // The system's record of the mode found, with its exact pixel format.
  SDL_DisplayMode dmWanted{};
  const int ct = SDL_GetNumDisplayModes(iDisplay);
  for (int i = 0; i < ct; i++) {
    SDL_DisplayMode dm;
    if (SDL_GetDisplayMode(iDisplay, i, &dm) != 0) continue;
    const OsDisplayMode dmOs = {dm.w, dm.h, SLONG(SDL_BITSPERPIXEL(dm.format)), dm.refresh_rate};
    // Compares with the values found, not those requested: a request for rate 0 that found 60 Hz
    // looks for 60 here.
    if (Matches(dmOs, pdmFound->dm_slWidth, pdmFound->dm_slHeight, pdmFound->dm_slBitsPerPixel,
                pdmFound->dm_slRefreshRate)) {
      dmWanted = dm;
      break;
    }
  }
  // The mode is set first because SDL_WINDOW_FULLSCREEN switches to the mode stored in the window.
  if (SDL_SetWindowDisplayMode(pw, &dmWanted) != 0) return ODM_FAILED;
  if (SDL_SetWindowFullscreen(pw, SDL_WINDOW_FULLSCREEN) != 0) return ODM_FAILED;
  return ODM_OK;
}

void osLeaveFullScreen(OsWindow *pow) {
  if (os_padmTestDisplayModes != nullptr) return;
  SDL_Window *pw = SdlWindow(pow);
  if (pw != nullptr) SDL_SetWindowFullscreen(pw, 0);
}
