/*
 * Reads the system's displays into a list and reduces their bounding rectangle to what the task
 * bars leave free. The second function works purely on the list the first one fills, and needs a
 * primary entry in it to know which sides face away.
 */
#include "platform/window/monitors.h"

#include "core/errors/code_guard.h"
#include "os/os_displays.h"

void wndEnumMonitors(CStaticStackArray<WndMonitor> &amon) {
  const INDEX ct = osDisplayCount();
  for (INDEX i = 0; i < ct; i++) {
    SLONG aslBounds[4], aslUsable[4];
    if (!osDisplayBounds(i, aslBounds, aslUsable)) continue;
    WndMonitor &mon = amon.Push();
    // Display 0 counts as primary. If its bounds cannot be read it is skipped, no entry is
    // primary, and the usable rectangle falls back to the default.
    mon.mon_bPrimary = i == 0;
    mon.mon_boxMonitor = {aslBounds[0], aslBounds[1], aslBounds[2], aslBounds[3]};
    mon.mon_boxWork = {aslUsable[0], aslUsable[1], aslUsable[2], aslUsable[3]};
  }
}

static SLONG Max(SLONG a, SLONG b) { return a > b ? a : b; }
static SLONG Min(SLONG a, SLONG b) { return a < b ? a : b; }

Box2l wndGetUsableDesktopRect(const CStaticStackArray<WndMonitor> &amon) {
  const Box2l boxDefault = {0, 0, 640, 480};
  if (CODEGUARD_FAILS(amon.Count() > 0)) return boxDefault;
  INDEX iPrimary = -1;
  for (INDEX i = 0; i < amon.Count() && iPrimary < 0; i++) {
    if (amon[i].mon_bPrimary) iPrimary = i;
  }
  if (CODEGUARD_FAILS(iPrimary >= 0)) return boxDefault;
  const Box2l &boxP = amon[iPrimary].mon_boxMonitor;
  const SLONG cx = (boxP.x0 + boxP.x1) / 2, cy = (boxP.y0 + boxP.y1) / 2;

  Box2l box = amon[0].mon_boxMonitor;
  for (INDEX i = 1; i < amon.Count(); i++) {
    const Box2l &b = amon[i].mon_boxMonitor;
    box = {Min(box.x0, b.x0), Min(box.y0, b.y0), Max(box.x1, b.x1), Max(box.y1, b.y1)};
  }
  for (INDEX i = 0; i < amon.Count(); i++) {
    const Box2l &m = amon[i].mon_boxMonitor;
    const Box2l &w = amon[i].mon_boxWork;
    const BOOL bL = w.x0 != m.x0, bT = w.y0 != m.y0, bR = w.x1 != m.x1, bB = w.y1 != m.y1;
    if (bL && w.x0 <= cx) box.x0 = Max(box.x0, w.x0);
    if (bT && w.y0 <= cy) box.y0 = Max(box.y0, w.y0);
    if (bR && w.x1 >= cx) box.x1 = Min(box.x1, w.x1);
    if (bB && w.y1 >= cy) box.y1 = Min(box.y1, w.y1);
    // A bar between the primary centre and a farther monitor cuts that monitor off. With a primary
    // of 0 to 1920 (cx 960) and a second of 1920 to 3840 whose left bar ends at 1980, box.x1
    // becomes 1920.
    if (bL && m.x0 > cx) box.x1 = Min(box.x1, m.x0);
    if (bT && m.y0 > cy) box.y1 = Min(box.y1, m.y0);
    if (bR && m.x1 < cx) box.x0 = Max(box.x0, m.x1);
    if (bB && m.y1 < cy) box.y0 = Max(box.y0, m.y1);
  }
  return box;
}
