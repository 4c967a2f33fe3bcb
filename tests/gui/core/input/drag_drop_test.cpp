#include "gui/core/input/drag_drop.h"

#include <algorithm>
#include <functional>
#include <string>

#include "gui/augments/activation/modal_augment.h"
#include "gui/core/input/captures.h"
#include "gui/core/input/event_controller.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_services.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/core/gui_window_fixture.h"
#include "tests/gui/core/service_test_node.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
constexpr SLONG KEY_ESCAPE = 96;
constexpr SLONG KEY_LSHIFT = 112;
constexpr SLONG KEY_LCONTROL = 114;
constexpr SLONG SCAN_LSHIFT = 0x2A;
constexpr SLONG SCAN_LCONTROL = 0x1D;

// A window holding a source on the left and a target on the right, both
// taking part through the node services; the cursor over the target.
class DragDrop : public GuiWindowFixture {
protected:
  void SetUp(void) override {
    GuiWindowFixture::SetUp();
    for (const char *strCursor : {"Cursor.Forbid", "Cursor.DragMove", "Cursor.DragCopy", "Cursor.DragLink"}) {
      RegisterCursor(strCursor);
    }
    dd_ptnMain = Windowed("Main", {0, 0, 200, 100});
    dd_pstnSource = NewServiceTestNode("Source", &gwf_strLog, dd_ptnMain, {0, 0, 100, 100});
    dd_pstnTarget = NewServiceTestNode("Target", &gwf_strLog, dd_ptnMain, {100, 0, 200, 100});
    dd_pstnTarget->stn_bAcceptDrop = TRUE;
    wndSetCursorPos({150, 50});
  }
  void TearDown(void) override {
    for (SLONG slScan : {SCAN_LSHIFT, SCAN_LCONTROL}) wndNoteKey(slScan, FALSE);
    if (guiIsDragging()) guiCancelDataDrag();
    GuiWindowFixture::TearDown();
  }
  BOOL Mouse(MouseEventType met) {
    COSWindowEvent we;
    we.we_eKind = WEK_MOUSE;
    we.we_eMouseEventType = met;
    return guiOnWindowEvent(Window(dd_ptnMain), we, Impl(dd_ptnMain));
  }
  // A key press (or release) with the modifier's scan code held (or let go).
  BOOL Key(SLONG slKey, BOOL bPressed = TRUE, SLONG slScanCode = 0) {
    if (slScanCode != 0) wndNoteKey(slScanCode, bPressed);
    COSWindowEvent we;
    we.we_eKind = WEK_KEY;
    we.we_slKey = slKey;
    we.we_slKeyState = bPressed ? WKS_PRESSED : WKS_RELEASED;
    return guiOnWindowEvent(Window(dd_ptnMain), we, Impl(dd_ptnMain));
  }
  BOOL Begin(SLONG slAllowed, SLONG slDefault) {
    guiBeginNodeDataDrag(dd_pstnSource, slAllowed, slDefault);
    return guiIsDragging();
  }
  static IDENT Cursor(void) { return guiGetMouseController()->GetCursor(); }

  CTestNode *dd_ptnMain = nullptr;
  CServiceTestNode *dd_pstnSource = nullptr;
  CServiceTestNode *dd_pstnTarget = nullptr;
};

TEST_F(DragDrop, ACopyDropReachesTheTargetAndTheSourceSeesTheEffect) {
  ASSERT_TRUE(Begin(GUI_DROP_COPY, GUI_DROP_COPY));
  EXPECT_EQ(guiGetDragData().mp_pvObject, &dd_pstnSource->stn_iData);
  EXPECT_EQ(Cursor(), Id("Cursor.Forbid"));
  // The move itself reaches no node; the pass over the nodes finds the target.
  EXPECT_TRUE(Mouse(MET_MOUSE_MOVE));
  EXPECT_EQ(gwf_strLog.find("mouse1@"), std::string::npos) << gwf_strLog;
  EXPECT_NE(gwf_strLog.find("Target:mouse14@50,50"), std::string::npos) << gwf_strLog;
  EXPECT_EQ(Cursor(), Id("Cursor.DragCopy"));
  EXPECT_EQ(guiGetDropEffect(), GUI_DROP_COPY);
  Mouse(MET_LMOUSE_UP);
  EXPECT_FALSE(guiIsDragging());
  EXPECT_EQ(dd_pstnSource->stn_slEndEffect, GUI_DROP_COPY);
  EXPECT_NE(gwf_strLog.find("Target:drop Source:end2 "), std::string::npos) << gwf_strLog;
  EXPECT_EQ(guiGetDropEffect(), 0);
}

TEST_F(DragDrop, ModifiersForceTheEffectAtOnce) {
  // Copy only: Shift forces a move the source does not allow.
  ASSERT_TRUE(Begin(GUI_DROP_COPY, GUI_DROP_COPY));
  Mouse(MET_MOUSE_MOVE);
  EXPECT_TRUE(Key(KEY_LSHIFT, TRUE, SCAN_LSHIFT));
  EXPECT_EQ(guiGetDropEffect(), 0);
  EXPECT_EQ(Cursor(), Id("Cursor.Forbid"));
  Key(KEY_LSHIFT, FALSE, SCAN_LSHIFT);
  EXPECT_EQ(Cursor(), Id("Cursor.DragCopy"));
  guiCancelDataDrag();

  // Everything allowed, move by default: Control switches to copy without a move.
  ASSERT_TRUE(Begin(GUI_DROP_MOVE | GUI_DROP_COPY | GUI_DROP_LINK, GUI_DROP_MOVE));
  Mouse(MET_MOUSE_MOVE);
  EXPECT_EQ(Cursor(), Id("Cursor.DragMove"));
  Key(KEY_LCONTROL, TRUE, SCAN_LCONTROL);
  EXPECT_EQ(Cursor(), Id("Cursor.DragCopy"));
  // Every key is swallowed while dragging.
  EXPECT_EQ(gwf_strLog.find("key"), std::string::npos) << gwf_strLog;
}

TEST_F(DragDrop, NoAcceptedDropLeavesNoEffect) {
  const struct {
    BOOL bAccept;
    BOOL bDropResult;
    const char *strTargetSaw;
  } aCases[] = {{FALSE, TRUE, ""}, {TRUE, FALSE, "Target:drop "}};
  for (const auto &c : aCases) {
    gwf_strLog.clear();
    dd_pstnTarget->stn_bAcceptDrop = c.bAccept;
    dd_pstnTarget->stn_bDropResult = c.bDropResult;
    ASSERT_TRUE(Begin(GUI_DROP_COPY, GUI_DROP_COPY));
    Mouse(MET_MOUSE_MOVE);
    Mouse(MET_LMOUSE_UP);
    EXPECT_FALSE(guiIsDragging());
    EXPECT_EQ(dd_pstnSource->stn_slEndEffect, 0) << c.bAccept;
    // What follows the pass over the nodes.
    const std::string strEnd = std::string("Main:mouse14@150,50 ") + c.strTargetSaw + "Source:end0 ";
    EXPECT_EQ(gwf_strLog.substr(gwf_strLog.size() - std::min(gwf_strLog.size(), strEnd.size())), strEnd) << gwf_strLog;
  }
}

TEST_F(DragDrop, EscapeCancels) {
  ASSERT_TRUE(Begin(GUI_DROP_MOVE, GUI_DROP_MOVE));
  Mouse(MET_MOUSE_MOVE);
  Key(KEY_ESCAPE);
  EXPECT_FALSE(guiIsDragging());
  EXPECT_EQ(dd_pstnSource->stn_slEndEffect, 0);
  EXPECT_FALSE(guiIsKeyboardCaptured());
  // The next release is an ordinary click again.
  Mouse(MET_LMOUSE_UP);
  EXPECT_NE(gwf_strLog.find("Target:mouse3"), std::string::npos) << gwf_strLog;
}

TEST_F(DragDrop, ADragGoesOnInsideAModalScope) {
  ASSERT_TRUE(Begin(GUI_DROP_COPY, GUI_DROP_COPY));
  IEventController *piec = guiGetMouseController();
  IEventController::PushScope(piec);
  Mouse(MET_MOUSE_MOVE);
  EXPECT_EQ(Cursor(), Id("Cursor.DragCopy"));
  Mouse(MET_LMOUSE_UP);
  EXPECT_EQ(dd_pstnSource->stn_slEndEffect, GUI_DROP_COPY);
  IEventController::PopScope(piec);
}

TEST_F(DragDrop, RefusedBegins) {
  CCodeGuardCounter cgc;
  // No effect in common.
  EXPECT_FALSE(Begin(GUI_DROP_COPY, GUI_DROP_MOVE));
  EXPECT_EQ(cgc.Count(), 1);
  // The mouse is captured.
  ASSERT_TRUE(guiSetMouseCapture(dd_pstnSource, FALSE));
  EXPECT_FALSE(Begin(GUI_DROP_COPY, GUI_DROP_COPY));
  EXPECT_EQ(cgc.Count(), 2);
  guiReleaseMouseCapture();
  // The source publishes nothing.
  dd_pstnSource->stn_bPublishData = FALSE;
  EXPECT_FALSE(Begin(GUI_DROP_COPY, GUI_DROP_COPY));
  EXPECT_EQ(cgc.Count(), 3);
  // Nothing was started by any of them.
  EXPECT_EQ(gwf_strLog.find("end"), std::string::npos) << gwf_strLog;
  EXPECT_FALSE(guiIsKeyboardCaptured());
  // Ending a drag that does not run.
  guiCancelDataDrag();
  guiDropDraggedData();
  EXPECT_FALSE(guiSetDropTarget(nullptr));
  EXPECT_EQ(cgc.Count(), 6);
}
// Captures and drags met by a modal run of a real modal augment.
class CaptureAcrossModal : public DragDrop {
protected:
  struct Step {
    IModalAugment *s_pma;
    std::function<void()> s_f;
  };
  static ULONG OnStep(void *pvStep, CGuiObject *) {
    Step &s = *static_cast<Step *>(pvStep);
    s.s_f();
    IModalAugment::SetModeless(s.s_pma);
    return FALSE;
  }
  // Runs the node modally; its first step runs the function and ends the run.
  static void RunModalOnce(CGuiNode *pgn, const std::function<void()> &f) {
    Step s = {guiAddModalAugment(pgn), f};
    guiSubscribeEvent(pgn, Id("Message.UpdateModalData"), &s, &OnStep, "Desc.Test");
    IModalAugment::RunModal(s.s_pma);
    guiUnsubscribeEvent(pgn, Id("Message.UpdateModalData"), &s, &OnStep);
  }
};

TEST_F(CaptureAcrossModal, ADragSurvivesAModalDialogAndLeavesNoCaptureBehind) {
  ASSERT_TRUE(Begin(GUI_DROP_COPY, GUI_DROP_COPY));
  RunModalOnce(dd_ptnMain, [&] {
    EXPECT_TRUE(guiIsDragging());
    Mouse(MET_MOUSE_MOVE);
    EXPECT_EQ(Cursor(), Id("Cursor.DragCopy"));
    Mouse(MET_LMOUSE_UP);
  });
  EXPECT_EQ(dd_pstnSource->stn_slEndEffect, GUI_DROP_COPY);
  EXPECT_FALSE(guiIsDragging());
  // The drag's keyboard capture went with the drop: keys reach the GUI, and
  // a new drag can begin.
  EXPECT_FALSE(guiIsKeyboardCaptured());
  EXPECT_TRUE(Begin(GUI_DROP_COPY, GUI_DROP_COPY));
}

TEST_F(CaptureAcrossModal, ANodeEndedWhileItsCaptureIsSuspendedTakesTheCaptureWithIt) {
  CServiceTestNode *pstnHolder = NewServiceTestNode("Holder", &gwf_strLog, dd_ptnMain, {0, 0, 50, 50});
  ASSERT_TRUE(guiSetMouseCapture(pstnHolder, FALSE));
  RunModalOnce(dd_pstnTarget, [&] {
    EXPECT_FALSE(guiIsMouseCaptured());
    guiTerminateNode(pstnHolder);
    guiRunDeferredDestruction();
  });
  EXPECT_FALSE(guiIsMouseCaptured());
  EXPECT_EQ(guiGetMouseCaptureNode(), nullptr);
  // The next mouse event goes to the nodes under the cursor.
  gwf_strLog.clear();
  Mouse(MET_MOUSE_MOVE);
  EXPECT_NE(gwf_strLog.find("Target:mouse1@"), std::string::npos) << gwf_strLog;
  // And a new capture can begin.
  EXPECT_TRUE(guiSetMouseCapture(dd_pstnSource, FALSE));
  guiReleaseMouseCapture();
}
}  // namespace
