/*
 * Exercises the editing functions on a document alone, with no control: inserting, deleting,
 * moving, reading and setting attributes between marker positions. The fixture keeps its own
 * journal holder pushed during each test, so undo and redo have a place to find the edits. Results
 * are read from the hard lines, where a line feed is a byte of its line and has an attribute like
 * the others.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/objects/ptr.h"
#include "gui/controls/text/text_editing.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class TextEdit : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    guiPushJournalHolder(&te_jbh);
  }
  void TearDown(void) override {
    // Popped before the base class tears down, the reverse of the order in SetUp().
    guiPopJournalHolder(&te_jbh);
    ControlFixture::TearDown();
  }
  static Ptr<CText> NewText(const char *str) {
    Ptr<CText> ptxt = new (mdGetType<CText>()) CText;
    ptxt->SetText(str);
    return ptxt;
  }
  static CTextMarker At(CText *ptxt, INDEX iLine, INDEX iChar) {
    // This marker is not registered here: it names a position for one call and is not meant to
    // follow edits.
    CTextMarker tm(ptxt);
    tm.tm_iHardLine = iLine;
    tm.tm_iCharacter = iChar;
    return tm;
  }
  static std::string Whole(CText *ptxt) {
    std::string str;
    for (INDEX i = 0; i < ptxt->txt_chlHardLines.Count(); i++) str += ptxt->txt_chlHardLines[i]->hl_strLine.Text();
    return str;
  }

  CJournalBatchHolder te_jbh;
};
}  // namespace

// Inserted bytes get attribute 0, the line feed too, while the split halves keep theirs: "xa\n"
// has 1, 0, 0 and "by" has 0, 2.
TEST_F(TextEdit, InsertingLinesKeepsTheAttributesAround) {
  Ptr<CText> ptxt = NewText("xy");
  ptxt->txt_chlHardLines[0]->hl_aubAttributes[0] = 1;
  ptxt->txt_chlHardLines[0]->hl_aubAttributes[1] = 2;
  CTextMarker tmEnd;
  txtInsertText(ptxt, "a\nb", At(ptxt, 0, 1), tmEnd);
  ASSERT_EQ(ptxt->txt_chlHardLines.Count(), 2);
  EXPECT_STREQ(ptxt->txt_chlHardLines[0]->hl_strLine.Text(), "xa\n");
  EXPECT_STREQ(ptxt->txt_chlHardLines[1]->hl_strLine.Text(), "by");
  // The end marker stands right behind the last inserted byte, between "b" and "y".
  EXPECT_EQ(tmEnd.tm_iHardLine, 1);
  EXPECT_EQ(tmEnd.tm_iCharacter, 1);
  const CStaticStackArray<UBYTE> &aub0 = ptxt->txt_chlHardLines[0]->hl_aubAttributes;
  const CStaticStackArray<UBYTE> &aub1 = ptxt->txt_chlHardLines[1]->hl_aubAttributes;
  ASSERT_EQ(aub0.Count(), 3);
  ASSERT_EQ(aub1.Count(), 2);
  EXPECT_EQ(aub0[0], 1);
  EXPECT_EQ(aub0[1], 0);
  EXPECT_EQ(aub0[2], 0);
  EXPECT_EQ(aub1[0], 0);
  EXPECT_EQ(aub1[1], 2);
}

TEST_F(TextEdit, DeletingAcrossLinesJoinsTheEnds) {
  Ptr<CText> ptxt = NewText("ab\ncd\nef");
  CTextMarker tmOut;
  EXPECT_TRUE(txtDeleteText(ptxt, At(ptxt, 2, 1), At(ptxt, 0, 1), tmOut));
  ASSERT_EQ(ptxt->txt_chlHardLines.Count(), 1);
  EXPECT_STREQ(ptxt->txt_chlHardLines[0]->hl_strLine.Text(), "af");
  EXPECT_EQ(tmOut.tm_iHardLine, 0);
  EXPECT_EQ(tmOut.tm_iCharacter, 1);
  EXPECT_EQ(ptxt->txt_chlHardLines[0]->hl_aubAttributes.Count(), 2);
  // Lines outside the document are refused.
  EXPECT_FALSE(txtDeleteText(ptxt, At(ptxt, 0, 0), At(ptxt, 3, 0), tmOut));
  EXPECT_EQ(Whole(ptxt), "af");
}

TEST_F(TextEdit, CharacterAndWordMoves) {
  Ptr<CText> ptxt = NewText("ab\nfoo  bar");
  typedef BOOL (*Move)(const CText *, CTextMarker &);
  // The line feed is a position of its own, 0,2 in "ab\n", so moves between lines stop on it. A
  // move that cannot go further returns FALSE and leaves the marker alone.
  const struct {
    Move pfMove;
    INDEX iLine, iChar;
    BOOL bMoved;
    INDEX iToLine, iToChar;
  } acase[] = {
      {&txtMoveRight, 0, 2, TRUE, 1, 0},   // over the line feed
      {&txtMoveLeft, 1, 0, TRUE, 0, 2},    // back onto it
      {&txtMoveLeft, 0, 0, FALSE, 0, 0},   // the start
      {&txtMoveRight, 1, 8, FALSE, 1, 8},  // the end
      {&txtWordRight, 1, 0, TRUE, 1, 5},   // "foo", both spaces
      {&txtWordLeft, 1, 5, TRUE, 1, 0},    // back to the f
      {&txtWordLeft, 1, 0, TRUE, 0, 2},    // to the line feed above
      {&txtWordRight, 0, 2, TRUE, 1, 0},
  };
  for (const auto &c : acase) {
    CTextMarker tm = At(ptxt, c.iLine, c.iChar);
    EXPECT_EQ(c.pfMove(ptxt, tm), c.bMoved) << c.iLine << "," << c.iChar;
    EXPECT_EQ(tm.tm_iHardLine, c.iToLine) << c.iLine << "," << c.iChar;
    EXPECT_EQ(tm.tm_iCharacter, c.iToChar) << c.iLine << "," << c.iChar;
  }
}

TEST_F(TextEdit, UndoAndRedoRestoreTextAndCounter) {
  Ptr<CText> ptxt = NewText("xy");
  CTextMarker tmEnd;
  txtInsertText(ptxt, "ab\nc", At(ptxt, 0, 1), tmEnd);
  const SQUAD sqAfter = ptxt->GetChangeCount();
  EXPECT_EQ(Whole(ptxt), "xab\ncy");
  ASSERT_TRUE(guiJournalUndo(TRUE));
  EXPECT_EQ(Whole(ptxt), "xy");
  // The insertion counted as one change although it split a line. Undo takes the counter back by
  // one rather than counting a further change, and redo returns it to the same value.
  EXPECT_EQ(ptxt->GetChangeCount(), sqAfter - 1);
  ASSERT_TRUE(guiJournalRedo(TRUE));
  EXPECT_EQ(Whole(ptxt), "xab\ncy");
  EXPECT_EQ(ptxt->GetChangeCount(), sqAfter);
}

TEST_F(TextEdit, UndoOfAReleasedDocumentDoesNothing) {
  Ptr<CText> ptxt = NewText("xy");
  CTextMarker tmEnd;
  txtInsertText(ptxt, "a", At(ptxt, 0, 0), tmEnd);
  // The test gives up its reference while the journal still records an edit of this document, so
  // undo and redo have to cope with its absence.
  ptxt.Reset();
  CCodeGuardCounter cgc;
  guiJournalUndo(TRUE);
  guiJournalRedo(TRUE);
  EXPECT_EQ(cgc.Count(), 0);
}

TEST_F(TextEdit, UndoAfterAnOutsideReloadIsRefused) {
  Ptr<CText> ptxt = NewText("ab\ncd\nef");
  CTextMarker tmOut;
  ASSERT_TRUE(txtDeleteText(ptxt, At(ptxt, 1, 0), At(ptxt, 2, 1), tmOut));
  // The file changed on disk and was read again: line 1 is gone.
  ptxt->SetText("x");
  CCodeGuardCounter cgc;
  guiJournalUndo(TRUE);
  EXPECT_EQ(Whole(ptxt), "x");
  // One report is tolerated but not required; what matters is that "x" stays untouched.
  EXPECT_LE(cgc.Count(), 1);
}

TEST_F(TextEdit, RangeTextAndAttributesSpanLines) {
  Ptr<CText> ptxt = NewText("ab\ncd\nef");
  // The ends are reversed here too, and the later one is exclusive: "e" is in the result, "f" is
  // not.
  EXPECT_STREQ(txtGetRangeText(ptxt, At(ptxt, 2, 1), At(ptxt, 0, 1)).Text(), "b\ncd\ne");
  txtSetAttribute(ptxt, At(ptxt, 0, 1), At(ptxt, 2, 1), 3);
  const INDEX aiExpected[3][3] = {{0, 3, 3}, {3, 3, 3}, {3, 0, -1}};
  for (INDEX iLine = 0; iLine < 3; iLine++) {
    const CStaticStackArray<UBYTE> &aub = ptxt->txt_chlHardLines[iLine]->hl_aubAttributes;
    for (INDEX i = 0; i < aub.Count(); i++) EXPECT_EQ(aub[i], aiExpected[iLine][i]) << iLine << "," << i;
  }
}
