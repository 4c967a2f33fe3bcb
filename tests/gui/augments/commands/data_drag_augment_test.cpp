/*
 * Checks when a mouse drag on a node becomes a data drag, and whether a node under the release
 * takes the drop. Simulated mouse input goes through the mouse controller to the source, whose
 * augment holds a list of modifier and action entries. When one matches, Message.BeginDataDrag
 * reaches OnBeginDrag, which publishes the source as the dragged data. A release over a node whose
 * augment is marked as a target then arrives there as Message.DropData.
 */
#include <gtest/gtest.h>

#include "gui/augments/augment_family.h"
#include "gui/augments/commands/data_drag_augment.h"
#include "gui/core/input/drag_drop.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/ident_text.h"

namespace {
// A source on the left publishes itself as the dragged data; a node on the
// right may take drops.
class DataDrag : public AugmentFixture {
protected:
  void SetUp(void) override {
    AugmentFixture::SetUp();
    // The source spans x 0 to 100 and the target x 100 to 200, so at y 50 the points x 50 and 60
    // lie on the source and x 150 on the target.
    dd_ptpSource = NewPanel({0, 0, 100, 100});
    dd_ptpTarget = NewPanel({100, 0, 200, 100}, nullptr, {"Message.DropData"});
    guiSubscribeEvent(dd_ptpSource, Id("Message.BeginDataDrag"), this, &OnBeginDrag, "Desc.Test");
  }
  void TearDown(void) override {
    // The drag state is not held by the fixture, and the dragged data points at a panel, so a drag
    // left by a failed test is ended before the base takes the nodes down.
    if (guiIsDragging()) guiCancelDataDrag();
    AugmentFixture::TearDown();
  }
  static ULONG OnBeginDrag(void *, CGuiObject *pgo) {
    guiSetDragData(mdGetType<CTestPanel>(), pgo);
    return TRUE;
  }
  static CDataDragAugment *Augment(CGuiNode *pgn) {
    IDataDragAugment *pdda = guiCreateAttachedAugment<IDataDragAugment>(pgn, Id("Augment.DataDrag"));
    return guiGetTypedImpl<CDataDragAugment>(pdda);
  }
  static void AutoDrag(CDataDragAugment *pdda, ULONG ulKeyStates, MouseAction ma) {
    CAutoDragEvent &ade = pdda->dda_aadeAutoDragEvents.Push();
    ade.ade_ulKeyStates = ulKeyStates;
    ade.ade_maMouseAction = ma;
  }
  static void Mouse(MouseEventType met, SLONG slX, SLONG slY) {
    // Layout is brought up to date and the cursor placed before the event, because
    // HandleMouseEvent is given only the type and no position.
    guiRunResizePass();
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
  // A left-button drag on the source; whether it started a data drag.
  static BOOL DragFromSource(void) {
    Mouse(MET_LMOUSE_DOWN, 50, 50);
    Mouse(MET_MOUSE_MOVE, 60, 50);
    const BOOL bDragging = guiIsDragging();
    // Both branches end the gesture, by cancelling the drag or by releasing the button, so that
    // the next call starts afresh.
    if (bDragging) {
      guiCancelDataDrag();
    } else {
      Mouse(MET_LMOUSE_UP, 60, 50);
    }
    return bDragging;
  }

  CTestPanel *dd_ptpSource = nullptr;
  CTestPanel *dd_ptpTarget = nullptr;
};
}  // namespace

TEST_F(DataDrag, ADragStartsOnlyWithExactlyTheEntrysModifiers) {
  CDataDragAugment *pdda = Augment(dd_ptpSource);
  ASSERT_NE(pdda, nullptr);
  ASSERT_NE(pdda->dda_pmahiActionHandler, nullptr);
  AutoDrag(pdda, 0, MA_LMB_DRAG);
  AutoDrag(pdda, WND_MOD_SHIFT, MA_LMB_DRAG);
  // Off, nothing starts whatever the entries say.
  EXPECT_FALSE(DragFromSource());
  pdda->dda_bAutoDrag = TRUE;
  // The entries ask for no modifier and for Shift. Control with Shift contains Shift but equals
  // neither entry, so it must not start a drag: the match is exact, not by subset.
  const struct {
    ULONG ulHeld;
    BOOL bStarts;
  } acase[] = {
      {0, TRUE},
      {WND_MOD_SHIFT, TRUE},
      {WND_MOD_CONTROL, FALSE},
      {WND_MOD_CONTROL | WND_MOD_SHIFT, FALSE},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.ulHeld);
    HoldModifiers(c.ulHeld);
    EXPECT_EQ(DragFromSource(), c.bStarts);
    // Released again, or the modifiers of one case would add to those of the next.
    HoldModifiers(c.ulHeld, FALSE);
  }
  // Only the Shift entry left: a plain drag no longer starts one.
  pdda->dda_aadeAutoDragEvents.RemoveAt(0);
  EXPECT_FALSE(DragFromSource());
}

TEST_F(DataDrag, ATargetTakesTheDropAndANonTargetLeavesTheEvent) {
  CDataDragAugment *pddaSource = Augment(dd_ptpSource);
  pddaSource->dda_bAutoDrag = TRUE;
  AutoDrag(pddaSource, 0, MA_LMB_DRAG);
  CDataDragAugment *pddaTarget = Augment(dd_ptpTarget);
  for (const BOOL bTarget : {FALSE, TRUE}) {
    SCOPED_TRACE(bTarget);
    // Emptied for each pass, so that the count of 0 or 1 at the end belongs to this pass alone.
    dd_ptpTarget->tp_astrHeard.clear();
    pddaTarget->dda_bTarget = bTarget;
    Mouse(MET_LMOUSE_DOWN, 50, 50);
    Mouse(MET_MOUSE_MOVE, 60, 50);
    ASSERT_TRUE(guiIsDragging());
    EXPECT_EQ(guiGetDragData().mp_pvObject, dd_ptpSource);
    Mouse(MET_MOUSE_MOVE, 150, 50);
    // The augment's own answer to a drag passing over.
    EXPECT_EQ(guiFireMouseEvent(dd_ptpTarget, Id("Event.Mouse"), MET_DATA_DRAG_OVER, nullptr) != 0, bTarget);
    Mouse(MET_LMOUSE_UP, 150, 50);
    // The release ends the drag whether or not a target took the drop.
    EXPECT_FALSE(guiIsDragging());
    EXPECT_EQ(dd_ptpTarget->Heard("Message.DropData"), bTarget ? 1 : 0);
  }
}
