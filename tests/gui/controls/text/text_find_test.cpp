/*
 * Searches and replaces in a text control and checks the resulting selection, the whole text and
 * the message shown. A creation hook on panels gathers the captions of the labels in them into the
 * running test's list, which HasLabel then searches. Enter is queued before a call that ends in a
 * message box, because the test gets control back only once that call has returned. Positions are
 * compared as "line,column", both counted from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/basic/label_control.h"
#include "gui/core/nodes/creation_hooks.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/controls/text/text_control_fixture.h"

namespace {
// The hook is a plain function that knows no fixture, so it finds the running test's list through
// this pointer. Returning a reference lets SetUp and TearDown assign it; null means that nobody is
// collecting.
std::vector<std::string> *&CurrentLabels(void) {
  static std::vector<std::string> *pastr = nullptr;
  return pastr;
}

// Walks the tree depth first and adds a label before whatever lies below it. Labels are searched
// for children too, so nesting does not hide any.
void CollectLabels(CGuiNode *pgn, std::vector<std::string> &astr) {
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    if (guiIsObjectOfType(apgn[i], mdGetType<CLabelControl>())) {
      astr.push_back(static_cast<CBaseControl *>(apgn[i])->GetCaption().Text());
    }
    CollectLabels(apgn[i], astr);
  }
}

// Runs once a panel built itself: the texts a message box shows.
void NoteLabels(void *, IGuiObject *pgoi) {
  // The hook stays registered between tests, when no list exists to write to.
  if (CurrentLabels() != nullptr) CollectLabels(guiGetNode(pgoi), *CurrentLabels());
}

class TextFind : public TextControlFixture {
protected:
  void SetUp(void) override {
    TextControlFixture::SetUp();
    // The initialiser of a static runs once per process, so the first test registers the hook and
    // later ones reuse it.
    static const BOOL bHooked = [] {
      guiRegisterCreationHook(Id("Panel.Base"), nullptr, &NoteLabels);
      return TRUE;
    }();
    (void)bHooked;
    CurrentLabels() = &tf_astrLabels;
    WindowedRoot();
  }
  void TearDown(void) override {
    // The list dies with the fixture object, so the hook must lose its pointer first.
    CurrentLabels() = nullptr;
    TextControlFixture::TearDown();
  }
  BOOL HasLabel(const std::string &str) const {
    for (const std::string &strLabel : tf_astrLabels) {
      if (strLabel == str) return TRUE;
    }
    return FALSE;
  }
  std::vector<std::string> tf_astrLabels;
};
}  // namespace

TEST_F(TextFind, ForwardWrapsToAMatchBeforeTheCursorOnItsLine) {
  CTextControl *ptc = NewTextControl("abc xyz\nfoo\nbar");
  Place(ptc, 0, 4);
  EXPECT_TRUE(ptc->FindText("abc", TRUE, FALSE));
  EXPECT_EQ(Pos(ptc->tc_ptmAnchor), "0,0");
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "0,3");
  // The start of the search stays where the cursor was, not where the match was found.
  EXPECT_EQ(Pos(&ptc->tc_tmSearchStart), "0,4");
  // The next match on a later line comes before wrapping.
  Place(ptc, 0, 1);
  EXPECT_TRUE(ptc->FindText("o", TRUE, FALSE));
  EXPECT_EQ(Pos(ptc->tc_ptmAnchor), "1,1");
}

TEST_F(TextFind, BackwardFindsAMatchAfterTheCursorOnItsLine) {
  CTextControl *ptc = NewTextControl("xyz abc\nfoo");
  Place(ptc, 0, 1);
  EXPECT_TRUE(ptc->FindText("abc", FALSE, FALSE));
  EXPECT_EQ(Pos(ptc->tc_ptmAnchor), "0,4");
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "0,7");
  // From a selection it starts at the selection's start.
  Select(ptc, 1, 0, 1, 3);
  EXPECT_TRUE(ptc->FindText("c", FALSE, FALSE));
  EXPECT_EQ(Pos(ptc->tc_ptmAnchor), "0,6");
}

TEST_F(TextFind, SearchingIgnoresCase) {
  CTextControl *ptc = NewTextControl("xx ABC");
  EXPECT_TRUE(guiTextControlFind(ptc, "abc", TRUE, FALSE));
  EXPECT_STREQ(guiTextControlGetSelectedText(ptc).Text(), "ABC");
  // Nothing found: the box says so and the selection stays.
  QueueKey(SC_ENTER);
  EXPECT_FALSE(ptc->FindText("abd", TRUE, TRUE));
  EXPECT_TRUE(HasLabel("The specified text was not found"));
  EXPECT_STREQ(guiTextControlGetSelectedText(ptc).Text(), "ABC");
}

// If the copies inside "aa" were matched again, the pass would never end; the count of 3 is that
// of the original text.
TEST_F(TextFind, ReplaceAllByALongerTextContainingItEndsAfterOnePass) {
  CTextControl *ptc = NewTextControl("a b a\na");
  QueueKey(SC_ENTER);
  EXPECT_TRUE(guiTextControlReplaceAll(ptc, "a", "aa"));
  EXPECT_EQ(Whole(), "aa b aa\naa");
  EXPECT_TRUE(HasLabel("3 replacement(s) were made."));
}

TEST_F(TextFind, ReplaceAllWithoutAMatchReportsNone) {
  CTextControl *ptc = NewTextControl("abc");
  QueueKey(SC_ENTER);
  EXPECT_TRUE(guiTextControlReplaceAll(ptc, "q", "r"));
  EXPECT_EQ(Whole(), "abc");
  EXPECT_TRUE(HasLabel("0 replacement(s) were made."));
}

TEST_F(TextFind, ReplaceAllInAReadOnlyDocumentFails) {
  CTextControl *ptc = NewTextControl("a a");
  ptc->tc_ulFlags |= TCF_READ_ONLY;
  QueueKey(SC_ENTER);
  EXPECT_FALSE(guiTextControlReplaceAll(ptc, "a", "b"));
  EXPECT_EQ(Whole(), "a a");
  EXPECT_TRUE(HasLabel("2 replacement(s) were made."));
}

namespace {
// An empty subclass gives these tests a suite name of their own with the same fixture.
class TextFindReplaceAll : public TextFind {};
}  // namespace

TEST_F(TextFindReplaceAll, ReplacesEachMatchOfTheTextAsItStoodOnce) {
  struct Case {
    const char *strText, *strFind, *strReplacement, *strResult, *strCount;
  };
  // Matches do not overlap: "aaaa" holds "aa" at 0 and 2, which makes two replacements, and the
  // resulting "aa" is not searched again.
  const Case acCases[] = {
      // The replacement holds the text: its copies are not matched again.
      {"a", "a", "ba", "ba", "1"},
      {"a xa\nab", "a", "ba", "ba xba\nbab", "3"},
      // Removing the text does not pull the next match under the last one.
      {"aaa", "a", "", "", "3"},
      {"aaaa", "aa", "a", "aa", "2"},
      // Line feeds in the text and in the replacement.
      {"a\na\nb", "a\n", "", "b", "2"},
      {"abab\ncb", "b", "x\ny", "ax\nyax\ny\ncx\ny", "3"},
  };
  for (const Case &c : acCases) {
    CTextControl *ptc = NewTextControl(c.strText);
    // Labels pile up over the whole test. Two neighbouring cases both expect 3, so a label left
    // from the first would hide a wrong count in the second.
    tf_astrLabels.clear();
    QueueKey(SC_ENTER);
    EXPECT_TRUE(guiTextControlReplaceAll(ptc, c.strFind, c.strReplacement)) << c.strText;
    EXPECT_EQ(Whole(), c.strResult) << c.strText;
    EXPECT_TRUE(HasLabel(std::string(c.strCount) + " replacement(s) were made.")) << c.strText;
    guiDestroyControl(ptc);
  }
}

TEST_F(TextFindReplaceAll, OneUndoStepTakesItAllBack) {
  CTextControl *ptc = NewTextControl("a b\na c a");
  Focus(ptc);
  QueueKey(SC_ENTER);
  EXPECT_TRUE(guiTextControlReplaceAll(ptc, "a", "bb"));
  EXPECT_EQ(Whole(), "bb b\nbb c bb");
  // Undo works on the focused control's journal, and the message box may have taken the focus.
  Focus(ptc);
  ASSERT_TRUE(guiJournalUndo(TRUE));
  EXPECT_EQ(Whole(), "a b\na c a");
  // Nothing is left to undo after one step, so all three replacements on both lines were in it.
  EXPECT_FALSE(guiJournalCanUndo(TRUE));
  ASSERT_TRUE(guiJournalRedo(TRUE));
  EXPECT_EQ(Whole(), "bb b\nbb c bb");
}
