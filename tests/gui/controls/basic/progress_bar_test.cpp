/*
 * Tests the busy state a progress bar puts the GUI in: its timer tick, its teardown and the mouse
 * regulator that blocks input. The fixture builds a bar by hand over a panel, and EnterBusyState
 * pushes the regulator and takes the keyboard, so NewBar has to run first. The tests then tick the
 * timer, destroy the bar or send mouse events, and read the results from the controller's scopes,
 * the panel's mouse count and the stop flag.
 */
#include <gtest/gtest.h>

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "gui/controls/basic/progress_bar.h"
#include "gui/core/input/captures.h"
#include "gui/core/input/event_controller.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/gui_timers.h"
#include "gui/core/input/mouse_controller.h"
#include "platform/window/message_pump.h"
#include "tests/gui/controls/dialog_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class ProgressBar : public DialogFixture {
protected:
  void TearDown(void) override {
    // Destroy() nulls the pointer, so a bar that a test has already deleted is not deleted a
    // second time here.
    if (pb_ppb != nullptr) memDeleteObject(pb_ppb);
    DialogFixture::TearDown();
  }
  // A bar over a node at the box, with the flags.
  CProgressBar *NewBar(ULONG ulFlags, const Box2l &box = {100, 100, 200, 120}) {
    // The pointer to an earlier bar is simply overwritten, so a test that calls this in a loop has
    // to call Destroy() before the next round.
    pb_ppb = new (mdGetType<CProgressBar>()) CProgressBar;
    pb_ptpNode = NewPanel(box);
    pb_ppb->pb_hgnNode = hdlPointerToHandle(static_cast<CObject *>(pb_ptpNode));
    pb_ppb->pb_ulFlags = ulFlags;
    return pb_ppb;
  }
  // The busy state as its starter sets it up: the regulator in a scope of
  // its own, the keyboard lock watching for a cancel key.
  void EnterBusyState(void) {
    IMouseController *pimc = guiGetMouseController();
    // The scope comes first, so that the regulator lands in it and goes away with it when the
    // scope is popped.
    IEventController::PushScope(pimc);
    IEventController::AddRegulator(pimc, pb_ppb->pb_ppmrRegulator, 50000, FALSE);
    guiBeginKeyboardCapture(guiGetKeyboardLock());
  }
  static INDEX Scopes(void) {
    return guiGetTypedImpl<CMouseController>(guiGetMouseController())->ec_crsRegulatorStack.Count();
  }
  static INDEX ProgressRegulators(void) {
    CStaticStackArray<ULONG> aher;
    guiGetTypedImpl<CMouseController>(guiGetMouseController())
        ->GetActiveRegulators(aher, mdGetType<CProgressMouseRegulator>());
    return aher.Count();
  }
  void Destroy(void) {
    memDeleteObject(pb_ppb);
    pb_ppb = nullptr;
  }

  CProgressBar *pb_ppb = nullptr;
  CTestPanel *pb_ptpNode = nullptr;
};

// The answer is read through the pointer at each tick, so a test can change it between ticks:
// nonzero goes on, zero stops.
SLONG GoOn(CProgressBar *, void *pv) { return *static_cast<SLONG *>(pv); }
}  // namespace

TEST_F(ProgressBar, TheTimerTickSetsTheStopFlagFromTheCallback) {
  // Timers tick on the main window.
  WindowedRoot();
  NewBar(0);
  // Without a callback the first tick stops, through the real timer.
  pb_ppb->pb_idTimer = Id("Timer.ProgressBar");
  CCallbackTimer *pct = new (mdGetType<CCallbackTimer>()) CCallbackTimer;
  pct->ct_pfCallback = &guiProgressBarTimer;
  pct->ct_pvContext = pb_ppb;
  guiSetTimer(pct, 0.01f, pb_ppb->pb_idTimer, pb_ppb);
  while (!pb_ppb->pb_bStop) {
    guiProcessMessages();
    wndWaitForMessages(TRUE);
  }
  // With one, its answer decides.
  SLONG slAnswer = 1;
  pb_ppb->pb_pfCallback = &GoOn;
  pb_ppb->pb_pvUserData = &slAnswer;
  // The flag is still TRUE from the first tick, so the check below shows that a tick also clears
  // it.
  guiProgressBarTimer(pb_ppb->pb_idTimer, pb_ppb);
  EXPECT_FALSE(pb_ppb->pb_bStop);
  slAnswer = 0;
  guiProgressBarTimer(pb_ppb->pb_idTimer, pb_ppb);
  EXPECT_TRUE(pb_ppb->pb_bStop);
  // Destruction stops the timer and terminates the node.
  const ULONG hgn = pb_ppb->pb_hgnNode;
  Destroy();
  EXPECT_EQ(guiFindTimer(Id("Timer.ProgressBar"), pct), nullptr);
  RunAfterDispatch();
  Idle();
  EXPECT_EQ(hdlHandleToPointer(hgn), nullptr);
}

TEST_F(ProgressBar, DestructionTakesDownAPushedRegulatorWhateverTheInputFlag) {
  for (ULONG ulFlags : {ULONG(PBF_OWN_REGULATOR_SCOPE), ULONG(PBF_OWN_REGULATOR_SCOPE | PBF_NO_INPUT)}) {
    // Compared with a count taken before the push, so the test does not depend on how many scopes
    // the fixture already has.
    const INDEX ctScopes = Scopes();
    NewBar(ulFlags);
    EnterBusyState();
    EXPECT_EQ(ProgressRegulators(), 1);
    EXPECT_TRUE(guiIsKeyboardCaptured());
    Destroy();
    EXPECT_EQ(Scopes(), ctScopes) << ulFlags;
    EXPECT_EQ(ProgressRegulators(), 0) << ulFlags;
    EXPECT_FALSE(guiIsKeyboardCaptured()) << ulFlags;
    // The mouse goes on as before; nothing serves a freed bar.
    Mouse({150, 110}, MET_MOUSE_MOVE);
  }
}

TEST_F(ProgressBar, TheRegulatorSwallowsTheMouseExceptOverTheBarsNode) {
  const struct {
    ULONG ulFlags;
    Vector2l vCursor;
    BOOL bNodeGetsIt;
  } acase[] = {
      {PBF_NODE_TAKES_MOUSE, {150, 110}, TRUE},
      {PBF_NODE_TAKES_MOUSE, {300, 300}, FALSE},
      {PBF_NODE_TAKES_MOUSE | PBF_NO_INPUT, {150, 110}, FALSE},
      {0, {150, 110}, FALSE},
  };
  // The bar's node covers 100 to 200 by 100 to 120, so (150, 110) hits it, while (300, 300) lies
  // in the other panel and is swallowed. PBF_NO_INPUT wins over PBF_NODE_TAKES_MOUSE.
  for (const auto &c : acase) {
    NewBar(c.ulFlags);
    CTestPanel *ptpOther = NewPanel({250, 250, 400, 400});
    EnterBusyState();
    Mouse(c.vCursor, MET_LMOUSE_DOWN);
    EXPECT_EQ(pb_ptpNode->tp_ctMouse, c.bNodeGetsIt ? 1 : 0) << c.ulFlags;
    EXPECT_EQ(ptpOther->tp_ctMouse, 0) << c.ulFlags;
    // Asked about the bar's own node in each case, yet the answer is no with the cursor at (300,
    // 300): it depends on where the cursor is.
    EXPECT_EQ(pb_ppb->pb_ppmrRegulator->AllowNode(pb_ptpNode, MET_LMOUSE_DOWN), c.bNodeGetsIt);
    EXPECT_EQ(guiGetMouseController()->GetCursor(), Id(c.bNodeGetsIt ? "Cursor.Arrow" : "Cursor.Wait"));
    // Set after the checks, so that it cannot influence them; with it, Destroy() also pops the
    // scope that EnterBusyState pushed, and the next case starts without it.
    pb_ppb->pb_ulFlags |= PBF_OWN_REGULATOR_SCOPE;
    Destroy();
  }
}

TEST_F(ProgressBar, ARegulatorWithoutItsBarOrNodeStillSwallows) {
  CCodeGuardCounter cgc;
  CProgressMouseRegulator *ppmr = new (mdGetType<CProgressMouseRegulator>()) CProgressMouseRegulator;
  EXPECT_EQ(ppmr->PreMouse(MET_MOUSE_MOVE), 1);
  // Starts as a real cursor, so the check shows that GetCursor overwrites it with the empty
  // identifier.
  IDENT idCursor = Id("Cursor.Arrow");
  ppmr->GetCursor(idCursor);
  EXPECT_EQ(idCursor, IDENT());
  memDeleteObject(ppmr);
  NewBar(PBF_NODE_TAKES_MOUSE);
  pb_ppb->pb_hgnNode = 0;
  EXPECT_EQ(pb_ppb->pb_ppmrRegulator->PreMouse(MET_MOUSE_MOVE), 1);
  EXPECT_EQ(pb_ppb->pb_ppmrRegulator->PostMouse(MET_MOUSE_MOVE), 0);
  EXPECT_LE(cgc.Count(), 2);
  EXPECT_GE(cgc.Count(), 1);
}
