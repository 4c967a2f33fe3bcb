#include "gui/core/nodes/node_services.h"

#include <string>

#include "core/meta/types/data_type.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/gui_loop.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/gui_startup.h"
#include "gui/core/gui_timers.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/window/cursor.h"
#include "tests/gui/core/gui_window_fixture.h"
#include "tests/gui/core/service_test_node.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
// Two nodes side by side in a window; the cursor over the right one.
class NodeServices : public GuiWindowFixture {
protected:
  void SetUp(void) override {
    GuiWindowFixture::SetUp();
    ns_ptnMain = Windowed("Main", {0, 0, 200, 100});
    ns_pstnLeft = NewServiceTestNode("Left", &gwf_strLog, ns_ptnMain, {20, 10, 100, 100});
    ns_pstnRight = NewServiceTestNode("Right", &gwf_strLog, ns_ptnMain, {100, 0, 200, 100});
    wndSetCursorPos({150, 50});
    gwf_strLog.clear();
  }
  void TearDown(void) override {
    if (guiIsMouseCaptured()) guiReleaseMouseCapture();
    GuiWindowFixture::TearDown();
  }
  BOOL Mouse(MouseEventType met) {
    COSWindowEvent we;
    we.we_eKind = WEK_MOUSE;
    we.we_eMouseEventType = met;
    return guiOnWindowEvent(Window(ns_ptnMain), we, Impl(ns_ptnMain));
  }

  CTestNode *ns_ptnMain = nullptr;
  CServiceTestNode *ns_pstnLeft = nullptr;
  CServiceTestNode *ns_pstnRight = nullptr;
};

TEST_F(NodeServices, TheCapturingNodeGetsTheMouseInItsClientSpace) {
  ASSERT_TRUE(guiSetMouseCapture(ns_pstnLeft, FALSE));
  EXPECT_EQ(guiGetMouseCaptureNode(), ns_pstnLeft);
  // A second capture is refused quietly.
  CCodeGuardCounter cgc;
  EXPECT_FALSE(guiSetMouseCapture(ns_pstnRight, FALSE));
  EXPECT_EQ(cgc.Count(), 0);
  Mouse(MET_LMOUSE_DOWN);
  Mouse(MET_MOUSE_MOVE);
  // The cursor at (150, 50) is (130, 40) from the left node's corner.
  EXPECT_EQ(gwf_strLog, "Left:mouse4@130,40 Left:mouse1@130,40 ");
  // The capturer's cursor is shown wherever the mouse is.
  EXPECT_EQ(guiGetMouseController()->GetCursor(), IDENT());
  RegisterCursor("Cursor.Hand");
  guiAddCursorAugment(ns_pstnLeft, Id("Cursor.Hand"));
  EXPECT_EQ(guiGetMouseController()->GetCursor(), Id("Cursor.Hand"));
  guiReleaseMouseCapture();
  EXPECT_EQ(guiGetMouseCaptureNode(), nullptr);
  Mouse(MET_LMOUSE_DOWN);
  EXPECT_NE(gwf_strLog.find("Right:mouse4@50,50"), std::string::npos) << gwf_strLog;
}

TEST_F(NodeServices, TerminatingACapturerReleasesItsCaptures) {
  ASSERT_TRUE(guiSetMouseCapture(ns_pstnLeft, FALSE));
  guiTerminateObject(ns_pstnLeft);
  EXPECT_FALSE(guiIsMouseCaptured());
  EXPECT_EQ(guiGetMouseCaptureNode(), nullptr);
  Mouse(MET_LMOUSE_DOWN);
  EXPECT_NE(gwf_strLog.find("Right:mouse4@50,50"), std::string::npos) << gwf_strLog;

  // A control holding the keyboard capture lets it go the same way.
  CBaseControl *pbc = NewTestPair<CBaseControl, ITestNode>("Test.Control");
  guiSetNodeParent(pbc, ns_ptnMain);
  CGNodeKeyboardCapture *pgnkc = guiGetNodeKeyboardCapture();
  ASSERT_NE(pgnkc, nullptr);
  pgnkc->gnkc_pbcCapturer = pbc;
  guiBeginKeyboardCapture(pgnkc);
  ASSERT_EQ(guiGetKeyboardCapturer(), pgnkc);
  guiTerminateObject(pbc);
  EXPECT_FALSE(guiIsKeyboardCaptured());
  EXPECT_EQ(pgnkc->gnkc_pbcCapturer, nullptr);
}

TEST_F(NodeServices, TipRequestsOfOneNodeComeOutOldestFirst) {
  // The first request becomes pending in the idle phase; the node asks again
  // in the next phase before the manager looked at it.
  guiRequestNodeInfoTip(ns_pstnLeft);
  guiTickInfoTips();
  CBaseInfoTip *pbitPending = guiGetPendingInfoTip();
  ASSERT_NE(pbitPending, nullptr);
  guiRequestNodeInfoTip(ns_pstnLeft);
  CNodeInfoTip *pnitFirst = guiTakeNodeInfoTip(ns_pstnLeft);
  CNodeInfoTip *pnitSecond = guiTakeNodeInfoTip(ns_pstnLeft);
  EXPECT_EQ(pnitFirst, pbitPending);
  ASSERT_NE(pnitSecond, nullptr);
  EXPECT_NE(pnitSecond, pnitFirst);
  EXPECT_EQ(guiTakeNodeInfoTip(ns_pstnLeft), nullptr);
  // Taken requests are still the manager's to end.
  EXPECT_TRUE(guiIsInfoTipHeld(pnitFirst) && guiIsInfoTipHeld(pnitSecond));
  // A third request in the same phase is discarded.
  guiRequestNodeInfoTip(ns_pstnRight);
  EXPECT_EQ(guiTakeNodeInfoTip(ns_pstnRight), nullptr);
  // A show without a pending request reports.
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiShowTextInfoTip(ns_pstnRight, "Tip", nullptr), nullptr);
  EXPECT_EQ(cgc.Count(), 1);
}

TEST_F(NodeServices, NodeTimersTickAsMessages) {
  guiSetNodeTimer(ns_pstnLeft, 10.0f, Id("Timer.Test"));
  CBaseTimer *pbt = guiFindTimer(Id("Timer.Test"), ns_pstnLeft);
  ASSERT_NE(pbt, nullptr);
  CCodeGuardCounter cgc;
  guiSetNodeTimer(ns_pstnLeft, 20.0f, Id("Timer.Test"));
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(guiFindTimer(Id("Timer.Test"), ns_pstnLeft), pbt);
  EXPECT_EQ(pbt->OnElapsed(Id("Timer.Test")), 1);
  EXPECT_EQ(gwf_strLog, "Left:timer:Timer.Test ");
  guiKillNodeTimer(ns_pstnLeft, Id("Timer.Test"));
  EXPECT_EQ(guiFindTimer(Id("Timer.Test"), ns_pstnLeft), nullptr);
  guiKillNodeTimer(ns_pstnLeft, Id("Timer.Test"));
  EXPECT_EQ(cgc.Count(), 2);
}

TEST_F(NodeServices, NodeTimersEndWithTheirNode) {
  CDataType *pdtTimer = mdGetType<CNodeTimer>();
  const SLONG ctLive = pdtTimer->dt_mcMemory.dtm_ctLive;
  for (const char *str : {"Timer.A", "Timer.B"}) guiSetNodeTimer(ns_pstnLeft, 10.0f, Id(str));
  guiSetNodeTimer(ns_pstnRight, 10.0f, Id("Timer.A"));
  ASSERT_EQ(pdtTimer->dt_mcMemory.dtm_ctLive, ctLive + 3);
  CGuiNode *pgnLeft = ns_pstnLeft;
  guiTerminateNode(pgnLeft);
  ns_pstnLeft = nullptr;
  for (const char *str : {"Timer.A", "Timer.B"}) EXPECT_EQ(guiFindTimer(Id(str), pgnLeft), nullptr) << str;
  EXPECT_EQ(pdtTimer->dt_mcMemory.dtm_ctLive, ctLive + 1);
  // The other node's timer runs on, and ends with its node also when the mode
  // turned windowless since it was set.
  CGuiNode *pgnRight = ns_pstnRight;
  EXPECT_NE(guiFindTimer(Id("Timer.A"), pgnRight), nullptr);
  const BOOL bWindowless = gui_bWindowlessMode;
  gui_bWindowlessMode = TRUE;
  guiLatchWindowlessMode();
  guiTerminateNode(pgnRight);
  ns_pstnRight = nullptr;
  gui_bWindowlessMode = bWindowless;
  guiLatchWindowlessMode();
  EXPECT_EQ(guiFindTimer(Id("Timer.A"), pgnRight), nullptr);
  EXPECT_EQ(pdtTimer->dt_mcMemory.dtm_ctLive, ctLive);
}
}  // namespace
