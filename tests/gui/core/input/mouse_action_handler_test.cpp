/*
 * Feeds sequences of mouse events to a mouse action handler and checks the gesture returned for
 * each one. The handler remembers which buttons are down between calls, so the result depends on
 * the order of events and on Reset. An executor attached by handle is told when a gesture begins,
 * which actions occur and when it ends.
 */
#include "gui/core/input/mouse_action_handler.h"

#include <string>
#include <vector>

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/code_guard_counter.h"

// Logs what the handler tells it.
class CTestMouseActionExecutor : public CMouseActionExecutor {
public:
  MD_DECLARE_TYPE()
  std::string tmae_strLog;
  // Logs the number of the action, so the expected texts below contain enumerator values.
  void Execute(MouseAction ma) override { tmae_strLog += std::to_string(ma) + " "; }
  void OnGestureBegun(void) override { tmae_strLog += "begun "; }
  void OnGestureEnded(void) override { tmae_strLog += "ended "; }
};

MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CTestMouseActionExecutor, CMouseActionExecutor, 1)
  MD_END_CLASS()
}

namespace {
class MouseActionHandler : public GuiFixture {
protected:
  void SetUp(void) override {
    GuiFixture::SetUp();
    ma_pimah = guiCreateMouseActionHandler();
    ASSERT_NE(ma_pimah, nullptr);
  }
  void TearDown(void) override {
    // The check matters when creation failed: the ASSERT in SetUp skips the test body, but
    // TearDown still runs.
    if (ma_pimah != nullptr) guiTerminateObject(guiGetObjectImpl(ma_pimah));
    GuiFixture::TearDown();
  }
  // Returns one gesture per event, in the order of the events.
  std::vector<SLONG> Feed(std::initializer_list<MouseEventType> amet) {
    std::vector<SLONG> asl;
    for (MouseEventType met : amet) asl.push_back(IMouseActionHandler::HandleMouseEvent(ma_pimah, met));
    return asl;
  }
  CMouseActionHandler *Impl(void) { return static_cast<CMouseActionHandler *>(guiGetObjectImpl(ma_pimah)); }

  IMouseActionHandler *ma_pimah = nullptr;
};
}  // namespace

TEST_F(MouseActionHandler, EventsBecomeGestures) {
  // Each row pairs events with the gesture expected for each. A press gives nothing yet, a move
  // with a button down is a drag, and the release is a click even after a drag, as in the third
  // row. With right and left both down the move counts as a left drag. A release without a press
  // gives nothing.
  const struct {
    std::vector<MouseEventType> amet;
    std::vector<SLONG> aslGestures;
  } aCases[] = {
      {{MET_LMOUSE_DOWN, MET_LMOUSE_UP}, {MA_NONE, MA_LMB_CLICK}},
      {{MET_LMOUSE_DOWN, MET_MOUSE_MOVE, MET_MOUSE_MOVE}, {MA_NONE, MA_LMB_DRAG, MA_LMB_DRAG}},
      {{MET_LMOUSE_DOWN2X, MET_MOUSE_MOVE, MET_LMOUSE_UP}, {MA_NONE, MA_LMB_DRAG2X, MA_LMB_CLICK2X}},
      {{MET_RMOUSE_DOWN, MET_LMOUSE_DOWN, MET_MOUSE_MOVE}, {MA_NONE, MA_NONE, MA_LMB_DRAG}},
      {{MET_LMOUSE_UP}, {MA_NONE}},
      {{MET_RMOUSE_DOWN2X, MET_RMOUSE_UP}, {MA_NONE, MA_RMB_CLICK2X}},
      {{MET_MMOUSE_DOWN, MET_MOUSE_MOVE, MET_MMOUSE_UP, MET_MOUSE_MOVE}, {MA_NONE, MA_MMB_DRAG, MA_MMB_CLICK, MA_NONE}},
      {{MET_MOUSEWHEELUP, MET_MOUSE_MOVE}, {MA_NONE, MA_NONE}},
  };
  for (const auto &c : aCases) {
    // Rows may end with a button still down, as the second does, and without the reset it would
    // carry over into the next row.
    IMouseActionHandler::Reset(ma_pimah);
    std::vector<SLONG> asl;
    for (MouseEventType met : c.amet) asl.push_back(IMouseActionHandler::HandleMouseEvent(ma_pimah, met));
    EXPECT_EQ(asl, c.aslGestures) << c.amet.size() << " events, first " << c.amet[0];
  }
  IMouseActionHandler::HandleMouseEvent(ma_pimah, MET_LMOUSE_DOWN);
  // The held buttons are kept as a mask with one bit per press event, at the position of the
  // event's number.
  EXPECT_EQ(Impl()->mah_ulMouseCapture, 1u << MET_LMOUSE_DOWN);
}

TEST_F(MouseActionHandler, TheExecutorHearsBeginGesturesAndEnd) {
  CTestMouseActionExecutor *ptmae = new (mdGetType<CTestMouseActionExecutor>()) CTestMouseActionExecutor;
  // The handler stores a handle instead of a pointer, which lets it notice later that the executor
  // was deleted.
  Impl()->mah_maeExecutor = hdlPointerToHandle(ptmae);
  Feed({MET_LMOUSE_DOWN, MET_RMOUSE_DOWN, MET_MOUSE_MOVE, MET_LMOUSE_UP, MET_RMOUSE_UP});
  // The left press logs \"begun\" and the right press adds nothing. The move logs 7, the left
  // release 1 and the right release 3. \"ended\" comes when the last button is up, not at the
  // first release.
  EXPECT_EQ(ptmae->tmae_strLog, "begun 7 1 3 ended ");
  ptmae->tmae_strLog.clear();
  Feed({MET_MMOUSE_DOWN});
  IMouseActionHandler::Reset(ma_pimah);
  IMouseActionHandler::Reset(ma_pimah);  // nothing held: nothing to end
  EXPECT_EQ(ptmae->tmae_strLog, "begun ended ");
  // A dead executor is skipped.
  memDeleteObject(ptmae);
  // The gestures are still worked out and returned without an executor. The extra parentheses keep
  // the commas of the list from splitting the macro's arguments.
  EXPECT_EQ(Feed({MET_LMOUSE_DOWN, MET_LMOUSE_UP}), (std::vector<SLONG>{MA_NONE, MA_LMB_CLICK}));
}

TEST_F(MouseActionHandler, AHandleOfAnotherObjectIsReported) {
  CCodeGuardCounter cgc;
  EXPECT_EQ(IMouseActionHandler::HandleMouseEvent(nullptr, MET_LMOUSE_DOWN), MA_NONE);
  IMouseActionHandler::Reset(nullptr);
  EXPECT_EQ(cgc.Count(), 2);
}
