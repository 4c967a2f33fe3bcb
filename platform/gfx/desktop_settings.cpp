/*
 * Logs the mode of display 0, the size of the smallest box around all monitors, and the display
 * count. With no monitors the virtual screen is logged as 0 x 0.
 */
#include "platform/gfx/desktop_settings.h"

#include <algorithm>

#include "core/format/translate.h"
#include "core/log/console.h"
#include "os/os_displays.h"
#include "platform/window/monitors.h"

void gfxLogDesktopSettings(void) {
  SLONG slWidth = 0, slHeight = 0, slBits = 0, slRefresh = 0;
  osDesktopDisplayMode(0, slWidth, slHeight, slBits, slRefresh);
  CStaticStackArray<WndMonitor> amon;
  wndEnumMonitors(amon);
  Box2l boxVirtual = {0, 0, 0, 0};
  for (INDEX i = 0; i < amon.Count(); i++) {
    const Box2l &box = amon[i].mon_boxMonitor;
    if (i == 0) {
      // The first box seeds the union, as a zero box would pull the origin in. Monitors spanning x
      // from 0 to 1920 and from -1280 to 0 give a width of 3200.
      boxVirtual = box;
      continue;
    }
    boxVirtual = {std::min(boxVirtual.x0, box.x0), std::min(boxVirtual.y0, box.y0), std::max(boxVirtual.x1, box.x1),
                  std::max(boxVirtual.y1, box.y1)};
  }
  conLog(strTranslate("ZODUGFXWrapper.DesktopSettings=\nDesktop settings:\n"));
  conLog(strTranslate("ZODUGFXWrapper.ColorDepth=  Color depth: %1-bit\n"), slBits);
  conLog(strTranslate("ZODUGFXWrapper.DesktopResolution=  Desktop resolution: %1 x %2\n"), slWidth, slHeight);
  conLog(strTranslate("ZODUGFXWrapper.VirtualScreen=  Virtual screen: %1 x %2\n"), boxVirtual.x1 - boxVirtual.x0,
         boxVirtual.y1 - boxVirtual.y0);
  conLog(strTranslate("ZODUGFXWrapper.MonitorsAttached=  Monitors attached: %1\n"), osDisplayCount());
}
