/*
 * Tests the augment that keeps the selection groups of a node and tells the node of each change. A
 * node is selected while it is in at least one group, and each real change sends one message
 * naming the group. With auto select enabled, the hover messages sent to the node drive the
 * default group. The fixture gives each test a fresh panel that records both selection messages.
 */
#include <gtest/gtest.h>

#include "gui/augments/augment_family.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/core/input/gui_events.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class SelectionAugment : public AugmentFixture {
protected:
  // A node watching the two selection messages, with a selection augment.
  void SetUp(void) override {
    AugmentFixture::SetUp();
    sa_ptp = NewPanel({0, 0, 20, 20}, nullptr, {"Message.NodeSelected", "Message.NodeDeselected"});
    sa_psa = guiAddSelectionAugment(sa_ptp);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use sa_psa
    // without checking it.
    ASSERT_NE(sa_psa, nullptr);
    Idle();  // nothing queued for repaint
  }
  // The flag stays set until the queue is worked off, so run Idle() before a check that is meant
  // to show a new change.
  BOOL Queued(void) const { return (sa_ptp->gn_pgnp->gnp_ulFlags & GNF_QUEUED_INV) != 0; }
  CTestPanel *sa_ptp = nullptr;
  ISelectionAugment *sa_psa = nullptr;
};
}  // namespace

TEST_F(SelectionAugment, GroupsCountAndEachChangeTellsTheNodeOnce) {
  ISelectionAugment::SelectInGroup(sa_psa, Id("SelectionGroup.Default"));
  EXPECT_TRUE(Queued());
  Idle();
  ISelectionAugment::SelectInGroup(sa_psa, Id("SelectionGroup.Other"));
  EXPECT_EQ(ISelectionAugment::GetGroupCount(sa_psa), 2);
  EXPECT_TRUE(ISelectionAugment::IsSelected(sa_psa));
  // Of the two groups one remains, so the node stays selected although it hears a deselect message
  // for the group it left.
  ISelectionAugment::DeselectInGroup(sa_psa, Id("SelectionGroup.Default"));
  EXPECT_TRUE(Queued());
  EXPECT_TRUE(ISelectionAugment::IsSelected(sa_psa));
  EXPECT_FALSE(ISelectionAugment::IsSelectedInGroup(sa_psa, Id("SelectionGroup.Default")));
  EXPECT_TRUE(ISelectionAugment::IsSelectedInGroup(sa_psa, Id("SelectionGroup.Other")));
  EXPECT_EQ(sa_ptp->tp_astrHeard, (std::vector<std::string>{"Message.NodeSelected(SelectionGroup.Default)",
                                                            "Message.NodeSelected(SelectionGroup.Other)",
                                                            "Message.NodeDeselected(SelectionGroup.Default)"}));
  // Twice in a group, or out of a group it is not in: a report, no message.
  CCodeGuardCounter cgc;
  ISelectionAugment::SelectInGroup(sa_psa, Id("SelectionGroup.Other"));
  ISelectionAugment::DeselectInGroup(sa_psa, Id("SelectionGroup.Default"));
  // At least one report must come from the two calls; the size of 3 below shows that neither sent
  // a message.
  EXPECT_GE(cgc.Count(), 1);
  EXPECT_EQ(sa_ptp->tp_astrHeard.size(), 3u);
  EXPECT_EQ(ISelectionAugment::GetGroupCount(sa_psa), 1);
  ISelectionAugment::DeselectInGroup(sa_psa, Id("SelectionGroup.Other"));
  EXPECT_FALSE(ISelectionAugment::IsSelected(sa_psa));
  // The node has its selection augment from SetUp, and a second one is refused with null.
  EXPECT_EQ(guiAddSelectionAugment(sa_ptp), nullptr);
}

TEST_F(SelectionAugment, HoverSelectsInTheDefaultGroup) {
  ISelectionAugment::EnableAutoSelect(sa_psa);
  guiSendMessage(sa_ptp, Id("Message.HoverStatusGained"));
  EXPECT_TRUE(ISelectionAugment::IsSelectedInGroup(sa_psa, Id("SelectionGroup.Default")));
  guiSendMessage(sa_ptp, Id("Message.HoverStatusLost"));
  EXPECT_FALSE(ISelectionAugment::IsSelected(sa_psa));
  // Selected by a call first: entering sends nothing more, leaving deselects.
  ISelectionAugment::SelectInGroup(sa_psa, Id("SelectionGroup.Default"));
  guiSendMessage(sa_ptp, Id("Message.HoverStatusGained"));
  guiSendMessage(sa_ptp, Id("Message.HoverStatusLost"));
  // Four texts from two rounds: the first pair comes from the hover alone, the second from the
  // direct call and the hover leaving.
  EXPECT_EQ(sa_ptp->tp_astrHeard,
            (std::vector<std::string>{
                "Message.NodeSelected(SelectionGroup.Default)", "Message.NodeDeselected(SelectionGroup.Default)",
                "Message.NodeSelected(SelectionGroup.Default)", "Message.NodeDeselected(SelectionGroup.Default)"}));
  CCodeGuardCounter cgc;
  ISelectionAugment::EnableAutoSelect(sa_psa);
  EXPECT_LE(cgc.Count(), 1);
}

TEST_F(SelectionAugment, ADetachedAugmentHearsNoMoreHover) {
  ISelectionAugment::EnableAutoSelect(sa_psa);
  CSelectionAugment *psaImpl = guiAugmentOf<CSelectionAugment>(sa_psa);
  guiTerminateObject(psaImpl);
  // Termination leaves the object to the deferred pass, which must run before the hover message
  // for the test to mean anything.
  guiRunDeferredDestruction();
  // Under the address checker a call into the freed augment would fail here.
  guiSendMessage(sa_ptp, Id("Message.HoverStatusGained"));
  EXPECT_TRUE(sa_ptp->tp_astrHeard.empty());
  // The node has to forget the augment too, not just stop passing messages to it.
  EXPECT_EQ(guiGetSelectionAugment(sa_ptp), nullptr);
}
