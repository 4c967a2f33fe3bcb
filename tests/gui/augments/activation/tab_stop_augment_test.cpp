/*
 * Checks which nodes Tab and Shift+Tab reach, in what order, and where the focus goes on Escape.
 * The tests build panels, focus one through an activation request, send keys straight to the
 * keyboard controller and read back the active node of the focus group. StopsFrom reads the
 * collected stop list itself, so membership and order can be checked without a key press.
 */
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/augments/activation/activation_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class TabStop : public ActivationFixture {
protected:
  // A focusable stop under the parent.
  CTestPanel *Stop(const char *strName, const Box2l &box, CGuiNode *pgnParent = nullptr) {
    CTestPanel *ptp = Node(strName, box, pgnParent);
    Groups(ptp, {FOCUS_GROUP});
    EXPECT_NE(guiAddTabStopAugment(ptp), nullptr);
    return ptp;
  }
  static CGuiNode *Focused(void) { return guiGetActiveNodeInGroup(Id(FOCUS_GROUP)); }
  static void Focus(CGuiNode *pgn) { guiRequestActivation(pgn, Id(FOCUS_GROUP)); }
  // Key passes no modifiers with the event, so Shift has to be held in the noted keyboard state
  // around it. It is let go afterwards, or the next plain Tab would also run backwards.
  static void ShiftTab(void) {
    HoldModifiers(WND_MOD_SHIFT);
    Key(KEY_TAB);
    HoldModifiers(WND_MOD_SHIFT, FALSE);
  }
  std::vector<CGuiNode *> StopsFrom(CGuiNode *pgn) {
    CStaticStackArray<CGuiNode *> apgn;
    guiCollectTabStops(pgn, apgn);
    return std::vector<CGuiNode *>(&apgn[0], &apgn[0] + apgn.Count());
  }
};
}  // namespace

TEST_F(TabStop, TabAndShiftTabMoveAndWrap) {
  CTestPanel *ptpB = Stop("B", {0, 0, 50, 50});
  CTestPanel *ptpC = Stop("C", {60, 0, 110, 50});
  CTestPanel *ptpD = Stop("D", {120, 0, 170, 50});
  // Starting in the middle lets both ends wrap: Tab goes C, D, B, then Shift+Tab goes back from B
  // to D, C and B.
  Focus(ptpC);
  Key(KEY_TAB);
  EXPECT_EQ(Focused(), ptpD);
  Key(KEY_TAB);
  EXPECT_EQ(Focused(), ptpB);
  ShiftTab();
  EXPECT_EQ(Focused(), ptpD);
  ShiftTab();
  EXPECT_EQ(Focused(), ptpC);
  ShiftTab();
  EXPECT_EQ(Focused(), ptpB);
}

TEST_F(TabStop, NestedStopsFollowTheScopesDirectOnes) {
  CTestPanel *ptpB = Stop("B", {0, 0, 50, 50});
  CTestPanel *ptpX = Node("X", {60, 0, 200, 100});
  CTestPanel *ptpC = Stop("C", {10, 10, 50, 50}, ptpX);
  CTestPanel *ptpD = Stop("D", {300, 0, 350, 50});
  // X is a plain panel, not a stop, so C still belongs to the outer list, but behind D although C
  // was made first. Tab from D therefore goes to C instead of wrapping to B.
  EXPECT_EQ(StopsFrom(ptpD), (std::vector<CGuiNode *>{ptpB, ptpD, ptpC}));
  Focus(ptpD);
  Key(KEY_TAB);
  EXPECT_EQ(Focused(), ptpC);
  // A container with an activation augment of another default group is the
  // scope of the stops inside it.
  Groups(ptpX, {PANEL_GROUP});
  CTestPanel *ptpE = Stop("E", {60, 10, 100, 50}, ptpX);
  EXPECT_EQ(StopsFrom(ptpC), (std::vector<CGuiNode *>{ptpC, ptpE}));
}

TEST_F(TabStop, AHiddenOrLockedContainerHidesItsStops) {
  CTestPanel *ptpB = Stop("B", {0, 0, 50, 50});
  CTestPanel *ptpX = Node("X", {60, 0, 200, 100});
  CTestPanel *ptpC = Stop("C", {10, 10, 50, 50}, ptpX);
  CTestPanel *ptpD = Stop("D", {300, 0, 350, 50});
  guiHideNode(ptpX);
  EXPECT_EQ(StopsFrom(ptpD), (std::vector<CGuiNode *>{ptpB, ptpD}));
  guiShowNode(ptpX);
  // X is shown again first, so the lock alone has to account for C missing from the list.
  guiLockNodeInGroup(ptpX, Id("LockGroup.DisableState"));
  EXPECT_EQ(StopsFrom(ptpD), (std::vector<CGuiNode *>{ptpB, ptpD}));
  Focus(ptpD);
  Key(KEY_TAB);
  EXPECT_EQ(Focused(), ptpB);
  // A locked stop cannot move on: it is not among the stops.
  guiUnlockNodeInGroup(ptpX, Id("LockGroup.DisableState"));
  EXPECT_EQ(StopsFrom(ptpD).size(), 3u);
  (void)ptpC;
}

TEST_F(TabStop, EscapeAnsweredByTheNodeKeepsItActive) {
  CTestPanel *ptpB = Stop("B", {0, 0, 50, 50});
  CTestPanel *ptpC = Stop("C", {60, 0, 110, 50});
  // Focusing B before C puts B into the history, which is what the second Escape falls back on.
  Focus(ptpB);
  Focus(ptpC);
  ptpC->tp_astrTaken.push_back("Message.InputCanceled");
  Key(KEY_ESCAPE);
  EXPECT_EQ(Focused(), ptpC);
  // Unanswered, Escape gives the focus up; the newest usable node of the
  // history gets it back after the dispatch, C's own entries forgotten.
  ptpC->tp_astrTaken.clear();
  Key(KEY_ESCAPE);
  EXPECT_EQ(Focused(), nullptr);
  RunAfterDispatch();
  EXPECT_EQ(Focused(), ptpB);
}

TEST_F(TabStop, EscapeAnsweredByAnAutoActivatingNodeLeavesTheActivationToIt) {
  CTestPanel *ptpB = Stop("B", {0, 0, 50, 50});
  CTestPanel *ptpOther = Node("Other", {200, 0, 250, 50});
  ptpOther->tp_astrTaken.push_back("Message.AutoActivate");
  Focus(ptpB);
  Key(KEY_ESCAPE);
  EXPECT_EQ(Focused(), ptpB);
}

TEST_F(TabStop, TabIsNotHandledOnceTheAugmentIsDetachedAndFreed) {
  CTestPanel *ptpB = Stop("B", {0, 0, 50, 50});
  CTestPanel *ptpC = Stop("C", {60, 0, 110, 50});
  Focus(ptpB);
  // The getter gives the handle object, while detaching and terminating take the implementation
  // behind it. Running the deferred destruction before the key press means that Tab arrives when
  // the augment is really gone, not merely marked.
  CGuiObjectAugment *pgoa = guiGetObjectAugmentImpl(guiGetTabStopAugment(ptpB));
  guiDetachAugment(ptpB, pgoa);
  guiTerminateObject(pgoa);
  guiRunDeferredDestruction();
  Key(KEY_TAB);
  EXPECT_EQ(Focused(), ptpB);
  (void)ptpC;
}
