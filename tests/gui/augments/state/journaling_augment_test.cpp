/*
 * Checks the journaling augment, which gives an object a journal batch holder and keeps it on the
 * stack of current holders while its node is active. A commit goes into the holder on top of that
 * stack, and the host, with its visible nodes below when it is a node, hears
 * Message.PreCommitBatch. The tests move the stack by activating, hiding, detaching and
 * terminating nodes, or push and pop a holder by hand. That stack is shared by all tests, so it
 * has to be empty again at the end of each.
 */
#include <gtest/gtest.h>

#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/state/journaling_augment.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/journal.h"
#include "gui/core/input/mouse_action_handler.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
constexpr const char *PRE_COMMIT = "Message.PreCommitBatch";

class Journaling : public AugmentFixture {
protected:
  void TearDown(void) override {
    // A test that failed half-way leaves no holder behind for the next.
    while (guiGetCurrentJournalHolder() != nullptr) guiPopJournalHolder(guiGetCurrentJournalHolder());
    AugmentFixture::TearDown();
  }
  // Returns null for an object without the augment. The holder belongs to the augment, so the
  // pointer must not be used after the augment is freed.
  static CJournalBatchHolder *HolderOf(CGuiObject *pgo) {
    CJournalingAugment *pja = guiGetTypedImpl<CJournalingAugment>(guiGetJournalingAugment(pgo));
    return pja != nullptr ? pja->ja_pjbhHolder : nullptr;
  }
  // One batch of one action into the current holder.
  static void Commit(void) {
    // The scope collects the action into whichever holder is current, so one has to be on the
    // stack before Commit is called.
    CJournalBatchScope jbs;
    guiJournalAddAction(new (mdGetType<CNullJournalAction>()) CNullJournalAction);
    jbs.Commit("Edit", TRUE);
  }
  // A different group for each node lets several nodes be active at once, which the crossed case
  // needs.
  static void Activate(CGuiNode *pgn, const char *strGroup) {
    IActivationAugment *paa = guiAddActivationAugment(pgn);
    IActivationAugment::AddGroup(paa, Id(strGroup), TRUE);
    IActivationAugment::RequestActivation(paa, IDENT());
  }
};

ULONG CountCall(void *pvCount, CGuiObject *) {
  ++*static_cast<INDEX *>(pvCount);
  return TRUE;
}
}  // namespace

TEST_F(Journaling, AddingTwiceGivesTheOneAugmentOfAnyObject) {
  IMouseActionHandler *pimah = guiCreateMouseActionHandler();
  CGuiObject *pgo = guiGetObjectImpl(pimah);
  IJournalingAugment *pja = guiAddJournalingAugment(pgo);
  ASSERT_NE(pja, nullptr);
  EXPECT_EQ(guiAddJournalingAugment(pgo), pja);
  EXPECT_EQ(guiGetJournalingAugment(pgo), pja);
  // A host that is no node hears the commit itself.
  INDEX ctHeard = 0;
  guiSubscribeObjectEvent(pgo, Id(PRE_COMMIT), &ctHeard, &CountCall);
  // The object is no node and cannot be activated, so its holder is pushed by hand and popped
  // straight after the commit.
  guiPushJournalHolder(HolderOf(pgo));
  Commit();
  guiPopJournalHolder(HolderOf(pgo));
  EXPECT_EQ(ctHeard, 1);
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiAddJournalingAugment(nullptr), nullptr);
  EXPECT_LE(cgc.Count(), 1);
  guiTerminateObject(pgo);
}

TEST_F(Journaling, ACommitReachesTheVisibleSubtreeOnlyWhileAttached) {
  CTestPanel *ptpHost = NewPanel({0, 0, 100, 100}, nullptr, {PRE_COMMIT});
  CTestPanel *ptpShown = NewPanel({0, 0, 10, 10}, ptpHost, {PRE_COMMIT});
  CTestPanel *ptpHidden = NewPanel({10, 0, 20, 10}, ptpHost, {PRE_COMMIT});
  // Not hidden itself, but its parent is: hiding cuts off the whole branch, not just the one node.
  CTestPanel *ptpUnder = NewPanel({0, 0, 5, 5}, ptpHidden, {PRE_COMMIT});
  guiHideNode(ptpHidden);
  guiAddJournalingAugment(ptpHost);
  Activate(ptpHost, "ActivationGroup.JournalHost");
  ASSERT_EQ(guiGetCurrentJournalHolder(), HolderOf(ptpHost));
  Commit();
  EXPECT_EQ(ptpHost->Heard(PRE_COMMIT), 1);
  EXPECT_EQ(ptpShown->Heard(PRE_COMMIT), 1);
  EXPECT_EQ(ptpHidden->Heard(PRE_COMMIT), 0);
  EXPECT_EQ(ptpUnder->Heard(PRE_COMMIT), 0);
  // Detached, the holder leaves the stack and tells nobody of commits.
  CJournalingAugment *pja = guiGetTypedImpl<CJournalingAugment>(guiGetJournalingAugment(ptpHost));
  guiDetachAugment(ptpHost, pja);
  EXPECT_EQ(guiGetCurrentJournalHolder(), nullptr);
  // Put back by hand, the holder still accepts a commit, but the host's count stays at 1.
  guiPushJournalHolder(pja->ja_pjbhHolder);
  Commit();
  guiPopJournalHolder(pja->ja_pjbhHolder);
  EXPECT_EQ(ptpHost->Heard(PRE_COMMIT), 1);
  // Both commits were recorded, the one before and the one after detaching; what ends with the
  // attachment is the message.
  EXPECT_EQ(pja->ja_pjbhHolder->jbh_ctDone, 2);
  // Detached, the augment no longer goes away with its host, so the test ends it, after the last
  // use of its holder.
  guiTerminateObject(pja);
}

TEST_F(Journaling, CrossedActivationsLeaveTheLaterHolderCurrent) {
  CTestPanel *ptpA = NewPanel({0, 0, 10, 10});
  CTestPanel *ptpB = NewPanel({20, 0, 30, 10});
  guiAddJournalingAugment(ptpA);
  guiAddJournalingAugment(ptpB);
  Activate(ptpA, "ActivationGroup.JournalA");
  Activate(ptpB, "ActivationGroup.JournalB");
  // Both nodes are active, and the holder of the later activation lies on top.
  EXPECT_EQ(guiGetCurrentJournalHolder(), HolderOf(ptpB));
  // A loses its activation after B gained its own.
  guiHideNode(ptpA);
  Idle();
  ASSERT_FALSE(guiIsNodeActiveInGroup(ptpA, Id("ActivationGroup.JournalA")));
  // A's holder has to come out from beneath B's. Taking off whatever is on top would have removed
  // the wrong one.
  EXPECT_EQ(guiGetCurrentJournalHolder(), HolderOf(ptpB));
  guiPopJournalHolder(HolderOf(ptpB));
  // Popping B's holder leaves nothing, which proves that A's was really removed and not just
  // covered.
  EXPECT_EQ(guiGetCurrentJournalHolder(), nullptr);
  // Put back so that the termination below has a holder to remove.
  guiPushJournalHolder(HolderOf(ptpB));
  // B's termination takes its holder off before the holder is freed.
  guiTerminateNode(ptpB);
  EXPECT_EQ(guiGetCurrentJournalHolder(), nullptr);
  // Frees the terminated node now, while the test is running, so a holder left on the stack would
  // not go unnoticed.
  guiRunDeferredDestruction();
}
