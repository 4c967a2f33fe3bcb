/*
 * Checks that a node, its window and its canvas stay in step, whichever side a change starts from.
 * The fixture's Windowed makes a node with a window, Node one without. The tests then send events
 * straight to the window or call the gui functions, and read back rectangles, canvas state, the
 * log and the composed pixels. Tests that need a canvas call StartGraphics first, and several run
 * the resize or order pass by hand before they compare rectangles or stacking.
 */
#include "gui/core/drawing/window_augment.h"

#include <string>

#include "gui/core/drawing/gui_colors.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/gfx_api.h"
#include "tests/gui/core/gui_window_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
// Has to differ from GWF_BACK, or the clipping test could not tell the panel's pixels from its
// parent's.
constexpr COLOR PANEL = 0xFF00A000;

// Sets only the kind and the key state; the other fields keep what COSWindowEvent starts with. The
// result is the window's answer, read by the tests as handled or not.
BOOL Send(COSWindow *pwnd, SLONG eKind, SLONG slKeyState = 0) {
  COSWindowEvent we;
  we.we_eKind = eKind;
  we.we_slKeyState = slKeyState;
  return wndSendEvent(we, pwnd);
}

using WindowAugment = GuiWindowFixture;
}  // namespace

TEST_F(WindowAugment, WithApiZeroPaintIsUnhandledUntilGraphicsStart) {
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  COSWindow *pwnd = Window(ptnMain);
  ASSERT_NE(pwnd, nullptr);
  EXPECT_EQ(wndGetRect(pwnd), (Box2l{0, 0, 64, 48}));
  EXPECT_EQ(Impl(ptnMain)->wa_pcv, nullptr);
  EXPECT_EQ(Impl(ptnMain)->wa_ulCanvasFlags, ULONG(WACF_MISSING));
  // Without a canvas the paint is turned down before the node is reached: no frame appears and the
  // log has no paint entry.
  EXPECT_FALSE(Send(pwnd, WEK_PAINT));
  EXPECT_FALSE(pwnd->wnd_bHasFrame);
  EXPECT_EQ(gwf_strLog.find("Main:paint"), std::string::npos);

  // The graphics restart gives every window that misses one a canvas.
  StartGraphics();
  ASSERT_NE(Impl(ptnMain)->wa_pcv, nullptr);
  EXPECT_EQ(Impl(ptnMain)->wa_ulCanvasFlags, 0u);
  wndInvalidate(pwnd);
  Pump();
  EXPECT_TRUE(pwnd->wnd_bHasFrame);
  EXPECT_NE(gwf_strLog.find("Main:paint"), std::string::npos);
  EXPECT_EQ(Composed(0, 0), GWF_BACK);
  // The box's right and bottom edges are exclusive, so 64 by 48 ends at pixel (63, 47).
  EXPECT_EQ(Composed(63, 47), GWF_BACK);
  // A graphics stop takes the canvases and marks them missing.
  gfxShutdown();
  gwf_bGraphics = FALSE;
  EXPECT_EQ(Impl(ptnMain)->wa_pcv, nullptr);
  EXPECT_EQ(Impl(ptnMain)->wa_ulCanvasFlags, ULONG(WACF_MISSING));
  EXPECT_FALSE(Send(pwnd, WEK_PAINT));
}

TEST_F(WindowAugment, HidingDropsTheCanvasAndShowingMakesANewOne) {
  StartGraphics();
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  CTestNode *ptnPanel = Windowed("Panel", {8, 8, 40, 40}, ptnMain);
  ASSERT_NE(Impl(ptnPanel)->wa_pcv, nullptr);
  guiHideNode(ptnPanel);
  EXPECT_EQ(Impl(ptnPanel)->wa_pcv, nullptr);
  // Hiding leaves a different mark than a graphics stop, which sets WACF_MISSING. Comparing the
  // whole value also shows that no other flag is set.
  EXPECT_EQ(Impl(ptnPanel)->wa_ulCanvasFlags, ULONG(WACF_DROPPED_HIDDEN));
  EXPECT_FALSE(Window(ptnPanel)->wnd_ulFlags & WCF_VISIBLE);
  COSWindowEvent we;
  we.we_eKind = WEK_PAINT;
  // Calls the handler directly with the node's own data, so the answer is the handler's and does
  // not depend on how events reach a hidden window.
  EXPECT_FALSE(guiOnWindowEvent(Window(ptnPanel), we, Impl(ptnPanel)));
  guiShowNode(ptnPanel);
  EXPECT_NE(Impl(ptnPanel)->wa_pcv, nullptr);
  EXPECT_EQ(Impl(ptnPanel)->wa_ulCanvasFlags, 0u);
  EXPECT_TRUE(Window(ptnPanel)->wnd_ulFlags & WCF_VISIBLE);
  EXPECT_TRUE(Send(Window(ptnPanel), WEK_PAINT));
}

TEST_F(WindowAugment, TheExternallyControlledMainWindowSizesItsNode) {
  StartGraphics();
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  // From here the size travels from the window to the node, the reverse of the panel test below.
  IWindowAugment::SetExternalControl(Augment(ptnMain));
  wndSetWindowRect(Window(ptnMain), {0, 0, 100, 70}, TRUE);
  Pump();
  guiRunResizePass();
  Box2l box;
  guiGetNodeAbsoluteBox(box, ptnMain);
  EXPECT_EQ(box, (Box2l{0, 0, 100, 70}));
  ASSERT_NE(Impl(ptnMain)->wa_pcv, nullptr);
  // The canvas has to be remade or resized with the node; the old 64 by 48 one would fail here.
  EXPECT_EQ(Impl(ptnMain)->wa_pcv->cv_pixWidth, 100);
  EXPECT_EQ(Impl(ptnMain)->wa_pcv->cv_pixHeight, 70);
}

TEST_F(WindowAugment, APanelsWindowFollowsItsNode) {
  StartGraphics();
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  CTestNode *ptnPanel = Windowed("Panel", {8, 8, 40, 40}, ptnMain);
  EXPECT_EQ(wndGetRect(Window(ptnPanel)), (Box2l{8, 8, 40, 40}));
  guiSetNodePlacementBox(ptnPanel, 10, 12, 30, 40);
  guiRunResizePass();
  EXPECT_EQ(wndGetRect(Window(ptnPanel)), (Box2l{10, 12, 30, 40}));
  // The canvas takes the size of the box, not its corner: 30 - 10 = 20 wide and 40 - 12 = 28 high.
  EXPECT_EQ(Impl(ptnPanel)->wa_pcv->cv_pixWidth, 20);
  EXPECT_EQ(Impl(ptnPanel)->wa_pcv->cv_pixHeight, 28);
  // The same through the window's placement, as a window rectangle.
  IWindowAugment::SetPlacement(Augment(ptnPanel), {1, 2, 11, 12});
  // No resize pass runs in between, so SetPlacement has to move the window at once.
  EXPECT_EQ(wndGetRect(Window(ptnPanel)), (Box2l{1, 2, 11, 12}));
}

TEST_F(WindowAugment, APanelsWindowIsAChildClippedByTheMainWindow) {
  StartGraphics();
  guiRegisterColor(Id("Color.Test_Panel"), Id("ColorGroup.Test"), PANEL);
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  // Reaches past the main window on purpose: of 40..100 by 30..90 only 40..63 by 30..47 lies
  // inside 64 by 48.
  CTestNode *ptnPanel = Windowed("Panel", {40, 30, 100, 90}, ptnMain);
  IWindowAugment::SetBackColor(Augment(ptnPanel), Id("Color.Test_Panel"));
  ASSERT_TRUE(Window(ptnPanel)->IsChild());
  EXPECT_EQ(Window(ptnPanel)->wnd_pwndParent, Window(ptnMain));
  EXPECT_TRUE(ptnPanel->gn_pgnp->gnp_ulFlags & GNF_CUSTOMPAINT);
  wndInvalidate(Window(ptnMain));
  wndInvalidate(Window(ptnPanel));
  Pump();
  EXPECT_EQ(Composed(10, 10), GWF_BACK);
  EXPECT_EQ(Composed(40, 30), PANEL);
  EXPECT_EQ(Composed(63, 47), PANEL);
  // The composed size stays that of the main window; a child that sticks out must not enlarge it.
  EXPECT_EQ(wndGetMainWindow()->wnd_slComposedWidth, 64);
  EXPECT_EQ(wndGetMainWindow()->wnd_slComposedHeight, 48);
  // The main node's own paint skips the windowed child.
  EXPECT_EQ(gwf_strLog.find("Panel:paint"), gwf_strLog.rfind("Panel:paint"));
}

TEST_F(WindowAugment, ASecondWindowIsRefused) {
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  COSWindow *pwnd = Window(ptnMain);
  // Counts one report for each refused call: a second window, a second augment and a null augment.
  // The Window lookup between them adds none.
  CCodeGuardCounter cgc;
  EXPECT_EQ(IWindowAugment::CreateWindow(Augment(ptnMain), WCF_POPUP, "Again", TRUE), nullptr);
  EXPECT_EQ(Window(ptnMain), pwnd);
  EXPECT_EQ(guiAddWindowAugment(ptnMain), nullptr);
  EXPECT_EQ(IWindowAugment::GetWindow(nullptr), nullptr);
  EXPECT_EQ(cgc.Count(), 3);
}

TEST_F(WindowAugment, ReparentingUnderAnotherWindowKeepsChildWindowsAndHandler) {
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  CTestNode *ptnOther = Windowed("Other", {100, 0, 180, 60});
  CTestNode *ptnPanel = Windowed("Panel", {4, 4, 40, 40}, ptnMain);
  CTestNode *ptnInner = Windowed("Inner", {2, 2, 10, 10}, ptnPanel);
  // Kept across the move below, to show that the inner window is the same one afterwards and not a
  // new one with equal properties.
  COSWindow *pwndInner = Window(ptnInner);
  ASSERT_EQ(pwndInner->wnd_pwndParent, Window(ptnPanel));
  ASSERT_EQ(Window(ptnOther)->wnd_pwndParent, nullptr);
  const INDEX ctWindows = wndGetWindowCount();
  const CString strTitle = wndGetTitle(Window(ptnPanel));

  guiSetNodeParent(ptnPanel, ptnOther);
  // Read again after the move, because the test does not demand that the panel keeps its window
  // when the main window above it changes.
  COSWindow *pwndPanel = Window(ptnPanel);
  ASSERT_NE(pwndPanel, nullptr);
  EXPECT_EQ(pwndPanel->wnd_pwndParent, Window(ptnOther));
  EXPECT_EQ(pwndInner->wnd_pwndParent, pwndPanel);
  EXPECT_EQ(Window(ptnInner), pwndInner);
  EXPECT_EQ(wndGetWindowCount(), ctWindows);
  EXPECT_TRUE(pwndPanel->wnd_pfHandler == &guiOnWindowEvent);
  // The handler works on the data it is given, so handler and user data have to survive the move
  // together.
  EXPECT_EQ(pwndPanel->wnd_pvUserData, Impl(ptnPanel));
  EXPECT_EQ(wndGetTitle(pwndPanel), strTitle);
  // The rectangle is relative to the parent window: it stays at (4, 4) although Other itself
  // starts at x = 100.
  EXPECT_EQ(wndGetRect(pwndPanel), (Box2l{4, 4, 40, 40}));
  // A move that stays under the same window keeps the window.
  CTestNode *ptnBox = Node("Box", {0, 0, 60, 60}, ptnOther);
  guiSetNodeParent(ptnPanel, ptnBox);
  EXPECT_EQ(Window(ptnPanel), pwndPanel);
}

TEST_F(WindowAugment, SiblingWindowsStackInTheOrderOfTheirNodes) {
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  CTestNode *ptnFirst = Windowed("First", {0, 0, 30, 30}, ptnMain);
  CTestNode *ptnSecond = Windowed("Second", {10, 10, 40, 40}, ptnMain);
  // Made later, the second's window lies on top; the first node is in front.
  ASSERT_EQ(ptnMain->gn_pgnp->gnp_cgnChildNodes[0], ptnFirst);
  guiUpdateChildOrder(ptnMain);
  guiRunOrderPass();
  // The point (20, 20) lies in both boxes, 0..30 and 10..40, so the answer depends on the stacking
  // alone.
  EXPECT_EQ(wndChildFromPoint(Window(ptnMain), {20, 20}), Window(ptnFirst));
  guiSetNodeOrder(ptnSecond, GNO_FRONT);
  guiRunOrderPass();
  EXPECT_EQ(wndChildFromPoint(Window(ptnMain), {20, 20}), Window(ptnSecond));
}

TEST_F(WindowAugment, ClosingAWindowClosesOnlyItsNode) {
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  CTestNode *ptnPanel = Windowed("Panel", {4, 4, 40, 40}, ptnMain);
  // A forced close: the node is not asked.
  EXPECT_TRUE(Send(Window(ptnPanel), WEK_CLOSE));
  EXPECT_TRUE(guiIsObjectTerminated(ptnPanel));
  // The panel is a child of Main, so this shows that a close does not travel up to the parent.
  EXPECT_FALSE(guiIsObjectTerminated(ptnMain));
}

TEST_F(WindowAugment, EventKindsAndTheirAnswers) {
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  ptnMain->tn_bLogMessages = TRUE;
  COSWindow *pwnd = Window(ptnMain);
  // The rows run in order on one window. WEK_KEY is handled only when pressed, and 99 stands for a
  // kind the handler does not know. WEK_PAINT is left out, as its answer depends on the canvas.
  const struct {
    SLONG eKind;
    SLONG slKeyState;
    BOOL bHandled;
  } aCases[] = {
      {WEK_FOCUS_GAINED, 0, FALSE},
      {WEK_APP_ACTIVATED, 0, FALSE},
      {WEK_KEY, 0, FALSE},
      {WEK_KEY, WKS_PRESSED, TRUE},
      {WEK_UPDATE, 0, TRUE},
      {WEK_PRE_IDLE, 0, TRUE},
      {WEK_IDLE, 0, TRUE},
      {WEK_TIMER, 0, TRUE},
      {WEK_PAINT_BEGIN, 0, TRUE},
      {WEK_PAINT_END, 0, TRUE},
      {WEK_RESIZED, 0, TRUE},
      {WEK_DISPLAY_CHANGED, 0, TRUE},
      {99, 0, FALSE},
  };
  for (const auto &c : aCases) EXPECT_EQ(Send(pwnd, c.eKind, c.slKeyState), c.bHandled) << c.eKind;
  EXPECT_NE(gwf_strLog.find("Main:Message.DisplayModeChanged"), std::string::npos);
  CCodeGuardCounter cgc;
  COSWindowEvent we;
  we.we_eKind = WEK_IDLE;
  // The table shows WEK_IDLE as handled, so the refusal here comes from the null user data, with
  // one report.
  EXPECT_FALSE(guiOnWindowEvent(pwnd, we, nullptr));
  EXPECT_EQ(cgc.Count(), 1);
}

TEST_F(WindowAugment, NodeWindowRectanglesAddTheWindowlessAncestors) {
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  CTestNode *ptnBox = Node("Box", {10, 5, 50, 45}, ptnMain);
  CTestNode *ptnLeaf = Node("Leaf", {2, 3, 12, 13}, ptnBox);
  EXPECT_EQ(guiFindNodeWindow(ptnLeaf), Window(ptnMain));
  EXPECT_EQ(guiFindNodeWindow(guiGetRootNode()), nullptr);
  // Box's corner is added to each corner of the leaf: 10 + 2 = 12, 5 + 3 = 8, 10 + 12 = 22, 5 + 13
  // = 18.
  EXPECT_EQ(guiGetNodeWindowRect(ptnLeaf), (Box2l{12, 8, 22, 18}));
  CTestNode *ptnPanel = Windowed("Panel", {2, 3, 12, 13}, ptnBox);
  EXPECT_EQ(wndGetRect(Window(ptnPanel)), (Box2l{12, 8, 22, 18}));
  // The way back takes Box's corner off again: 12 - 10 = 2 and 8 - 5 = 3.
  EXPECT_EQ(guiWindowRectToNodeBox(ptnPanel, Window(ptnPanel)), (Box2l{2, 3, 12, 13}));
}
