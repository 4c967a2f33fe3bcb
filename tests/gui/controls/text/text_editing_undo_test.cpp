// Undo then redo of any edit gives the edited text back: every position the
// cursor reaches is one that editing accepts, the end of a text whose last
// line ends with its line feed among them.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "gui/core/journal.h"
#include "tests/gui/controls/text/text_control_fixture.h"

namespace {
using TextEditingUndoRedo = TextControlFixture;
}  // namespace

TEST_F(TextEditingUndoRedo, ACutPastTheLastLineFeedIsRedone) {
  const char *strText = "a {\n  b\n  ce}\n";
  CTextControl *ptc = NewTextControl(strText);
  Focus(ptc);
  // Shift+Down on the last line selects up to the end of the text, past its
  // line feed.
  Place(ptc, 2, 2);
  ptc->CursorVertical(TRUE, TRUE);
  ptc->Cut();
  EXPECT_EQ(Whole(), "a {\n  b\n  ");
  ASSERT_TRUE(guiJournalUndo(TRUE));
  EXPECT_EQ(Whole(), strText);
  ASSERT_TRUE(guiJournalRedo(TRUE));
  EXPECT_EQ(Whole(), "a {\n  b\n  ");
  ASSERT_TRUE(guiJournalUndo(TRUE));
  EXPECT_EQ(Whole(), strText);
  // Typing at the end of the text starts a line after the line feed.
  ptc->MoveCursorToEnd(FALSE);
  ASSERT_TRUE(ptc->InsertText("x"));
  EXPECT_EQ(Whole(), std::string(strText) + "x");
  for (INDEX i = 0; i < tcf_ptxt->txt_chlHardLines.Count() - 1; i++) {
    const CString &str = tcf_ptxt->txt_chlHardLines[i]->hl_strLine;
    EXPECT_EQ(std::string(str.Text()).find('\n'), size_t(str.Length() - 1)) << i;
  }
  ASSERT_TRUE(guiJournalUndo(TRUE));
  EXPECT_EQ(Whole(), strText);
  ASSERT_TRUE(guiJournalRedo(TRUE));
  EXPECT_EQ(Whole(), std::string(strText) + "x");
}

TEST_F(TextEditingUndoRedo, ARandomSessionUndoesToTheStartAndRedoesToTheEnd) {
  const std::string strOriginal = "Macro Main ?\n{\n  If (a) {\n    x=1\n  }\n}\n";
  CTextControl *ptc = NewTextControl(strOriginal.c_str());
  Focus(ptc);
  // The focused control's journal.
  const CJournalBatchHolder *pjbh = guiGetCurrentJournalHolder();
  ASSERT_NE(pjbh, nullptr);
  std::mt19937 rng(20261217);
  const char *astrTyped[] = {"x", " ", "\n", "}", "ab\ncd", "\n\n", "{\n  y\n}\n"};
  // The text after each number of batches done, as far as it was seen: a
  // paste over a selection makes two batches, the first never seen.
  std::vector<std::optional<std::string>> astrDone = {strOriginal};
  for (INDEX iStep = 0; iStep < 3000; iStep++) {
    SCOPED_TRACE(iStep);
    const unsigned uOperation = rng() % 16;
    const BOOL bExtend = rng() % 2;
    const size_t ctDoneBefore = size_t(pjbh->jbh_ctDone);
    const size_t ctUndoneBefore = size_t(pjbh->jbh_ctUndone);
    BOOL bJournaled = FALSE;
    switch (uOperation) {
      case 0: ptc->CursorVertical(TRUE, bExtend); break;
      case 1: ptc->CursorVertical(FALSE, bExtend); break;
      case 2: ptc->ExtendSelection(bExtend); break;
      case 3: bExtend ? ptc->CursorLeft() : ptc->CursorRight(); break;
      case 4: ptc->MoveCursorToEnd(bExtend); break;
      case 5: ptc->CursorToStart(bExtend); break;
      case 6: ptc->CursorEnd(bExtend); break;
      case 7: ptc->CursorHome(bExtend); break;
      case 8:
      case 9:
        ptc->InsertText(astrTyped[rng() % (sizeof(astrTyped) / sizeof(astrTyped[0]))]);
        bJournaled = TRUE;
        break;
      case 10: ptc->Cut(); bJournaled = TRUE; break;
      case 11: ptc->Paste(); bJournaled = TRUE; break;
      case 12: ptc->DeleteChar(bExtend); bJournaled = TRUE; break;
      case 13:
      case 14:
        if (guiJournalCanUndo(TRUE)) {
          ASSERT_TRUE(guiJournalUndo(TRUE));
        }
        break;
      case 15:
        if (guiJournalCanRedo(TRUE)) {
          ASSERT_TRUE(guiJournalRedo(TRUE));
        }
        break;
    }
    const size_t ctDone = size_t(pjbh->jbh_ctDone);
    if (bJournaled && (ctDone != ctDoneBefore || size_t(pjbh->jbh_ctUndone) != ctUndoneBefore)) {
      // New batches drop what was undone.
      astrDone.resize(ctDoneBefore + 1);
      astrDone.resize(ctDone + 1);
      astrDone[ctDone] = Whole();
    } else {
      ASSERT_LT(ctDone, astrDone.size());
      if (astrDone[ctDone].has_value()) {
        ASSERT_EQ(Whole(), *astrDone[ctDone]);
      } else {
        astrDone[ctDone] = Whole();
      }
    }
  }
  while (guiJournalCanRedo(TRUE)) ASSERT_TRUE(guiJournalRedo(TRUE));
  const std::string strFinal = Whole();
  ASSERT_EQ(size_t(pjbh->jbh_ctDone) + 1, astrDone.size());
  EXPECT_EQ(strFinal, *astrDone.back());
  while (guiJournalCanUndo(TRUE)) ASSERT_TRUE(guiJournalUndo(TRUE));
  EXPECT_EQ(pjbh->jbh_ctDone, 0);
  EXPECT_EQ(Whole(), strOriginal);
  while (guiJournalCanRedo(TRUE)) ASSERT_TRUE(guiJournalRedo(TRUE));
  EXPECT_EQ(Whole(), strFinal);
}
