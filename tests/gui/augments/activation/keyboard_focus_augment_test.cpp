#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/activation/keyboard_focus_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/nodes/node_functions.h"
#include "os/os_events.h"
#include "gui/core/gui_loop.h"
#include "tests/gui/augments/activation/activation_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
constexpr SLONG SCAN_A = 0x1E;

class KeyboardFocus : public ActivationFixture {
protected:
  // A focusable control: the focus group and a keyboard focus augment.
  CTestControl *Focusable(const char *strName, const Box2l &box, CGuiNode *pgnParent = nullptr) {
    CTestControl *ptc = Control(strName, box, pgnParent);
    Groups(ptc, {FOCUS_GROUP});
    EXPECT_NE(guiAddKeyboardFocusAugment(ptc), nullptr);
    return ptc;
  }
};
}  // namespace

TEST_F(KeyboardFocus, AFocusedNodeHasOneRegulatorAt1000AndGetsTheKeys) {
  CTestControl *ptcA = Focusable("A", {0, 0, 50, 50});
  CTestControl *ptcB = Focusable("B", {60, 0, 90, 50});
  guiSetFocusedControl(ptcA);
  EXPECT_EQ(guiGetFocusedControl(), ptcA);
  INDEX iPriority = 0;
  EXPECT_EQ(FocusRegulators(&iPriority), 1);
  EXPECT_EQ(iPriority, KEYBOARD_FOCUS_PRIORITY);
  Key(KEY_A);
  EXPECT_EQ(ptcA->tc_ctKeyboard, 2);  // press and release
  // A second activation without deactivation adds none.
  CCodeGuardCounter cgc;
  guiPushArguments();
  guiSendMessage(ptcA, Id("Event.Activate"));
  guiPopArguments();
  EXPECT_LE(cgc.Count(), 1);
  EXPECT_EQ(FocusRegulators(), 1);
  // Moving the focus replaces the regulator.
  guiSetFocusedControl(ptcB);
  EXPECT_EQ(FocusRegulators(), 1);
  Key(KEY_A);
  EXPECT_EQ(ptcA->tc_ctKeyboard, 2);
  EXPECT_EQ(ptcB->tc_ctKeyboard, 2);
  guiSetFocusedControl(nullptr);
  EXPECT_EQ(FocusRegulators(), 0);
  EXPECT_EQ(guiGetFocusedControl(), nullptr);
}

TEST_F(KeyboardFocus, ALockedNodeGetsNoKeys) {
  CTestControl *ptc = Focusable("A", {0, 0, 50, 50});
  guiSetFocusedControl(ptc);
  guiLockNodeInGroup(ptc, Id("LockGroup.DisableState"));
  // Locking took the focus and with it the regulator.
  EXPECT_EQ(FocusRegulators(), 0);
  Key(KEY_A);
  EXPECT_EQ(ptc->tc_ctKeyboard, 0);
  // A regulator aimed at a locked node does not consume the key.
  CFocusKeyboardRegulator *pfkr = new (mdGetType<CFocusKeyboardRegulator>()) CFocusKeyboardRegulator;
  pfkr->fkr_hgnTarget = hdlPointerToHandle(ptc);
  EXPECT_EQ(pfkr->Key(KET_KEY_PRESS, KEY_A, 0), 0);
  guiUnlockNodeInGroup(ptc, Id("LockGroup.DisableState"));
  EXPECT_NE(pfkr->Key(KET_KEY_PRESS, KEY_A, 0), 0);
  EXPECT_EQ(ptc->tc_ctKeyboard, 1);
  memDeleteObject(pfkr);
}

// Keys queued before the run reach the focused node from the run's pump:
// the scope the run pushes carries the global regulator.
TEST_F(KeyboardFocus, AFocusedNodeGetsKeysInsideAModalRun) {
  WindowedRoot();
  CTestPanel *ptpHost = Node("Host", {0, 0, 400, 300});
  CTestControl *ptc = Focusable("A", {10, 10, 50, 50}, ptpHost);
  guiSetFocusedControl(ptc);
  PushKey(SCAN_A, TRUE);
  PushKey(SCAN_A, FALSE);
  RunModalUntil(ptpHost, [ptc](INDEX) { return ptc->tc_ctKeyboard >= 2; });
  EXPECT_EQ(ptc->tc_ctKeyboard, 2);
  EXPECT_EQ(FocusRegulators(), 1);
}

TEST_F(KeyboardFocus, DetachingOrFreeingTheAugmentWhileFocusedLeavesNoRegulator) {
  CTestControl *ptcA = Focusable("A", {0, 0, 50, 50});
  CTestControl *ptcB = Focusable("B", {60, 0, 90, 50});
  guiSetFocusedControl(ptcA);
  ASSERT_EQ(FocusRegulators(), 1);
  CGuiObjectAugment *pgoa = guiGetObjectAugmentImpl(guiGetKeyboardFocusAugment(ptcA));
  guiDetachAugment(ptcA, pgoa);
  EXPECT_EQ(FocusRegulators(), 0);
  guiTerminateObject(pgoa);
  // Terminated while attached: its regulator goes with it.
  guiSetFocusedControl(ptcB);
  ASSERT_EQ(FocusRegulators(), 1);
  guiTerminateObject(guiGetObjectAugmentImpl(guiGetKeyboardFocusAugment(ptcB)));
  guiRunDeferredDestruction();
  EXPECT_EQ(FocusRegulators(), 0);
  Key(KEY_A);
  EXPECT_EQ(ptcA->tc_ctKeyboard + ptcB->tc_ctKeyboard, 0);
}
