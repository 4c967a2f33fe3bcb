#include "os/os_message_box.h"

#include "os/os_box_focus.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

OsMessageBoxHook os_pfMessageBoxHook = nullptr;

namespace {
bool IsSet(const char *strVariable) {
  const char *str = std::getenv(strVariable);
  return str != nullptr && str[0] != 0;
}

// A window can be shown: a display is named, the video driver is not one of
// the headless ones, and we are not under test.
bool HaveDisplay(void) {
  if (IsSet("QUORVEL_TEST")) return false;
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) return false;
  const char *strDriver = std::getenv("SDL_VIDEODRIVER");
  if (strDriver != nullptr && (std::strcmp(strDriver, "dummy") == 0 || std::strcmp(strDriver, "offscreen") == 0)) {
    return false;
  }
  return true;
}
}  // namespace

void osShowErrorMessageBox(const char *strCaption, const char *strText) {
  if (os_pfMessageBoxHook != nullptr) {
    os_pfMessageBoxHook(strCaption, strText);
    return;
  }
  if (HaveDisplay()) {
    // Enter and Escape close the box: on X, it gets the keyboard even where
    // no window manager hands it out.
    OsBoxFocus *pbf = osStartBoxFocus(strCaption);
    const int iShown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, strCaption, strText, nullptr);
    osStopBoxFocus(pbf);
    if (iShown == 0) return;
  }
  const size_t ctText = std::strlen(strText);
  std::fprintf(stderr, "%s: %s%s", strCaption, strText, (ctText > 0 && strText[ctText - 1] == '\n') ? "" : "\n");
  std::fflush(stderr);
}
