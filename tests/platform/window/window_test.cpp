/*
 * Drives the window layer with queued system events and direct calls, then checks what the
 * handlers recorded and which pixels were composed. Event tests push, pump and read the recorded
 * list; several pump and clear it after creating windows, so that events from the setup are not
 * counted. Drawing tests copy a frame between taking and releasing the window's DC and read the
 * composed buffer at once, without pumping. Children are drawn into the buffer of their top-level
 * window, so most pixel checks look at the main window in its client coordinates.
 */
#include "tests/platform/window/window_fixture.h"

#include <algorithm>

#include "os/os_window.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard_state.h"

class Window : public WindowFixture {
protected:
  // The handler is attached once creation has returned, so the list holds only what is delivered
  // from then on. The rectangle is relative to the parent's client area, also for a child of a
  // child.
  COSWindow *Child(COSWindow *pwndParent, const Box2l &box, ULONG ulFlags = WCF_VISIBLE) {
    COSWindow *pwnd = wndCreateWindow(pwndParent, "Child", box, ulFlags, WRM_WINDOW);
    Record(pwnd);
    return pwnd;
  }
  // Fills the window's client with one color. The frame is sized from the client rectangle, so a
  // child at {100, 100, 200, 200} gets 100 * 100 = 10000 pixels in rows without padding. A
  // rectangle with a negative side would turn into a huge size here.
  static void Present(COSWindow *pwnd, ULONG ulColor) {
    const Box2l box = wndGetRect(pwnd);
    std::vector<ULONG> aul(size_t(box.x1 - box.x0) * size_t(box.y1 - box.y0), ulColor);
    wndGetDC(pwnd);
    wndCopyFrame(pwnd, aul.data(), box.x1 - box.x0, box.y1 - box.y0);
    wndReleaseDC(pwnd);
  }
  // Rows follow each other in the buffer: at a width of 640, pixel (10, 10) is element 10 * 640 +
  // 10 = 6410. Nothing checks the range, so the point must lie inside the composed size.
  ULONG Composed(SLONG x, SLONG y) const {
    return wf_pwndMain->wnd_aulComposed[y * wf_pwndMain->wnd_slComposedWidth + x];
  }
};

TEST_F(Window, ClientPlacementGivesExactlyThatClientRect) {
  EXPECT_EQ(wndGetRect(wf_pwndMain), (Box2l{0, 0, 640, 480}));
  // The size asked for, 110 - 10 = 100 by 70 - 20 = 50, has to come back as the client's size; the
  // position is not compared.
  COSWindow *pwnd = wndCreateWindow(nullptr, "Sized", {10, 20, 110, 70}, WCF_FIXEDSIZE, WRM_CLIENT_SIZE);
  const Box2l box = wndGetRect(pwnd);
  EXPECT_EQ(box.x1 - box.x0, 100);
  EXPECT_EQ(box.y1 - box.y0, 50);
  EXPECT_EQ(wndGetTitle(pwnd), "Sized");
  // Child windows have no frame and live in their parent's client area.
  COSWindow *pwndChild = Child(wf_pwndMain, {5, 6, 50, 60});
  EXPECT_EQ(wndGetRect(pwndChild), (Box2l{5, 6, 50, 60}));
  EXPECT_EQ(wndGetWindowRect(pwndChild), (Box2l{5, 6, 50, 60}));
}

TEST_F(Window, ApplicationWindowWithAParentIsRefused) {
  EXPECT_EQ(wndCreateWindow(wf_pwndMain, "Bad", {0, 0, 10, 10}, WCF_APPWINDOW, WRM_WINDOW), nullptr);
  // A null window counts as neither maximized nor minimized, so the null result of a refused
  // creation may be passed to these queries.
  EXPECT_FALSE(wndIsMaximized(nullptr));
  EXPECT_FALSE(wndIsMinimized(nullptr));
}

TEST_F(Window, WheelNotchesBecomeOneEventEach) {
  // The sign gives the direction and the amount gives the number of events: 3 makes three wheel-up
  // events, -2 two wheel-down events.
  PushWheel(3);
  PushWheel(-2);
  Pump();
  EXPECT_EQ(Events(WEK_MOUSE, MET_MOUSEWHEELUP).size(), 3u);
  EXPECT_EQ(Events(WEK_MOUSE, MET_MOUSEWHEELDOWN).size(), 2u);
}

TEST_F(Window, RepeatedMoveIsSwallowedAndProbed) {
  // SetUp put the last mouse position far off the window, so the first move to (10, 10) is a real
  // one. The second matches the position now remembered and reaches the handler as a probe
  // instead.
  PushMouse(OSE_MOUSE_MOVE, 10, 10);
  PushMouse(OSE_MOUSE_MOVE, 10, 10);
  Pump();
  const std::vector<RecordedEvent> a = Events(WEK_MOUSE);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].re_we.we_eMouseEventType, MET_MOUSE_MOVE);
  EXPECT_EQ(a[1].re_we.we_eMouseEventType, MET_MOUSE_PROBE);
  EXPECT_EQ(wndGetCursorPos(), (Vector2l{10, 10}));
}

TEST_F(Window, CloseWithoutHandlerLeavesTheWindowAlive) {
  // This popup is deliberately not passed to Record, so no handler can answer the close. The pump
  // must still return TRUE, since only the main window ends the program.
  COSWindow *pwnd = wndCreateWindow(nullptr, "Popup", {0, 0, 50, 50}, WCF_POPUP | WCF_VISIBLE, WRM_WINDOW);
  Push(OSE_CLOSE, pwnd);
  EXPECT_TRUE(Pump());
  EXPECT_TRUE(wndIsLayerWindow(pwnd));
}

TEST_F(Window, MainWindowOutlivesDestroyUntilTheSystemStops) {
  // On the main window this call leaves both the window and the main window pointer in place;
  // wndDestroyMainWindow is what removes them. The count of 0 at the end also means that TearDown
  // finds nothing left to destroy.
  wndDestroyWindow(wf_pwndMain);
  EXPECT_EQ(wndGetMainWindow(), wf_pwndMain);
  EXPECT_TRUE(wndIsLayerWindow(wf_pwndMain));
  wndDestroyMainWindow();
  EXPECT_EQ(wndGetMainWindow(), nullptr);
  EXPECT_EQ(wndGetWindowCount(), 0);
}

TEST_F(Window, CloseOnTheMainWindowQuits) {
  wndSetMainWindow(wf_pwndMain);
  Push(OSE_CLOSE);
  // FALSE is the pump's sign to stop. It comes although the recording handler is attached and
  // returns TRUE for whatever it is given.
  EXPECT_FALSE(Pump());
}

TEST_F(Window, KeysCarryEngineCodesAndStates) {
  // The event carries the engine's own number, not the scan code: 0x1E becomes 48 and 0x11D
  // becomes 115. The second key goes up without having gone down, and its release is reported all
  // the same.
  PushKey(0x1E, TRUE);
  PushKey(0x11D, FALSE);
  Pump();
  const std::vector<RecordedEvent> a = Events(WEK_KEY);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].re_we.we_slKey, 48);
  EXPECT_EQ(a[0].re_we.we_slKeyState, WKS_PRESSED);
  EXPECT_EQ(a[1].re_we.we_slKey, 115);
  EXPECT_EQ(a[1].re_we.we_slKeyState, WKS_RELEASED);
}

TEST_F(Window, ActivationBeforeFocusAndDeactivationAfter) {
  // Each system event turns into two layer events, nested: the application is activated before the
  // window gains focus and deactivated after the window has lost it. No gain follows the loss in
  // the queue, so the application really goes inactive.
  Push(OSE_FOCUS_GAINED);
  Push(OSE_FOCUS_LOST);
  Pump();
  EXPECT_EQ(Kinds(), (std::vector<SLONG>{WEK_APP_ACTIVATED, WEK_FOCUS_GAINED, WEK_FOCUS_LOST, WEK_APP_DEACTIVATED}));
}

TEST_F(Window, ButtonsAndDoubleClicks) {
  // The click count of 2 replaces the plain press with MET_LMOUSE_DOWN2X; no MET_LMOUSE_DOWN comes
  // along with it. The right button is only released here, so it needs no cleaning up below.
  PushMouse(OSE_MOUSE_DOWN, 5, 5, OSB_LEFT, 2);
  PushMouse(OSE_MOUSE_UP, 5, 5, OSB_RIGHT);
  PushMouse(OSE_MOUSE_DOWN, 5, 5, OSB_MIDDLE);
  Pump();
  std::vector<SLONG> a;
  for (const RecordedEvent &re : Events(WEK_MOUSE)) a.push_back(re.re_we.we_eMouseEventType);
  EXPECT_EQ(a, (std::vector<SLONG>{MET_LMOUSE_DOWN2X, MET_RMOUSE_UP, MET_MMOUSE_DOWN}));
  // The buttons it pressed go up again: the window layer keeps what is held
  // for the tests after it.
  PushMouse(OSE_MOUSE_UP, 5, 5, OSB_LEFT);
  PushMouse(OSE_MOUSE_UP, 5, 5, OSB_MIDDLE);
  Pump();
  EXPECT_EQ(wndGetModifierState(), 0u);
}

TEST_F(Window, ClickOnAChildReachesOnlyTheChild) {
  COSWindow *pwndChild = Child(wf_pwndMain, {100, 100, 200, 200});
  Pump();
  wf_aEvents.clear();
  // Both presses carry the main window's system identifier, so the layer itself has to find the
  // child: (150, 150) lies in its 100 to 200 square, (50, 50) does not.
  PushMouse(OSE_MOUSE_DOWN, 150, 150);
  PushMouse(OSE_MOUSE_DOWN, 50, 50);
  Pump();
  const std::vector<RecordedEvent> a = Events(WEK_MOUSE, MET_LMOUSE_DOWN);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].re_pwnd, pwndChild);
  EXPECT_EQ(a[1].re_pwnd, wf_pwndMain);
  // Capture takes every click.
  wndSetCapture(wf_pwndMain);
  // The same point went to the child before the capture was set.
  PushMouse(OSE_MOUSE_DOWN, 150, 150);
  Pump();
  EXPECT_EQ(Events(WEK_MOUSE, MET_LMOUSE_DOWN).back().re_pwnd, wf_pwndMain);
}

TEST_F(Window, ChildrenAreComposedOverTheirParentAndClippedByIt) {
  EXPECT_EQ(Composed(10, 10), WND_BACKGROUND_COLOR);
  COSWindow *pwndChild = Child(wf_pwndMain, {100, 100, 200, 200});
  // Relative to the child at (100, 100), this box covers 150 to 250 in the main window, of which
  // the child's edge at 200 leaves 150 to 199.
  COSWindow *pwndGrandChild = Child(pwndChild, {50, 50, 150, 150});
  // Reaches past the 640 by 480 client on both sides, so only its first 40 by 40 pixels can show.
  COSWindow *pwndEdge = Child(wf_pwndMain, {600, 440, 700, 540});
  Present(wf_pwndMain, 0xFFFF0000);
  // The child has no frame yet, but it already covers its parent: the background shows here, not
  // the parent's new frame.
  EXPECT_EQ(Composed(150, 120), WND_BACKGROUND_COLOR);
  Present(pwndChild, 0xFF00FF00);
  Present(pwndGrandChild, 0xFF0000FF);
  Present(pwndEdge, 0xFF123456);
  EXPECT_EQ(Composed(10, 10), 0xFFFF0000u);
  EXPECT_EQ(Composed(120, 120), 0xFF00FF00u);
  EXPECT_EQ(Composed(160, 160), 0xFF0000FFu);
  EXPECT_EQ(Composed(199, 199), 0xFF0000FFu);
  EXPECT_EQ(Composed(200, 200), 0xFFFF0000u);  // the grandchild is clipped by its parent
  EXPECT_EQ(Composed(639, 479), 0xFF123456u);
  wndHideWindow(pwndChild);
  // Hiding the child takes the grandchild off the screen too, and the parent's kept frame appears
  // beneath without being presented again.
  EXPECT_EQ(Composed(160, 160), 0xFFFF0000u);
  wndShowWindow(pwndChild);
  wndSetZOrder(pwndEdge, WND_ZORDER_TOP);
  // Moved onto the grandchild without a new frame: the part of the earlier frame that fits is
  // shown, on top because of the order just set.
  wndSetWindowRect(pwndEdge, {150, 150, 160, 160}, FALSE);
  EXPECT_EQ(Composed(155, 155), 0xFF123456u);
  wndSetZOrder(pwndEdge, WND_ZORDER_BOTTOM);
  // At the bottom of its siblings the window lies behind the child, and so behind the grandchild
  // drawn over that child.
  EXPECT_EQ(Composed(155, 155), 0xFF0000FFu);
  wndDestroyWindow(pwndChild);
  EXPECT_FALSE(wndIsLayerWindow(pwndGrandChild));
  EXPECT_EQ(Composed(160, 160), 0xFFFF0000u);
}

TEST_F(Window, PlainWindowsShowTheBackground) {
  COSWindow *pwnd = wndCreateWindow(nullptr, "Plain", {0, 0, 20, 20}, WCF_PLAIN | WCF_VISIBLE, WRM_CLIENT);
  Record(pwnd);
  // 20 * 20 = 400 white pixels are handed over, yet the composed buffer must keep the background
  // color: a plain window ignores its frame and is not asked to paint either.
  std::vector<ULONG> aul(400, 0xFFFFFFFF);
  wndGetDC(pwnd);
  wndCopyFrame(pwnd, aul.data(), 20, 20);
  wndReleaseDC(pwnd);
  EXPECT_EQ(pwnd->wnd_aulComposed[0], WND_BACKGROUND_COLOR);
  Pump();
  EXPECT_TRUE(Events(WEK_PAINT).empty());
}

TEST_F(Window, ChildRectChangesAreNotedAsResizeAndPaint) {
  COSWindow *pwndChild = Child(wf_pwndMain, {0, 0, 10, 10});
  Pump();
  wf_aEvents.clear();
  // Position and size change together, from 10 by 10 to 25 by 25, and must give one resize and one
  // paint. The list was cleared just before, so a paint from the creation cannot be mistaken for
  // this one.
  wndSetWindowRect(pwndChild, {5, 5, 30, 30}, TRUE);
  Pump();
  EXPECT_EQ(Events(WEK_RESIZED).size(), 1u);
  ASSERT_EQ(Events(WEK_PAINT).size(), 1u);
  EXPECT_EQ(Events(WEK_PAINT)[0].re_pwnd, pwndChild);
}

TEST_F(Window, WindowFromPointFindsTheFrontMostVisibleWindow) {
  COSWindow *pwndA = Child(wf_pwndMain, {10, 10, 100, 100});
  COSWindow *pwndB = Child(wf_pwndMain, {50, 50, 150, 150});
  // (60, 60) lies in both children, and the one created later is in front. (20, 20) lies only in
  // the first, (300, 300) in neither, and -5 is left of the main window.
  EXPECT_EQ(wndWindowFromPoint({60, 60}), pwndB);
  EXPECT_EQ(wndWindowFromPoint({20, 20}), pwndA);
  EXPECT_EQ(wndWindowFromPoint({300, 300}), wf_pwndMain);
  EXPECT_EQ(wndWindowFromPoint({-5, 300}), nullptr);
  CStaticStackArray<COSWindow *> apwnd;
  wndEnumChildWindows(wf_pwndMain, apwnd);
  EXPECT_EQ(apwnd.Count(), 2);
}

// Where two top-level windows overlap, the system says which one was clicked.
TEST_F(Window, ClickReachesTheSystemWindowItCameFrom) {
  COSWindow *pwndPopup = wndCreateWindow(nullptr, "Popup", {0, 0, 200, 200}, WCF_POPUP | WCF_VISIBLE, WRM_CLIENT);
  ASSERT_NE(pwndPopup, nullptr);
  Record(pwndPopup);
  COSWindow *pwndChild = Child(wf_pwndMain, {40, 40, 80, 80});
  Pump();
  wf_aEvents.clear();
  // The first two presses name the main window, although the popup covers the same points; inside
  // it the child takes (50, 50) but not (20, 20). The third repeats (50, 50) with the popup's
  // identifier, and that alone sends it to the popup.
  PushMouse(OSE_MOUSE_DOWN, 20, 20);
  PushMouse(OSE_MOUSE_DOWN, 50, 50);
  PushMouse(OSE_MOUSE_DOWN, 50, 50, OSB_LEFT, 1, pwndPopup);
  Pump();
  const std::vector<RecordedEvent> a = Events(WEK_MOUSE, MET_LMOUSE_DOWN);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].re_pwnd, wf_pwndMain);
  EXPECT_EQ(a[1].re_pwnd, pwndChild);
  EXPECT_EQ(a[2].re_pwnd, pwndPopup);
  wndDestroyWindow(pwndPopup);
}

TEST_F(Window, ChildShownAgainIsPainted) {
  COSWindow *pwndChild = Child(wf_pwndMain, {10, 10, 50, 50});
  Pump();
  wndHideWindow(pwndChild);
  // This request is made while the child is hidden and is pumped and cleared away below, so the
  // paint found at the end has to come from showing the child.
  wndInvalidate(pwndChild);
  Pump();
  wf_aEvents.clear();
  wndShowWindow(pwndChild);
  Pump();
  const std::vector<RecordedEvent> a = Events(WEK_PAINT);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back().re_pwnd, pwndChild);
}

// Only the application's window is on the taskbar; popups and tool windows
// stay with it.
TEST_F(Window, TopLevelWindowsTakeTheirRoleFromTheirClass) {
  COSWindow *pwndPopup = wndCreateWindow(nullptr, "Popup", {0, 0, 20, 20}, WCF_POPUP, WRM_CLIENT);
  COSWindow *pwndTool = wndCreateWindow(nullptr, "Tool", {0, 0, 20, 20}, 0, WRM_CLIENT);
  ASSERT_NE(pwndPopup, nullptr);
  ASSERT_NE(pwndTool, nullptr);
  // The creation flags decide the role: WCF_APPWINDOW gives the application role, WCF_POPUP the
  // popup role, and no flags at all the utility role.
  EXPECT_EQ(osWindowGetRole(wf_pwndMain->Native()), OWR_APPLICATION);
  EXPECT_EQ(osWindowGetRole(pwndPopup->Native()), OWR_POPUP);
  EXPECT_EQ(osWindowGetRole(pwndTool->Native()), OWR_UTILITY);
  wndDestroyWindow(pwndPopup);
  wndDestroyWindow(pwndTool);
}

// Focus going from one of our windows to another keeps the application
// active, whether or not other events come between the loss and the gain.
TEST_F(Window, FocusMovingBetweenOurWindowsIsPairedAcrossOtherEvents) {
  COSWindow *pwndOther = wndCreateWindow(nullptr, "Other", {0, 0, 50, 50}, WCF_POPUP | WCF_VISIBLE, WRM_CLIENT);
  ASSERT_NE(pwndOther, nullptr);
  Record(pwndOther);
  Push(OSE_FOCUS_GAINED);
  Pump();
  // The first pass moves the focus from the main window to the other with nothing between; the
  // second moves it back with a mouse move and a window move between. The second starts where the
  // first ended, so the order of the passes matters.
  for (BOOL bBetween : {FALSE, TRUE}) {
    wf_aEvents.clear();
    COSWindow *pwndFrom = bBetween ? pwndOther : wf_pwndMain;
    COSWindow *pwndTo = bBetween ? wf_pwndMain : pwndOther;
    Push(OSE_FOCUS_LOST, pwndFrom);
    if (bBetween) {
      PushMouse(OSE_MOUSE_MOVE, 5, 5);
      Push(OSE_MOVED, pwndTo);
    }
    Push(OSE_FOCUS_GAINED, pwndTo);
    Pump();
    std::vector<RecordedEvent> a;
    for (const RecordedEvent &re : wf_aEvents) {
      if (re.re_we.we_eKind == WEK_FOCUS_LOST || re.re_we.we_eKind == WEK_FOCUS_GAINED ||
          re.re_we.we_eKind == WEK_APP_ACTIVATED || re.re_we.we_eKind == WEK_APP_DEACTIVATED) {
        a.push_back(re);
      }
    }
    // Two events in all means that neither an activation nor a deactivation slipped in; the mouse
    // and move events were left out above.
    ASSERT_EQ(a.size(), 2u) << bBetween;
    EXPECT_EQ(a[0].re_we.we_eKind, WEK_FOCUS_LOST);
    EXPECT_EQ(a[0].re_pwnd, pwndFrom);
    EXPECT_EQ(a[1].re_we.we_eKind, WEK_FOCUS_GAINED);
    EXPECT_EQ(a[1].re_pwnd, pwndTo);
  }
  wndDestroyWindow(pwndOther);
}

// Every pixel of the composition: a frame smaller than its window leaves the
// background to its right and below, and a child's frame, cut by its
// parent's edge, lands with each pixel at its place.
TEST_F(Window, FramesAreComposedPixelForPixel) {
  const Box2l boxMain = wndGetRect(wf_pwndMain);
  const SLONG slW = boxMain.x1 - boxMain.x0, slH = boxMain.y1 - boxMain.y0;
  // Gives each pixel its own value, so a shifted row or column shows up. A row is worth 4096, more
  // than any width used here: (3, 2) gives the base plus 8195. The bases lie far enough apart that
  // parent and child values never meet.
  auto Pattern = [](SLONG x, SLONG y, ULONG ulBase) { return ulBase + ULONG(y) * 4096u + ULONG(x); };
  auto Frame = [&Pattern](COSWindow *pwnd, SLONG slFrameW, SLONG slFrameH, ULONG ulBase) {
    std::vector<ULONG> aul;
    for (SLONG y = 0; y < slFrameH; y++) {
      for (SLONG x = 0; x < slFrameW; x++) aul.push_back(Pattern(x, y, ulBase));
    }
    wndGetDC(pwnd);
    wndCopyFrame(pwnd, aul.data(), slFrameW, slFrameH);
    wndReleaseDC(pwnd);
  };
  // For a client of 640 by 480 this is {610, 460, 690, 520}: 80 by 60 pixels, matching the child's
  // frame below, of which 30 by 20 are inside the parent.
  const Box2l boxChild = {slW - 30, slH - 20, slW + 50, slH + 40};
  COSWindow *pwndChild = Child(wf_pwndMain, boxChild);
  Frame(wf_pwndMain, slW - 7, slH - 5, 0x10000000);
  Frame(pwndChild, 80, 60, 0x20000000);
  ASSERT_EQ(wf_pwndMain->wnd_slComposedWidth, slW);
  ASSERT_EQ(wf_pwndMain->wnd_slComposedHeight, slH);
  INDEX ctWrong = 0;
  for (SLONG y = 0; y < slH; y++) {
    for (SLONG x = 0; x < slW; x++) {
      ULONG ulExpected = WND_BACKGROUND_COLOR;
      // The child is tested first because it lies over its parent. Its right and bottom edges need
      // no test, as they are outside the loop: (610, 460) expects the child's pixel (0, 0), while
      // (635, 100) is past the parent's 633 columns and expects the background.
      if (x >= boxChild.x0 && y >= boxChild.y0) {
        ulExpected = Pattern(x - boxChild.x0, y - boxChild.y0, 0x20000000);
      } else if (x < slW - 7 && y < slH - 5) {
        ulExpected = Pattern(x, y, 0x10000000);
      }
      if (Composed(x, y) != ulExpected) ctWrong++;
    }
  }
  EXPECT_EQ(ctWrong, 0);
}

// A frame that covers the whole client of a window showing no children is
// composed and kept whole, row for row; a later composition reads the kept
// frame.
TEST_F(Window, AFrameCoveringTheClientIsComposedAndKeptWhole) {
  const Box2l boxMain = wndGetRect(wf_pwndMain);
  const SLONG slW = boxMain.x1 - boxMain.x0, slH = boxMain.y1 - boxMain.y0;
  auto Pattern = [](SLONG x, SLONG y) { return 0x30000000u + ULONG(y) * 4096u + ULONG(x); };
  // One frame exactly as large as the client and one that overhangs it, 647 by 485 over 640 by
  // 480.
  const struct { SLONG slExtraW, slExtraH; } aCases[] = {{0, 0}, {7, 5}};
  for (const auto &c : aCases) {
    const SLONG slFrameW = slW + c.slExtraW, slFrameH = slH + c.slExtraH;
    std::vector<ULONG> aul;
    for (SLONG y = 0; y < slFrameH; y++) {
      for (SLONG x = 0; x < slFrameW; x++) aul.push_back(Pattern(x, y));
    }
    wndGetDC(wf_pwndMain);
    wndCopyFrame(wf_pwndMain, aul.data(), slFrameW, slFrameH);
    wndReleaseDC(wf_pwndMain);
    INDEX ctWrongComposed = 0, ctWrongKept = 0;
    for (SLONG y = 0; y < slH; y++) {
      for (SLONG x = 0; x < slW; x++) ctWrongComposed += Composed(x, y) != Pattern(x, y);
    }
    // The kept frame is compared in full, including what the client cuts off: 647 * 485 = 313795
    // pixels in the second case.
    for (size_t i = 0; i < aul.size(); i++) ctWrongKept += wf_pwndMain->wnd_aulFrame[INDEX(i)] != aul[i];
    EXPECT_EQ(ctWrongComposed, 0) << c.slExtraW;
    EXPECT_EQ(ctWrongKept, 0) << c.slExtraW;
    // What the system window shows, where its pixels take ours as they are.
    SLONG slPitch = 0, slShownW = 0, slShownH = 0;
    const ULONG *pulShown = osWindowGetPixels(wf_pwndMain->Native(), slPitch, slShownW, slShownH);
    INDEX ctWrongShown = 0;
    // With no pixels to read the loop does not run and the count stays 0, so the check applies
    // only where the system gives access to them. The smaller of both sizes keeps the reads inside
    // the shown surface.
    for (SLONG y = 0; pulShown != nullptr && y < std::min(slH, slShownH); y++) {
      for (SLONG x = 0; x < std::min(slW, slShownW); x++) ctWrongShown += pulShown[y * slPitch + x] != Pattern(x, y);
    }
    EXPECT_EQ(ctWrongShown, 0) << c.slExtraW;
  }
  // Adding a child forces a new composition with no new frame. Both points lie outside its 10 by
  // 10 box, so they must come from the kept frame.
  Child(wf_pwndMain, {0, 0, 10, 10});
  EXPECT_EQ(Composed(slW - 1, slH - 1), Pattern(slW - 1, slH - 1));
  EXPECT_EQ(Composed(20, 20), Pattern(20, 20));
}

// A frame the size of its window's client, with nothing over it, is kept in
// the pixels the window shows. What is composed later over it or around it (a
// child shown and hidden again, the window grown or shrunk and brought back)
// still finds the frame as it was presented.
TEST_F(Window, AFrameKeptInTheShownPixelsOutlivesLaterCompositions) {
  const Box2l boxMain = wndGetRect(wf_pwndMain);
  const SLONG slW = boxMain.x1 - boxMain.x0, slH = boxMain.y1 - boxMain.y0;
  auto Pattern = [](SLONG x, SLONG y) { return 0x40000000u + ULONG(y) * 4096u + ULONG(x); };
  std::vector<ULONG> aul;
  for (SLONG y = 0; y < slH; y++) {
    for (SLONG x = 0; x < slW; x++) aul.push_back(Pattern(x, y));
  }
  // Every composed pixel: the frame where it reaches, the background beyond.
  auto WrongComposed = [&]() {
    INDEX ctWrong = 0;
    for (SLONG y = 0; y < wf_pwndMain->wnd_slComposedHeight; y++) {
      for (SLONG x = 0; x < wf_pwndMain->wnd_slComposedWidth; x++) {
        // In a window grown by 16 columns, 640 to 655 expect the background; in a shrunk one every
        // pixel lies within the frame.
        ctWrong += Composed(x, y) != (x < slW && y < slH ? Pattern(x, y) : WND_BACKGROUND_COLOR);
      }
    }
    return ctWrong;
  };
  const struct { const char *strChange; SLONG slGrowW, slGrowH; } aCases[] = {
      {"child", 0, 0}, {"grown", 16, 12}, {"shrunk", -16, -12}};
  for (const auto &c : aCases) {
    // Presented afresh for each case, so that one case cannot pass on what another left.
    wndGetDC(wf_pwndMain);
    wndCopyFrame(wf_pwndMain, aul.data(), slW, slH);
    wndReleaseDC(wf_pwndMain);
    if (c.slGrowW == 0) {
      // The child's pixels overwrite part of the composition, and once it is hidden the frame must
      // reappear there.
      COSWindow *pwndChild = Child(wf_pwndMain, {10, 10, 30, 30});
      Present(pwndChild, 0xFF00FF00);
      EXPECT_EQ(Composed(15, 15), 0xFF00FF00u);
      wndHideWindow(pwndChild);
    } else {
      wndSetWindowRect(wf_pwndMain, {boxMain.x0, boxMain.y0, boxMain.x1 + c.slGrowW, boxMain.y1 + c.slGrowH}, TRUE);
      // Stops the test here if the new size was not taken, as the pixel count would then prove
      // nothing.
      ASSERT_EQ(wf_pwndMain->wnd_slComposedWidth, slW + c.slGrowW) << c.strChange;
      EXPECT_EQ(WrongComposed(), 0) << c.strChange;
      wndSetWindowRect(wf_pwndMain, boxMain, TRUE);
    }
    ASSERT_EQ(wf_pwndMain->wnd_slComposedWidth, slW) << c.strChange;
    ASSERT_EQ(wf_pwndMain->wnd_slComposedHeight, slH) << c.strChange;
    EXPECT_EQ(WrongComposed(), 0) << c.strChange;
    // The full frame must still be held, 640 * 480 = 307200 pixels, also after a shrink; the loop
    // below indexes it by that size.
    ASSERT_EQ(wf_pwndMain->wnd_aulFrame.Count(), slW * slH) << c.strChange;
    INDEX ctWrongKept = 0;
    for (size_t i = 0; i < aul.size(); i++) ctWrongKept += wf_pwndMain->wnd_aulFrame[INDEX(i)] != aul[i];
    EXPECT_EQ(ctWrongKept, 0) << c.strChange;
  }
}
