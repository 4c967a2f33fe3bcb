/*
 * Tests locking GUI nodes in named groups. A node counts as locked while it holds a lock of its
 * own in some group or sits below a locked panel, and it is free when the last of these holds
 * goes. The tests lock and unlock recording panels, then compare the messages each panel heard
 * with what the query functions answer. The last test follows the lock into input, where the mouse
 * and keyboard controllers turn a locked node away.
 */
#include <gtest/gtest.h>

#include "gui/augments/state/locker_augment.h"
#include "gui/core/input/keyboard_controller.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
const char *const DISABLE = "LockGroup.DisableState";
const char *const INACCESSIBLE_GROUP = "LockGroup.InaccessibleCommand";

class Locker : public AugmentFixture {
protected:
  // Heard matches the whole message name, with or without its argument: "Message.NodeLocked" is
  // not counted for a "Message.NodeLockedInGroup(...)" text, although that begins the same way.
  CTestPanel *Watching(const Box2l &box, CGuiNode *pgnParent = nullptr) {
    return NewPanel(
        box, pgnParent,
        {"Message.NodeLocked", "Message.NodeUnlocked", "Message.NodeLockedInGroup", "Message.NodeUnlockedInGroup",
         "Message.NodeLockedByParentInGroup", "Message.NodeUnlockedByParentInGroup"});
  }
};
}  // namespace

TEST_F(Locker, APanelLockLocksItsControlsAndOnesAddedLater) {
  CTestPanel *ptpPanel = Watching({0, 0, 200, 200});
  CTestPanel *ptpFirst = Watching({0, 0, 50, 20}, ptpPanel);
  CTestPanel *ptpGrandChild = Watching({0, 0, 10, 10}, ptpFirst);
  guiLockNodeInGroup(ptpPanel, Id(DISABLE));
  // Joins a parent that is locked already, so it has to pick up the lock on being added, with the
  // same single message as the two controls that were there before.
  CTestPanel *ptpLater = Watching({0, 30, 50, 50}, ptpPanel);
  EXPECT_TRUE(guiIsNodeLockedInGroup(ptpPanel, Id(DISABLE)));
  for (CTestPanel *ptp : {ptpFirst, ptpGrandChild, ptpLater}) {
    // An inherited lock is not a group lock of the child: the group query answers for the node's
    // own locks, while guiIsNodeLocked counts the parent's too.
    EXPECT_FALSE(guiIsNodeLockedInGroup(ptp, Id(DISABLE)));
    EXPECT_TRUE(guiIsNodeLocked(ptp));
    EXPECT_EQ(ptp->Heard("Message.NodeLockedByParentInGroup(LockGroup.DisableState)"), 1);
  }
  // Taken from the panel, a control is free again.
  guiSetNodeParent(ptpLater, af_pgnRoot);
  EXPECT_FALSE(guiIsNodeLocked(ptpLater));
  EXPECT_EQ(ptpLater->Heard("Message.NodeUnlocked"), 1);
  guiUnlockNodeInGroup(ptpPanel, Id(DISABLE));
  for (CTestPanel *ptp : {ptpPanel, ptpFirst, ptpGrandChild}) EXPECT_FALSE(guiIsNodeLocked(ptp));
}

TEST_F(Locker, AControlLockedOnItsOwnStaysLockedWhenThePanelUnlocks) {
  CTestPanel *ptpPanel = Watching({0, 0, 200, 200});
  CTestPanel *ptpControl = Watching({0, 0, 50, 20}, ptpPanel);
  guiLockNodeInGroup(ptpControl, Id(DISABLE));
  // The control is now held twice in one group, by itself and through the panel. The panel's
  // unlock may take away only the inherited hold.
  guiLockNodeInGroup(ptpPanel, Id(DISABLE));
  guiUnlockNodeInGroup(ptpPanel, Id(DISABLE));
  EXPECT_TRUE(guiIsNodeLocked(ptpControl));
  EXPECT_TRUE(guiIsNodeLockedInGroup(ptpControl, Id(DISABLE)));
  guiUnlockNodeInGroup(ptpControl, Id(DISABLE));
  EXPECT_FALSE(guiIsNodeLocked(ptpControl));
  // One message each way, although two holds came and went: the node message marks the change
  // between free and locked, not each hold.
  EXPECT_EQ(ptpControl->Heard("Message.NodeLocked"), 1);
  EXPECT_EQ(ptpControl->Heard("Message.NodeUnlocked"), 1);
}

TEST_F(Locker, WithTwoGroupsTheNodeIsUnlockedOnlyAtTheLastRelease) {
  CTestPanel *ptp = Watching({0, 0, 50, 20});
  guiLockNodeInGroup(ptp, Id(DISABLE));
  guiLockNodeInGroup(ptp, Id(INACCESSIBLE_GROUP));
  EXPECT_EQ(ptp->Heard("Message.NodeLocked"), 1);
  guiUnlockNodeInGroup(ptp, Id(DISABLE));
  EXPECT_TRUE(guiIsNodeLocked(ptp));
  EXPECT_EQ(ptp->Heard("Message.NodeUnlocked"), 0);
  guiUnlockNodeInGroup(ptp, Id(INACCESSIBLE_GROUP));
  EXPECT_FALSE(guiIsNodeLocked(ptp));
  EXPECT_EQ(ptp->Heard("Message.NodeUnlocked"), 1);
  // The order is part of the contract: the group message comes before the node message, both at
  // the first lock and at the last release.
  EXPECT_EQ(
      ptp->tp_astrHeard,
      (std::vector<std::string>{"Message.NodeLockedInGroup(LockGroup.DisableState)", "Message.NodeLocked",
                                "Message.NodeLockedInGroup(LockGroup.InaccessibleCommand)",
                                "Message.NodeUnlockedInGroup(LockGroup.DisableState)",
                                "Message.NodeUnlockedInGroup(LockGroup.InaccessibleCommand)", "Message.NodeUnlocked"}));
}

TEST_F(Locker, LockingTwiceReportsAndOneUnlockFrees) {
  CTestPanel *ptp = Watching({0, 0, 50, 20});
  guiLockNodeInGroup(ptp, Id(DISABLE));
  {
    CCodeGuardCounter cgc;
    guiLockNodeInGroup(ptp, Id(DISABLE));
    // The bound accepts no report as well as one, so the proof that nothing changed is the message
    // count below.
    EXPECT_LE(cgc.Count(), 1);
  }
  EXPECT_EQ(ptp->Heard("Message.NodeLockedInGroup"), 1);
  // Locks in one group do not add up: after two locks this single unlock frees the node.
  guiUnlockNodeInGroup(ptp, Id(DISABLE));
  EXPECT_FALSE(guiIsNodeLocked(ptp));
  // Unlocking what is not locked, or a group never seen, changes nothing.
  CCodeGuardCounter cgc;
  guiUnlockNodeInGroup(ptp, Id(DISABLE));
  guiUnlockNodeInGroup(ptp, Id(INACCESSIBLE_GROUP));
  EXPECT_LE(cgc.Count(), 2);
  EXPECT_EQ(ptp->Heard("Message.NodeUnlocked"), 1);
  // A node without locker is not locked and has nothing to unlock.
  CTestPanel *ptpFree = Watching({0, 0, 5, 5});
  guiUnlockNodeInGroup(ptpFree, Id(DISABLE));
  // The unlock must not create a locker on the node as a side effect.
  EXPECT_EQ(guiGetLockerAugment(ptpFree), nullptr);
  EXPECT_FALSE(guiIsNodeLocked(ptpFree));
}

TEST_F(Locker, ALockedNodeGetsNoPressAndNoKey) {
  CTestPanel *ptp = NewPanel({0, 0, 100, 100});
  guiRunResizePass();
  Box2l boxRoot;
  guiGetNodeAbsoluteBox(boxRoot, af_pgnRoot);
  // Ten units in from the root's corner lies inside the 100 x 100 panel, and the first press
  // proves it by counting 1. Locked, the count stays at 1; unlocked, it goes to 2.
  wndSetCursorPos({boxRoot.x0 + 10, boxRoot.y0 + 10});
  IMouseController *pimc = guiGetMouseController();
  pimc->HandleMouseEvent(MET_LMOUSE_DOWN);
  EXPECT_EQ(ptp->tp_ctMouse, 1);
  guiLockNodeInGroup(ptp, Id(DISABLE));
  pimc->HandleMouseEvent(MET_LMOUSE_DOWN);
  EXPECT_EQ(ptp->tp_ctMouse, 1);
  EXPECT_FALSE(pimc->IsNodeAllowed(ptp, MET_LMOUSE_DOWN));
  EXPECT_FALSE(guiGetKeyboardController()->IsNodeAllowed(ptp));
  guiUnlockNodeInGroup(ptp, Id(DISABLE));
  EXPECT_TRUE(guiGetKeyboardController()->IsNodeAllowed(ptp));
  pimc->HandleMouseEvent(MET_LMOUSE_DOWN);
  EXPECT_EQ(ptp->tp_ctMouse, 2);
}
