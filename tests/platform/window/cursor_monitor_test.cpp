/*
 * Checks the window layer's cursor, monitor, typed text and mouse state. The layout test is plain
 * arithmetic on made-up monitors; the others use the window fixture, where input is pushed as
 * system events and takes effect when Pump delivers it. Tests therefore push, pump and then look
 * at the recorded events or the layer's state.
 */
#include "tests/platform/window/window_fixture.h"

#include "platform/window/cursor.h"
#include "platform/window/key_codes.h"
#include "platform/window/keyboard_state.h"
#include "platform/window/monitors.h"
#include "platform/window/window.h"
#include "platform/window/window_state.h"
#include "os/os_window.h"

#include <string>
#include <vector>

class CursorMonitor : public WindowFixture {
protected:
  std::string TypedText(void) {
    CStaticStackArray<CHAR> ach;
    if (!wndGetTypedText(ach)) return "<none>";
    return std::string(&ach[0], size_t(ach.Count()));
  }
};

namespace {
WndMonitor Monitor(BOOL bPrimary, Box2l boxMonitor, Box2l boxWork) { return {bPrimary, boxMonitor, boxWork}; }
}  // namespace

TEST(CursorMonitorLayouts, UsableDesktop) {
  struct Case {
    const char *strName;
    std::vector<WndMonitor> amon;
    // The expected box spans the work areas from side to side but keeps only the height they
    // share. In the second case the widths join to 0..2304, while the height stays at the
    // primary's 738 although the other monitor reaches 1024. Without a primary monitor the result
    // is 640x480, even if another monitor is listed.
    Box2l boxExpected;
  } aCases[] = {
      {"single, task bar at the bottom", {Monitor(TRUE, {0, 0, 1024, 768}, {0, 0, 1024, 738})}, {0, 0, 1024, 738}},
      {"primary left with task bar, second right",
       {Monitor(TRUE, {0, 0, 1024, 768}, {0, 0, 1024, 738}),
        Monitor(FALSE, {1024, 0, 2304, 1024}, {1024, 0, 2304, 1024})},
       {0, 0, 2304, 738}},
      {"second monitor's task bar on its far side",
       {Monitor(FALSE, {1024, 0, 2048, 768}, {1024, 0, 2048, 728}),
        Monitor(TRUE, {0, 0, 1024, 768}, {0, 0, 1024, 768})},
       {0, 0, 2048, 728}},
      {"task bar on the left of a left monitor",
       {Monitor(TRUE, {0, 0, 800, 600}, {0, 0, 800, 600}), Monitor(FALSE, {-800, 0, 0, 600}, {-760, 0, 0, 600})},
       {-760, 0, 800, 600}},
      {"empty", {}, {0, 0, 640, 480}},
      {"no primary", {Monitor(FALSE, {0, 0, 800, 600}, {0, 0, 800, 600})}, {0, 0, 640, 480}},
  };
  for (const Case &c : aCases) {
    CStaticStackArray<WndMonitor> amon;
    for (const WndMonitor &mon : c.amon) amon.Push(mon);
    EXPECT_EQ(wndGetUsableDesktopRect(amon), c.boxExpected) << c.strName;
  }
}

TEST_F(CursorMonitor, SystemDisplaysFirstIsPrimary) {
  CStaticStackArray<WndMonitor> amon;
  wndEnumMonitors(amon);
  ASSERT_GE(amon.Count(), 1);
  EXPECT_TRUE(amon[0].mon_bPrimary);
  const Box2l box = wndGetUsableDesktopRect(amon);
  EXPECT_GT(box.x1 - box.x0, 0);
}

TEST_F(CursorMonitor, CursorAlphaIsCutAtHalf) {
  // The first row gets alpha 0x80 and the rest 0x7F, the two values on either side of the cut. The
  // first becomes 0xFF and the second 0, with the colour kept in both; index 32 is the first pixel
  // of the second row.
  std::vector<ULONG> aul(32 * 32, 0x7F112233);
  for (INDEX i = 0; i < 32; i++) aul[i] = 0x80445566;
  WndCursor **ppwc = wndCreateCursorFromPixels(aul.data(), {3, 4});
  ASSERT_NE(ppwc, nullptr);
  EXPECT_EQ((*ppwc)->wc_aulPixels[0], 0xFF445566u);
  EXPECT_EQ((*ppwc)->wc_aulPixels[32], 0x00112233u);
  EXPECT_EQ((*ppwc)->wc_vHotSpot, (Vector2l{3, 4}));
  // Set while the mouse is over a window of the layer, it is the current one.
  PushMouse(OSE_MOUSE_MOVE, 5, 5);
  // The move has to be delivered before wndSetCursor, since the layer must already know that the
  // mouse is over one of its windows.
  Pump();
  wndSetCursor(ppwc);
  EXPECT_EQ(wndState().wls_ppwcCurrent, ppwc);
  EXPECT_EQ(wndCreateCursorFromPixels(nullptr, {0, 0}), nullptr);
}

TEST_F(CursorMonitor, HideAfterShowsStillHides) {
  wndShowCursor();
  wndShowCursor();
  // One hide undoes two shows, so visibility is a plain state and not a count of calls.
  wndHideCursor();
  EXPECT_FALSE(wndIsCursorVisible());
  wndShowCursor();
  EXPECT_TRUE(wndIsCursorVisible());
}

TEST_F(CursorMonitor, TypedText) {
  // Holding 0x1D or 0x138 suppresses the text, while holding 0x2A lets it through. The two-byte
  // character must come back whole, and a key pushed without text gives none.
  struct Case {
    std::vector<SLONG> aslHeld;
    SLONG slScan;
    const char *strText;
    std::string strExpected;
  } aCases[] = {
      {{}, 0x1E, "a", "a"},           {{}, 0x12, "\xC3\xA9", "\xC3\xA9"}, {{0x1D}, 0x1E, "a", "<none>"},
      {{0x138}, 0x1E, "a", "<none>"}, {{0x2A}, 0x1E, "A", "A"},           {{}, 0x3B, nullptr, "<none>"},
  };
  for (const Case &c : aCases) {
    // Tells a handler that never saw the key press from one that saw it and got no text.
    std::string strSeen = "<not called>";
    wf_fnOnEvent = [&](COSWindow *, const COSWindowEvent &we) {
      if (we.we_eKind == WEK_KEY && we.we_slKeyState == WKS_PRESSED && we.we_slKey == inpScanCodeToKey(c.slScan)) {
        strSeen = TypedText();
      }
    };
    for (SLONG sl : c.aslHeld) PushKey(sl, TRUE);
    PushKey(c.slScan, TRUE, c.strText);
    // The held keys are released again so that they do not count as held in the next case.
    for (SLONG sl : c.aslHeld) PushKey(sl, FALSE);
    PushKey(c.slScan, FALSE);
    // The handler refers to locals of this loop pass, so the queued keys must be delivered before
    // the pass ends.
    Pump();
    EXPECT_EQ(strSeen, c.strExpected) << c.slScan;
  }
}

TEST_F(CursorMonitor, ModifierState) {
  PushKey(0x39, TRUE);
  PushKey(0x11D, TRUE);
  PushMouse(OSE_MOUSE_DOWN, 1, 1, OSB_RIGHT);
  Pump();
  EXPECT_EQ(wndGetModifierState(), WND_MOD_SPACE | WND_MOD_CONTROL | WND_MOD_RBUTTON);
  PushKey(0x39, FALSE);
  PushKey(0x11D, FALSE);
  PushMouse(OSE_MOUSE_UP, 1, 1, OSB_RIGHT);
  Pump();
  // Zero proves that each release cleared its own bit and that no other modifier was left set.
  EXPECT_EQ(wndGetModifierState(), 0u);
}

TEST_F(CursorMonitor, AcquiredMouseReachesNoHandler) {
  wndAcquireMouse();
  EXPECT_TRUE(wndIsMouseAcquired());
  PushMouse(OSE_MOUSE_DOWN, 1, 1);
  Pump();
  EXPECT_TRUE(Events(WEK_MOUSE).empty());
  wndReleaseMouse();
  PushMouse(OSE_MOUSE_UP, 1, 1);
  Pump();
  // Exactly one event, the release of the button: the press made while the mouse was acquired was
  // dropped, not held back for later.
  EXPECT_EQ(Events(WEK_MOUSE).size(), 1u);
}

TEST_F(CursorMonitor, ProbeGoesToTheWindowUnderThePoint) {
  wndProbeMouse({20, 20});
  // This point lies outside the window, so of the two probes only the first may arrive.
  wndProbeMouse({-20, -20});
  Pump();
  ASSERT_EQ(Events(WEK_MOUSE, MET_MOUSE_PROBE).size(), 1u);
  wndSetCursorPos({7, 8});
  EXPECT_EQ(wndGetCursorPos(), (Vector2l{7, 8}));
  // Confinement is given in screen pixels and set on the main window's client area.
  OsWindow *pow = wf_pwndMain->Native();
  ASSERT_NE(pow, nullptr);
  const Box2l &boxClient = wf_pwndMain->wnd_boxClient;
  // The client area's corner is added here and must be taken off again by the layer, so the native
  // rectangle reads 10, 20, 100, 90 wherever the window stands.
  wndClipCursor({boxClient.x0 + 10, boxClient.y0 + 20, boxClient.x0 + 100, boxClient.y0 + 90});
  SLONG aslRect[4] = {};
  ASSERT_TRUE(osWindowGetMouseRect(pow, aslRect));
  EXPECT_EQ(std::vector<SLONG>(aslRect, aslRect + 4), (std::vector<SLONG>{10, 20, 100, 90}));
  wndUnclipCursor();
  EXPECT_FALSE(osWindowGetMouseRect(pow, aslRect));
}
