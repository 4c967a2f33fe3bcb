/*
 * Records named actions into batches and checks in which order undo and redo replay them. The
 * fixture makes its own batch holder the current one, so the journal functions work on lists the
 * tests can read. A batch scope collects the actions added during its life; Commit stores them as
 * one batch, and leaving the scope without it undoes them. Major steps move over a major batch
 * together with the minor ones after it, while minor steps move one batch.
 */
#include "gui/core/journal.h"

#include <string>

#include "core/meta/types/declare.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/console_capture.h"

// An action that logs its undo and redo into a shared text.
class CTestJournalAction : public CJournalAction {
public:
  MD_DECLARE_TYPE()
  std::string *tja_pstrLog = nullptr;
  std::string tja_strName;
  void Undo(void) override { *tja_pstrLog += "u" + tja_strName + " "; }
  void Redo(void) override { *tja_pstrLog += "r" + tja_strName + " "; }
};

MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CTestJournalAction, CJournalAction, 1)
  MD_END_CLASS()
}

namespace {
// A current holder for the test.
class Journal : public GuiFixture {
protected:
  void SetUp(void) override {
    GuiFixture::SetUp();
    j_pjbh = new CJournalBatchHolder;
    guiPushJournalHolder(j_pjbh);
  }
  void TearDown(void) override {
    // Popped just when it is still the current holder, since a test may have popped it itself.
    // This comes before the delete, so the journal does not keep a pointer to a freed holder.
    if (guiGetCurrentJournalHolder() == j_pjbh) guiPopJournalHolder(j_pjbh);
    delete j_pjbh;
    GuiFixture::TearDown();
  }
  void Add(const char *strName) {
    // Handed over to the journal, which deletes the action; the tests must not free it.
    CTestJournalAction *ptja = new (mdGetType<CTestJournalAction>()) CTestJournalAction;
    ptja->tja_pstrLog = &j_strLog;
    ptja->tja_strName = strName;
    guiJournalAddAction(ptja);
  }
  // A committed batch of one action named as the batch.
  void Batch(const char *strName, BOOL bMajor) {
    // The action must be added while this scope is open, and Commit must come before the scope
    // ends, or the action would be undone.
    CJournalBatchScope jbs;
    Add(strName);
    jbs.Commit(strName, bMajor);
  }
  std::string Done(void) { return Names(j_pjbh->jbh_lhDone); }
  std::string Undone(void) { return Names(j_pjbh->jbh_lhUndone); }
  // Walks the linked list from the front until it meets the list's own back node, which carries no
  // batch. The cast is valid just for lists whose nodes are links of batches, as the done and
  // undone lists are. An empty list gives an empty text.
  static std::string Names(CListHead &lh) {
    std::string str;
    for (CListNode *pln = lh.First(); pln != &lh.lh_lnBack; pln = pln->ln_pNext) {
      str += std::string(static_cast<CJournalLink<CJournalActionBatch> *>(pln)->jl_pOwner->jab_strDescription.Text()) +
             " ";
    }
    return str;
  }

  CJournalBatchHolder *j_pjbh = nullptr;
  std::string j_strLog;
};
}  // namespace

TEST_F(Journal, MajorUndoAndRedoMoveOverTheMinorBatchesThatFollow) {
  Batch("M1", TRUE);
  Batch("m1", FALSE);
  Batch("m2", FALSE);
  EXPECT_TRUE(guiJournalCanUndo(TRUE));
  EXPECT_FALSE(guiJournalCanRedo(TRUE));
  EXPECT_TRUE(guiJournalUndo(TRUE));
  // The newest batch is undone first, and the step stops after the major batch M1.
  EXPECT_EQ(j_strLog, "um2 um1 uM1 ");
  EXPECT_EQ(Done(), "");
  j_strLog.clear();
  EXPECT_TRUE(guiJournalRedo(TRUE));
  // Redo runs in the recorded order: the major batch first, then the minor ones that followed it.
  EXPECT_EQ(j_strLog, "rM1 rm1 rm2 ");
  EXPECT_EQ(Done(), "M1 m1 m2 ");
  EXPECT_EQ(j_pjbh->jbh_ctDone, 3);
  EXPECT_EQ(j_pjbh->jbh_ctUndone, 0);
}

TEST_F(Journal, MinorStepsOneBatchAtATime) {
  // The first letter decides the kind: names with a capital M are major, the others minor.
  for (const char *str : {"M1", "m1", "m2", "M2", "m3"}) Batch(str, str[0] == 'M');
  EXPECT_TRUE(guiJournalUndo(FALSE));
  // The minor step before it removed m3, so M2 is now the last batch and is undone alone.
  EXPECT_TRUE(guiJournalUndo(TRUE));
  EXPECT_EQ(j_strLog, "um3 uM2 ");
  // Undone batches are appended, so the one at the back is the next to be redone: M2 before m3.
  EXPECT_EQ(Undone(), "m3 M2 ");
  j_strLog.clear();
  EXPECT_TRUE(guiJournalUndo(TRUE));
  EXPECT_EQ(j_strLog, "um2 um1 uM1 ");
  j_strLog.clear();
  // A major redo replays its major batch and the minor ones after it.
  EXPECT_TRUE(guiJournalRedo(TRUE));
  // The replay stops before M2, because that is the next major batch.
  EXPECT_EQ(j_strLog, "rM1 rm1 rm2 ");
  j_strLog.clear();
  // A minor step can also take a major batch: M2 alone is redone and m3 stays in the undone list.
  EXPECT_TRUE(guiJournalRedo(FALSE));
  EXPECT_EQ(j_strLog, "rM2 ");
  EXPECT_EQ(Undone(), "m3 ");
  const SLONG slChanges = j_pjbh->jbh_slChangeCounter;
  // Recording after an undo drops the redo history.
  Batch("M3", TRUE);
  EXPECT_EQ(Undone(), "");
  // One committed batch raises the counter by one; dropping the redo history does not count
  // separately.
  EXPECT_EQ(j_pjbh->jbh_slChangeCounter, slChanges + 1);
  EXPECT_FALSE(guiJournalCanRedo(FALSE));
}

TEST_F(Journal, EmptyBatchesLeaveNoTraceAndDiscardsUndo) {
  Batch("M1", TRUE);
  {
    CJournalBatchScope jbs;
    // No action was added, so even a committed batch is thrown away and the done list stays as it
    // was.
    jbs.Commit("Empty", TRUE);
  }
  EXPECT_EQ(Done(), "M1 ");
  {
    CJournalBatchScope jbs;
    Add("a");
    Add("b");
    EXPECT_FALSE(guiJournalCanUndo(TRUE));  // a batch is open
  }
  // The scope ended without Commit, so its actions were undone from the last to the first and no
  // batch was stored.
  EXPECT_EQ(j_strLog, "ub ua ");
  EXPECT_EQ(Done(), "M1 ");
  EXPECT_TRUE(j_pjbh->jbh_apbjwWrappers.Count() == 0);
}

TEST_F(Journal, ANestedScopeJoinsTheOuterBatch) {
  CConsoleCapture cc;
  {
    CJournalBatchScope jbsOuter;
    Add("a");
    {
      CJournalBatchScope jbsInner;
      Add("b");
      jbsInner.Commit("Inner", FALSE);
    }
    {
      CJournalBatchScope jbsDiscarded;
      Add("c");
    }
    jbsOuter.Commit("Outer", TRUE);
  }
  // The committed inner scope leaves its action b in the outer batch. The discarded one undoes c
  // at its end and leaves a and b alone.
  EXPECT_EQ(j_strLog, "uc ");  // only the discarded scope's own edit
  // One batch is stored, under the outer name; the name \"Inner\" does not appear.
  EXPECT_EQ(Done(), "Outer ");
  EXPECT_EQ(cc.Count("unsupported batch type"), 0u);
  j_strLog.clear();
  guiJournalUndo(TRUE);
  EXPECT_EQ(j_strLog, "ub ua ");
}

TEST_F(Journal, WithoutAHolderJournalingIsOff) {
  guiPopJournalHolder(j_pjbh);
  CCodeGuardCounter cgc;
  {
    CJournalBatchScope jbs;
    Add("a");  // deleted at once
    jbs.Commit("Nothing", TRUE);
  }
  EXPECT_FALSE(guiJournalCanUndo(TRUE));
  EXPECT_FALSE(guiJournalUndo(TRUE));
  // Working without a holder is a normal state, so none of the calls above is reported.
  EXPECT_EQ(cgc.Count(), 0);
  EXPECT_EQ(j_strLog, "");
  // Made current again for the check below, and so that TearDown finds the holder in place.
  guiPushJournalHolder(j_pjbh);
  // With a holder but no open batch the action is refused and reported.
  Add("b");
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(Done(), "");
}

TEST_F(Journal, TheCommandsAreRegisteredWithTheirShortcuts) {
  CCommandHandler *pch = guiGetGlobalCommandHandler();
  ASSERT_NE(pch, nullptr);
  // Whether the command is enabled follows the journal: it is off while nothing is done and on
  // after the first batch.
  EXPECT_FALSE(pch->IsCommandEnabled(nullptr, IDENT::FromText("Command.UndoMajorBatch")));
  Batch("M1", TRUE);
  EXPECT_TRUE(pch->IsCommandEnabled(nullptr, IDENT::FromText("Command.UndoMajorBatch")));
  EXPECT_EQ(pch->ExecuteCommand(nullptr, IDENT::FromText("Command.UndoMajorBatch")), 1u);
  EXPECT_EQ(j_strLog, "uM1 ");
  EXPECT_EQ(pch->FindShortcutCode(nullptr, IDENT::FromText("Command.RedoMinorBatch")), 0xA0000025u);
  // The undo has moved M1 to the undone list, and the minor redo accepts it although it is a major
  // batch.
  EXPECT_TRUE(pch->IsCommandEnabled(nullptr, IDENT::FromText("Command.RedoMinorBatch")));
}
