/*
 * Exercises the choice of the node that gets a key press from an accelerator augment. Test nodes
 * are registered under a host with a key, modifiers and a group; Press then records the held
 * modifiers, feeds a key event to the augment and lets them go again. What counts afterwards is
 * whether the press was taken and how often each node heard Message.Accelerate. Most presses go
 * straight to HandleKeyEvent, while the last test goes through the keyboard controller and the
 * root's own augment.
 */
#include <gtest/gtest.h>

#include "gui/augments/commands/accelerator_augment.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/core/input/keyboard_controller.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/gui_startup.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/ident_text.h"

namespace {
constexpr INDEX KEY_S = 50;

class Accelerator : public AugmentFixture {
protected:
  // Listing the message as taken makes the node answer TRUE, which ends the search for a node. A
  // test that clears tp_astrTaken later gets a node that still hears the message but lets it pass
  // on.
  CTestPanel *Taker(const Box2l &box, CGuiNode *pgnParent = nullptr) {
    CTestPanel *ptp = NewPanel(box, pgnParent, {"Message.Accelerate"});
    ptp->tp_astrTaken.push_back("Message.Accelerate");
    return ptp;
  }
  // Presses the key with the modifiers held; TRUE when a node took it.
  static BOOL Press(IAcceleratorAugment *paa, INDEX iKey, ULONG ulHeld, BOOL bRepeat = FALSE) {
    // HandleKeyEvent has no argument for modifiers, so they have to be recorded before the event.
    // They are let go right after it, otherwise they would still count as held in the next press.
    HoldModifiers(ulHeld);
    const BOOL bTaken = IAcceleratorAugment::HandleKeyEvent(paa, KET_KEY_PRESS, iKey, bRepeat);
    HoldModifiers(ulHeld, FALSE);
    return bTaken;
  }
};
}  // namespace

TEST_F(Accelerator, ExactThenLoosePass) {
  CTestPanel *ptpHost = NewPanel({0, 0, 200, 200});
  IAcceleratorAugment *paa = guiAddAcceleratorAugment(ptpHost);
  ASSERT_NE(paa, nullptr);
  CTestPanel *ptpA = Taker({0, 0, 10, 10}, ptpHost);
  CTestPanel *ptpS = Taker({0, 20, 10, 30}, ptpHost);
  IAcceleratorAugment::AddAccelerator(paa, ptpA, KEY_A, 0, Id("AcceleratorGroup.Test"));
  IAcceleratorAugment::AddAccelerator(paa, ptpS, KEY_S, CTRL, Id("AcceleratorGroup.Test"));
  // A is registered without modifiers and S with Ctrl. The loose pass forgives extra modifiers but
  // not missing ones: Ctrl+Shift+S finds S, while S alone finds nothing. Space or a mouse button
  // rules out a match even for A, which asks for no modifiers. A null expectation means that no
  // node takes the press.
  const struct {
    const char *strName;
    INDEX iKey;
    ULONG ulHeld;
    CTestPanel *ptpExpected;
  } acase[] = {
      {"A alone, exact", KEY_A, 0, ptpA},
      {"Alt+A, loose", KEY_A, ALT, ptpA},
      {"Ctrl+A, loose", KEY_A, CTRL, ptpA},
      {"Space+A, forbidden", KEY_A, WND_MOD_SPACE, nullptr},
      {"A with the left button held", KEY_A, WND_MOD_LBUTTON, nullptr},
      {"Ctrl+S, exact", KEY_S, CTRL, ptpS},
      {"Ctrl+Shift+S, loose", KEY_S, CTRL | SHIFT, ptpS},
      {"S alone", KEY_S, 0, nullptr},
  };
  // Both nodes are checked in each case, so a press that reached the wrong node as well as the
  // right one would show. With a null expectation both must stay at 0.
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    ptpA->tp_astrHeard.clear();
    ptpS->tp_astrHeard.clear();
    EXPECT_EQ(Press(paa, c.iKey, c.ulHeld), c.ptpExpected != nullptr);
    for (CTestPanel *ptp : {ptpA, ptpS}) EXPECT_EQ(ptp->Heard("Message.Accelerate"), ptp == c.ptpExpected ? 1 : 0);
  }
  // An exact match beats an earlier loose one.
  CTestPanel *ptpExact = Taker({0, 40, 10, 50}, ptpHost);
  // This node is added last, and ptpS with Ctrl would match Ctrl+Shift+S loosely. It can win only
  // if the exact pass goes through the whole list before the loose one starts.
  IAcceleratorAugment::AddAccelerator(paa, ptpExact, KEY_S, CTRL | SHIFT, Id("AcceleratorGroup.Test"));
  ptpS->tp_astrHeard.clear();
  EXPECT_TRUE(Press(paa, KEY_S, CTRL | SHIFT));
  EXPECT_EQ(ptpExact->Heard("Message.Accelerate"), 1);
  EXPECT_EQ(ptpS->Heard("Message.Accelerate"), 0);
}

TEST_F(Accelerator, RepeatsAndReleasesNeverFire) {
  CTestPanel *ptpHost = NewPanel({0, 0, 200, 200});
  IAcceleratorAugment *paa = guiAddAcceleratorAugment(ptpHost);
  CTestPanel *ptpA = Taker({0, 0, 10, 10}, ptpHost);
  IAcceleratorAugment::AddAccelerator(paa, ptpA, KEY_A, 0, Id("AcceleratorGroup.Test"));
  EXPECT_TRUE(Press(paa, KEY_A, 0));
  EXPECT_FALSE(Press(paa, KEY_A, 0, TRUE));
  EXPECT_FALSE(Press(paa, KEY_A, 0, TRUE));
  // Press sends key presses only, so the release is passed to the augment directly.
  EXPECT_FALSE(IAcceleratorAugment::HandleKeyEvent(paa, KET_KEY_RELEASE, KEY_A, FALSE));
  // One of the four events was a fresh press, and only that one may be heard.
  EXPECT_EQ(ptpA->Heard("Message.Accelerate"), 1);
}

TEST_F(Accelerator, ALockedOrHiddenFirstNodePassesTheKeyOn) {
  CTestPanel *ptpHost = NewPanel({0, 0, 200, 200});
  IAcceleratorAugment *paa = guiAddAcceleratorAugment(ptpHost);
  CTestPanel *ptpFirst = Taker({0, 0, 10, 10}, ptpHost);
  CTestPanel *ptpSecond = Taker({0, 20, 10, 30}, ptpHost);
  // Both nodes get the same key and modifiers, so the order in which they are added decides who is
  // asked first.
  for (CTestPanel *ptp : {ptpFirst, ptpSecond}) {
    IAcceleratorAugment::AddAccelerator(paa, ptp, KEY_A, 0, Id("AcceleratorGroup.Test"));
  }
  EXPECT_TRUE(Press(paa, KEY_A, 0));
  EXPECT_EQ(ptpFirst->Heard("Message.Accelerate"), 1);
  // The lock is undone again before the node is hidden, so that each of the two states has to turn
  // the key away by itself. The counts run on through the test: the second node hears 1 after the
  // lock and 2 after the hiding.
  guiLockNodeInGroup(ptpFirst, Id("LockGroup.DisableState"));
  EXPECT_TRUE(Press(paa, KEY_A, 0));
  EXPECT_EQ(ptpSecond->Heard("Message.Accelerate"), 1);
  guiUnlockNodeInGroup(ptpFirst, Id("LockGroup.DisableState"));
  guiHideNode(ptpFirst);
  EXPECT_TRUE(Press(paa, KEY_A, 0));
  EXPECT_EQ(ptpSecond->Heard("Message.Accelerate"), 2);
  // A node that does not take the message lets the search go on.
  guiShowNode(ptpFirst);
  // The first node still watches the message, so its count rises from 1 to 2, but it no longer
  // answers TRUE and the second node is asked in the same press.
  ptpFirst->tp_astrTaken.clear();
  EXPECT_TRUE(Press(paa, KEY_A, 0));
  EXPECT_EQ(ptpFirst->Heard("Message.Accelerate"), 2);
  EXPECT_EQ(ptpSecond->Heard("Message.Accelerate"), 3);
}

TEST_F(Accelerator, InfiltratedAcceleratorsFireFromTheParentWithAlt) {
  CTestPanel *ptpOuter = NewPanel({0, 0, 300, 300});
  CTestPanel *ptpInner = NewPanel({0, 0, 200, 200}, ptpOuter);
  IAcceleratorAugment *paaOuter = guiAddAcceleratorAugment(ptpOuter);
  IAcceleratorAugment *paaInner = guiAddAcceleratorAugment(ptpInner);
  EXPECT_EQ(guiFindAcceleratorAugmentUp(paaInner), paaOuter);
  // Infiltration is switched on before the accelerators are added, and each one added to the inner
  // augment from here on also appears in the outer one.
  IAcceleratorAugment::SetInfiltrateInParent(paaInner, TRUE);
  CTestPanel *ptpA = Taker({0, 0, 10, 10}, ptpInner);
  IAcceleratorAugment::AddAccelerator(paaInner, ptpA, KEY_A, 0, Id("AcceleratorGroup.Test"));
  IAcceleratorAugment::AddAccelerator(paaInner, ptpA, KEY_S, 0, Id("AcceleratorGroup.Other"));
  const CAcceleratorAugment *paaOuterImpl = guiAugmentOf<CAcceleratorAugment>(paaOuter);
  ASSERT_EQ(paaOuterImpl->aa_anaAccelerators.Count(), 2);
  // The copy does not keep the group it was added under but stands in the infiltration group, and
  // Alt is put on top of its modifiers: 0 below becomes ALT above.
  EXPECT_EQ(paaOuterImpl->aa_anaAccelerators[0].na_idGroup, Id("AccelerationGroup.AcceleratorInfiltration"));
  EXPECT_EQ(paaOuterImpl->aa_anaAccelerators[0].na_ulKeyStates, ALT);
  EXPECT_TRUE(Press(paaOuter, KEY_A, ALT));
  EXPECT_EQ(ptpA->Heard("Message.Accelerate"), 1);
  // Removing one group keeps the node's other groups here, and takes every
  // copy passed up.
  IAcceleratorAugment::RemoveAccelerators(paaInner, ptpA, Id("AcceleratorGroup.Test"));
  const CAcceleratorAugment *paaInnerImpl = guiAugmentOf<CAcceleratorAugment>(paaInner);
  ASSERT_EQ(paaInnerImpl->aa_anaAccelerators.Count(), 1);
  EXPECT_EQ(paaInnerImpl->aa_anaAccelerators[0].na_idGroup, Id("AcceleratorGroup.Other"));
  EXPECT_EQ(paaOuterImpl->aa_anaAccelerators.Count(), 0);
}

// Keys reach the accelerators through the command routers: the root's
// record hands them to the root's accelerator augment.
TEST_F(Accelerator, AKeyPressReachesTheRootsAcceleratorsThroughTheRouters) {
  // No test code adds this augment: the root has one once the GUI is started.
  IAcceleratorAugment *paaRoot = guiGetAcceleratorAugment(af_pgnRoot);
  ASSERT_NE(paaRoot, nullptr);
  CTestPanel *ptpA = Taker({0, 0, 10, 10});
  IAcceleratorAugment::AddAccelerator(paaRoot, ptpA, KEY_A, 0, Id("AcceleratorGroup.Test"));
  guiGetKeyboardController()->HandleKeyboardEvent(KET_KEY_PRESS, KEY_A, 0);
  EXPECT_EQ(ptpA->Heard("Message.Accelerate"), 1);
  // Its node's termination takes its accelerators.
  guiTerminateNode(ptpA);
  // The node is freed here, so nothing can be read from ptpA any more. The second press only has
  // to run through without reaching it.
  guiRunDeferredDestruction();
  guiGetKeyboardController()->HandleKeyboardEvent(KET_KEY_PRESS, KEY_A, 0);
}
