/*
 * Switches the main window's native window into a full-screen mode and back through the os layer.
 * A request is tried as asked, then with a looser refresh rate and depth, and the outcome goes to
 * the console. No state is kept here: both entry points look the main window up anew on each call.
 */
#include "platform/window/display_modes.h"

#include "core/log/console.h"
#include "core/format/translate.h"
#include "os/os_display_modes.h"
#include "platform/window/window.h"

namespace {
OsWindow *MainNative(void) {
  COSWindow *pwnd = wndGetMainWindow();
  return pwnd != nullptr && pwnd->wnd_ppowNative != nullptr ? pwnd->Native() : nullptr;
}

const char *ResultName(OsDisplayModeResult eResult) {
  switch (eResult) {
    case ODM_OK: return "DISP_CHANGE_SUCCESSFUL";
    case ODM_BADMODE: return "DISP_CHANGE_BADMODE";
    case ODM_FAILED: return "DISP_CHANGE_FAILED";
  }
  return "DISP_CHANGE_FAILED";
}
}  // namespace

BOOL gfxSetDisplayMode(const GfxDisplayMode &dm) {
  // A depth other than 16 or 32 leaves both at 0, so no second depth is tried for it.
  INDEX iBits = 0, iFallbackBits = 0;
  if (dm.dm_iBitsPerPixel == 16) {
    iBits = 16;
    iFallbackBits = 15;
  } else if (dm.dm_iBitsPerPixel == 32) {
    iBits = 32;
    iFallbackBits = 24;
  }
  INDEX iRate = dm.dm_iRefreshRate > 0 ? dm.dm_iRefreshRate : 0;
  OsWindow *pow = MainNative();
  OsDisplayModeResult eResult = osSetFullScreenMode(pow, dm.dm_pixWidth, dm.dm_pixHeight, iBits, iRate);
  if (eResult != ODM_OK && iRate > 0) {
    iRate = 0;
    eResult = osSetFullScreenMode(pow, dm.dm_pixWidth, dm.dm_pixHeight, iBits, iRate);
    conWarning(strTranslate("ZODUAdapter.CDSWarning=CDS: %1 Hz refresh rate is not supported.\n"), dm.dm_iRefreshRate);
  }
  // A rate dropped above stays dropped: 32 bits at 85 Hz is tried as 32 at 85, 32 at 0, then 24 at
  // 0.
  if (eResult != ODM_OK && iFallbackBits != 0) {
    iBits = iFallbackBits;
    eResult = osSetFullScreenMode(pow, dm.dm_pixWidth, dm.dm_pixHeight, iBits, iRate);
  }
  if (eResult != ODM_OK) {
    conError(strTranslate("ZODUAdapter.CDSError=CDS error: %1\n"), ResultName(eResult));
    return FALSE;
  }
  conLog(strTranslate("ZODUAdapter.CDSMode=  CDS: mode set to %1x%2x%3\n"), dm.dm_pixWidth, dm.dm_pixHeight, iBits);
  return TRUE;
}

void gfxResetDisplayMode(void) {
  osLeaveFullScreen(MainNative());
  conLog(strTranslate("ZODUAdapter.CDSReset=  CDS: mode reset to original desktop settings\n"));
}
