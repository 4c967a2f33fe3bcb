/*
 * Checks that a capture takes mouse or keyboard events away from the nodes and that releasing it
 * restores what it changed. Events are handed straight to guiOnWindowEvent for the main window, so
 * their effect can be checked as soon as the call returns. The capturers and the panel write to
 * separate logs, which shows who received an event. One capturer holds each device at a time, and
 * a second one is refused rather than stacked.
 */
#include "gui/core/input/captures.h"

#include <string>

#include "core/meta/types/declare.h"
#include "gui/core/input/event_controller.h"
#include "gui/core/gui_startup.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/core/gui_window_fixture.h"
#include "tests/support/code_guard_counter.h"

// Capturers that log what reaches them.
class CTestMouseCapture : public CMouseCapture {
public:
  MD_DECLARE_TYPE()
  std::string tmc_strLog;
  // The event type is logged as its number, so a left button press appears as "4 ".
  void OnMouse(MouseEventType met) override { tmc_strLog += std::to_string(met) + " "; }
  void OnCaptureReleased(void) override { tmc_strLog += "released "; }
};

class CTestKeyboardCapture : public CKeyboardCapture {
public:
  MD_DECLARE_TYPE()
  std::string tkc_strLog;
  // Logged as kind and key: the press of key 40 appears as "1:40 ".
  void OnKey(KeyboardEventType ket, SLONG slKey, SLONG) override {
    tkc_strLog += std::to_string(ket) + ":" + std::to_string(slKey) + " ";
  }
  void OnCaptureReleased(void) override { tkc_strLog += "released "; }
};

MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CTestMouseCapture, CMouseCapture, 1)
  MD_END_CLASS()
  MD_CLASS(CTestKeyboardCapture, CKeyboardCapture, 1)
  MD_END_CLASS()
}

namespace {
// A main window over a logging panel; the capturers live as long as the test.
class Capture : public GuiWindowFixture {
protected:
  void SetUp(void) override {
    GuiWindowFixture::SetUp();
    c_ptnMain = Windowed("Main", {0, 0, 64, 48});
    c_ptnPanel = Node("Panel", {0, 0, 64, 48}, c_ptnMain);
    // The mouse events carry no position: the controller takes the cursor's,
    // which an earlier test may have left outside the window.
    wndSetCursorPos({10, 10});
  }
  void TearDown(void) override {
    // Some tests end while a capture is still held. It must go before the base class destroys the
    // window and before the capturers, which are members, are destroyed. The checks are needed
    // because a release with nothing held is reported.
    if (guiIsMouseCaptured()) guiReleaseMouseCapture();
    if (guiIsKeyboardCaptured()) guiReleaseKeyboardCapture();
    GuiWindowFixture::TearDown();
  }
  BOOL Mouse(MouseEventType met) {
    COSWindowEvent we;
    we.we_eKind = WEK_MOUSE;
    we.we_eMouseEventType = met;
    return guiOnWindowEvent(Window(c_ptnMain), we, Impl(c_ptnMain));
  }
  BOOL Key(SLONG slKey) {
    COSWindowEvent we;
    we.we_eKind = WEK_KEY;
    we.we_slKey = slKey;
    we.we_slKeyState = WKS_PRESSED;
    return guiOnWindowEvent(Window(c_ptnMain), we, Impl(c_ptnMain));
  }

  CTestNode *c_ptnMain = nullptr;
  CTestNode *c_ptnPanel = nullptr;
  CTestMouseCapture c_tmcA, c_tmcB;
  CTestKeyboardCapture c_tkc;
};
}  // namespace

TEST_F(Capture, ASecondMouseCaptureIsRefusedAndTheFirstGoesOn) {
  guiBeginMouseCapture(&c_tmcA, FALSE);
  ASSERT_TRUE(guiIsMouseCaptured());
  EXPECT_EQ(wndGetCapture(), Window(c_ptnMain));
  CCodeGuardCounter cgc;
  // Both refused calls raise the count only to 1, so a repeated report of the same fault adds
  // nothing.
  guiBeginMouseCapture(&c_tmcB, FALSE);
  guiBeginMouseCapture(&c_tmcB, FALSE);
  EXPECT_EQ(cgc.Count(), 1);
  Mouse(MET_LMOUSE_DOWN);
  guiReleaseMouseCapture();
  // The log holds the press and then the release notice. The refused capturer stays empty: it gets
  // no events and no release notice either.
  EXPECT_EQ(c_tmcA.tmc_strLog, "4 released ");
  EXPECT_EQ(c_tmcB.tmc_strLog, "");
  EXPECT_FALSE(guiIsMouseCaptured());
  EXPECT_EQ(wndGetCapture(), nullptr);
  // Nothing left to release.
  guiReleaseMouseCapture();
  EXPECT_EQ(cgc.Count(), 2);
}

TEST_F(Capture, TheCapturerGetsEveryKindAndNoNodeGetsClicks) {
  guiBeginMouseCapture(&c_tmcA, FALSE);
  for (MouseEventType met :
       {MET_LMOUSE_DOWN, MET_LMOUSE_UP, MET_RMOUSE_DOWN2X, MET_MOUSEWHEELUP, MET_MOUSEWHEELDOWN, MET_MOUSE_MOVE}) {
    EXPECT_TRUE(Mouse(met));
  }
  // The numbers follow the order of the list above: left down 4, left up 3, right double click 8,
  // wheel up 12, wheel down 13, move 1.
  EXPECT_EQ(c_tmcA.tmc_strLog, "4 3 8 12 13 1 ");
  EXPECT_EQ(gwf_strLog.find("mouse"), std::string::npos) << gwf_strLog;
  guiReleaseMouseCapture();
  // The same press without the capture does reach the panel, so the empty search before it was the
  // capture's doing.
  Mouse(MET_LMOUSE_DOWN);
  EXPECT_NE(gwf_strLog.find("Panel:mouse4"), std::string::npos) << gwf_strLog;
}

TEST_F(Capture, AHiddenCursorComesBackWhereItWas) {
  wndSetCursorPos({20, 30});
  ASSERT_TRUE(wndIsCursorVisible());
  guiBeginMouseCapture(&c_tmcA, TRUE);
  EXPECT_FALSE(wndIsCursorVisible());
  // The cursor is moved while hidden. The release puts it back at (20, 30), where the capture
  // began, and not at (50, 40).
  wndSetCursorPos({50, 40});
  guiReleaseMouseCapture();
  EXPECT_TRUE(wndIsCursorVisible());
  EXPECT_EQ(wndGetCursorPos(), (Vector2l{20, 30}));
}

TEST_F(Capture, AModalScopeSuspendsTheCapture) {
  guiBeginMouseCapture(&c_tmcA, TRUE);
  IEventController *piecMouse = guiGetMouseController();
  // A pushed scope sets the capture aside without ending it: the window's capture and the hidden
  // cursor are undone, and the press is not logged. No "released" is logged either, and popping
  // the scope brings all three back.
  IEventController::PushScope(piecMouse);
  EXPECT_FALSE(guiIsMouseCaptured());
  EXPECT_TRUE(wndIsCursorVisible());
  EXPECT_EQ(wndGetCapture(), nullptr);
  Mouse(MET_LMOUSE_DOWN);
  EXPECT_EQ(c_tmcA.tmc_strLog, "");
  IEventController::PopScope(piecMouse);
  EXPECT_TRUE(guiIsMouseCaptured());
  EXPECT_FALSE(wndIsCursorVisible());
  EXPECT_EQ(wndGetCapture(), Window(c_ptnMain));
}

TEST_F(Capture, KeysGoToTheKeyboardCapturer) {
  guiBeginKeyboardCapture(&c_tkc);
  EXPECT_EQ(guiGetKeyboardCapturer(), &c_tkc);
  CCodeGuardCounter cgc;
  guiBeginKeyboardCapture(&c_tkc);
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_TRUE(Key(40));
  guiReleaseKeyboardCapture();
  EXPECT_EQ(c_tkc.tkc_strLog, "1:40 released ");
  EXPECT_EQ(guiGetKeyboardCapturer(), nullptr);
  EXPECT_FALSE(guiIsKeyboardCaptured());
}

TEST_F(Capture, TheKeyboardLockBreaksOnEscapeAndControlPause) {
  CLockKeyboardCapture *plkc = guiGetKeyboardLock();
  guiBeginKeyboardCapture(plkc);
  // Set-1 scan codes of the left Shift and the left Control.
  const struct {
    SLONG slModifierScanCode;
    // Key 96 breaks the lock alone but not with Shift held, while key 140 breaks it only with
    // Control held.
    SLONG slKey;
    BOOL bBreaks;
  } aCases[] = {{0, 96, TRUE}, {0x1D, 140, TRUE}, {0x2A, 96, FALSE}, {0, 140, FALSE}, {0, 40, FALSE}};
  for (const auto &c : aCases) {
    // Cleared for each case, since a break left from the case before would otherwise hide a key
    // that no longer breaks.
    plkc->lkc_bBreak = FALSE;
    // The modifier is set as keyboard state and not sent as an event. It has to be let go again
    // below, or the next case would run with it still held.
    if (c.slModifierScanCode != 0) wndNoteKey(c.slModifierScanCode, TRUE);
    EXPECT_TRUE(Key(c.slKey));
    if (c.slModifierScanCode != 0) wndNoteKey(c.slModifierScanCode, FALSE);
    EXPECT_EQ(plkc->lkc_bBreak, c.bBreaks) << c.slModifierScanCode << " " << c.slKey;
  }
  guiReleaseKeyboardLock();
  EXPECT_FALSE(guiIsKeyboardCaptured());
}

TEST_F(Capture, ReleasingALockNotHeldReportsOnlyAnotherCapturer) {
  CCodeGuardCounter cgc;
  // With no capture at all the release is silent. With another capturer in place it is reported
  // and that capturer keeps the keyboard.
  guiReleaseKeyboardLock();
  EXPECT_EQ(cgc.Count(), 0);
  guiBeginKeyboardCapture(&c_tkc);
  guiReleaseKeyboardLock();
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(guiGetKeyboardCapturer(), &c_tkc);
}

TEST_F(Capture, TheMouseLockKeepsEveryNodeFromTheMouse) {
  guiBeginMouseCapture(guiGetMouseLock(), FALSE);
  // The press counts as handled although no node sees it.
  EXPECT_TRUE(Mouse(MET_LMOUSE_DOWN));
  EXPECT_EQ(gwf_strLog.find("mouse"), std::string::npos);
  guiReleaseMouseCapture();
  EXPECT_FALSE(guiIsMouseCaptured());
}
