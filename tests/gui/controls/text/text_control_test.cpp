/*
 * Checks how the text control lays out, wraps, scrolls and paints its text, and how its cursor,
 * selection, attribute and read-only state behave. Expected pixels follow from the fixture's 5 x 9
 * font: layout positions count from the text's own origin, while painted and cursor pixels start 8
 * to the right. Tests write the markers directly, so whatever normally follows a move, such as
 * scrolling or an idle pass, has to be called by hand. Several suites share one fixture and differ
 * only in name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>

#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/resources/text_file_type.h"
#include "gui/controls/text/replace_dialog.h"
#include "gui/core/gui_timers.h"
#include "gui/core/gui_loop.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/window/window.h"
#include "tests/gui/controls/text/text_control_fixture.h"

namespace {
constexpr ULONG WHITE_PIXEL = 0xFFFFFFFFu;

class TextControl : public TextControlFixture {};
class TextControlCursor : public TextControlFixture {};
class TextControlPaint : public TextControlFixture {};

// Positions of the bytes of a line as laid out.
CTextLineLayout Layout(CTextControl *ptc, INDEX iLine) {
  CTextLineLayout tll;
  // The layout depends on the wrap flag, the cursor and the anchor at the time of the call, so set
  // these first; the result does not follow later changes.
  ptc->GetLineLayout(iLine, tll);
  return tll;
}
}  // namespace

TEST_F(TextControl, ASpacelessLineWiderThanTheClientBreaksBetweenBytes) {
  CTextControl *ptc = NewTextControl(std::string(60, 'x').c_str());
  ptc->tc_ulFlags |= TCF_WORD_WRAP;
  const FLOAT fWrap = ptc->GetWrapWidth();
  // More than 20 pixels means at least four bytes to a row, which also keeps the divisions by
  // ctPerRow below from dividing by zero.
  ASSERT_GT(fWrap, 20.0f);
  // Only whole 5 pixel cells count. A wrap width of 183, for example, would give 36 bytes to a
  // row, and byte 40 would then stand at x = 4 * 5 = 20, y = 9.
  const INDEX ctPerRow = INDEX(fWrap) / 5;
  const CTextLineLayout tll = Layout(ptc, 0);
  ASSERT_EQ(tll.tll_avCharPositions.Count(), 60);
  for (INDEX i = 0; i < 60; i++) {
    EXPECT_EQ(tll.tll_avCharPositions[i].x, FLOAT(i % ctPerRow * 5)) << i;
    EXPECT_EQ(tll.tll_avCharPositions[i].y, FLOAT(i / ctPerRow * 9)) << i;
  }
  // Rounded up, so that a partly filled last row counts: with 36 to a row, (60 + 35) / 36 = 2.
  EXPECT_EQ(ptc->CountSoftLines(0), (60 + ctPerRow - 1) / ctPerRow);
}

TEST_F(TextControl, AWrappedLineKeepsItsSpaceOnTheUpperSoftLine) {
  // Sixteen bytes fit the wrap width, twenty-six do not.
  CTextControl *ptc = NewTextControl((std::string(15, 'a') + " " + std::string(10, 'b')).c_str(), {0, 0, 120, 92});
  ptc->tc_ulFlags |= TCF_WORD_WRAP;
  // Sixteen bytes take 80 pixels and twenty-six take 130. A width between the two forces the break
  // to the space at byte 15.
  ASSERT_GE(ptc->GetWrapWidth(), 80.0f);
  ASSERT_LT(ptc->GetWrapWidth(), 130.0f);
  const CTextLineLayout tll = Layout(ptc, 0);
  // The space keeps its place at 15 * 5 = 75 on the upper row. The first "b", byte 16, starts the
  // next row at x = 0, and byte 25 is the tenth there, at 9 * 5 = 45.
  EXPECT_EQ(tll.tll_avCharPositions[15].x, 75.0f);
  EXPECT_EQ(tll.tll_avCharPositions[15].y, 0.0f);
  EXPECT_EQ(tll.tll_avCharPositions[16].x, 0.0f);
  EXPECT_EQ(tll.tll_avCharPositions[16].y, 9.0f);
  EXPECT_EQ(tll.tll_avCharPositions[25].x, 45.0f);
  INDEX iStart, iEnd;
  EXPECT_EQ(ptc->GetSoftLine(0, 15, iStart, iEnd), 0);
  // The end is inclusive: 15 is the space itself, and the next soft line starts at 16.
  EXPECT_EQ(iEnd, 15);
  EXPECT_EQ(ptc->GetSoftLine(0, 20, iStart, iEnd), 1);
  EXPECT_EQ(iStart, 16);
}

TEST_F(TextControl, SoftLineDownOnTheLastSoftLineReachesTheEnd) {
  CTextControl *ptc = NewTextControl("ab\ncd");
  // A copy, so the moves leave the control's own cursor where it is.
  CTextMarker tm = *ptc->tc_ptmCursor;
  EXPECT_TRUE(ptc->SoftLineDown(tm));
  EXPECT_EQ(Pos(&tm), "1,0");
  // FALSE means there was no lower soft line, not that the marker stayed: it still goes to the end
  // of the text.
  EXPECT_FALSE(ptc->SoftLineDown(tm));
  EXPECT_EQ(Pos(&tm), "1,2");
  EXPECT_TRUE(ptc->SoftLineUp(tm));
  EXPECT_EQ(tm.tm_iHardLine, 0);
}

TEST_F(TextControl, TheCaretNearTheRightEdgeScrollsToFiftyPixelsInside) {
  CTextControl *ptc = NewTextControl(std::string(60, 'x').c_str(), {0, 0, 100, 60});
  Idle();
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, ptc);
  const PIX pixW = boxClient.x1 - boxClient.x0;
  Place(ptc, 0, 20);
  // Place() only writes the markers; this call does the scrolling.
  ptc->OnCursorMoved();
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, ptc);
  const PIX pixX = PIX(ptc->GetCursorPixel().x);
  // Character 20 is 20 * 5 = 100 pixels into the text, behind the left margin of 8.
  EXPECT_EQ(pixX, 8 + 100);
  EXPECT_EQ(pixX - vOffset.x, pixW - 50);
  // Back near the left edge it scrolls the other way.
  Place(ptc, 0, 2);
  ptc->OnCursorMoved();
  guiGetNodePhysicalOffset(vOffset, ptc);
  // Character 2 is at pixel 18, less than 50 from the left end of the text, so the offset comes to
  // rest at 0 and not below it.
  EXPECT_EQ(vOffset.x, 0);
}

TEST_F(TextControl, RunsSplitAtTheCursorAndTheAnchor) {
  CTextControl *ptc = NewTextControl("abcdef");
  // The two markers cut the line into the runs 0 to 1, 1 to 4 and 4 to 6, so the selected part is
  // a run of its own.
  Select(ptc, 0, 1, 0, 4);
  const CTextLineLayout tll = Layout(ptc, 0);
  ASSERT_EQ(tll.tll_aiRunStarts.Count(), 3);
  EXPECT_EQ(tll.tll_aiRunStarts[0], 0);
  EXPECT_EQ(tll.tll_aiRunStarts[1], 1);
  EXPECT_EQ(tll.tll_aiRunStarts[2], 4);
  // 4 * 5 = 20: the margin is not part of layout positions.
  EXPECT_EQ(tll.tll_avRunPositions[2].x, 20.0f);
}

TEST_F(TextControl, IdleNoticesChangesMadeElsewhere) {
  CTextControl *ptc = NewTextControl("ab");
  INDEX ctChanged = 0;
  // NewTextControl() has already run an idle pass, so binding the first document is not counted
  // here.
  guiSubscribeEvent(
      ptc, Id("Text changed"), &ctChanged,
      [](void *pv, CGuiObject *) -> ULONG {
        (*static_cast<INDEX *>(pv))++;
        return 1;
      },
      "Desc.Test");
  Idle();
  EXPECT_EQ(ctChanged, 0);
  // This changes the document, not the control. The control finds out in the idle pass, by its
  // revision, and sends one event however many lines changed.
  tcf_ptxt->SetText("a\nb\nc");
  Idle();
  EXPECT_EQ(ctChanged, 1);
  EXPECT_EQ(ptc->tc_sqSeenRevision, tcf_ptxt->GetChangeCount());
}

TEST_F(TextControlPaint, AnEmptyDocumentPaintsTheBackgroundAndTheCaret) {
  OpenCanvas(40, 20);
  CTextControl *ptc = NewTextControl("");
  ptc->PaintContent(cf_pdp);
  for (PIX y = 0; y < 9; y++) {
    // The caret is two pixels wide, on both sides of the text's left edge at 8, and as tall as the
    // font.
    EXPECT_EQ(At(7, y), 0u) << y;
    EXPECT_EQ(At(8, y), 0u) << y;
  }
  EXPECT_EQ(At(6, 0), WHITE_PIXEL);
  EXPECT_EQ(At(9, 0), WHITE_PIXEL);
  // All 800 pixels but the caret's 18 are background, so nothing else was painted.
  EXPECT_EQ(CountColor(WHITE_PIXEL), 40 * 20 - 2 * 9);
}

TEST_F(TextControlPaint, ASelectedLineBreakPaintsAsASpace) {
  OpenCanvas(60, 20);
  CTextControl *ptc = NewTextControl("ab\ncd");
  Select(ptc, 0, 1, 1, 0);
  ptc->tc_bCursorShown = FALSE;
  // Without blending, the canvas holds the exact colours that are counted below.
  gfx_ftAPI.DisableBlend();
  ptc->PaintContent(cf_pdp);
  // "b" at 13, its line break as a space at 18 .. 22 in the selection colour.
  const Box2l boxBreak = {18, 0, 23, 9};
  EXPECT_EQ(CountColor(0xFFDFDFDFu, &boxBreak), 5 * 9);
  const Box2l boxA = {8, 0, 13, 9};
  EXPECT_EQ(CountColor(0xFFDFDFDFu, &boxA), 0);
  const Box2l boxB = {13, 0, 18, 9};
  EXPECT_GT(CountColor(0xFFFF0000u, &boxB), 0);
}

TEST_F(TextControlPaint, AnAttributePastTheTableUsesAttributeZerosFont) {
  CTextControl *ptc = NewTextControl("ab");
  tcf_ptxt->txt_aatAttributes[0].at_idFont = Id("Font.Default_Bold");
  // Attribute 7 has no entry, so entry 0 supplies the font. Once the table is empty, even
  // attribute 0 falls back to "Font.Default_Fixed".
  EXPECT_EQ(ptc->GetAttributeFont(7), guiGetFont(Id("Font.Default_Bold")));
  EXPECT_EQ(ptc->GetAttributeFont(0), guiGetFont(Id("Font.Default_Bold")));
  tcf_ptxt->txt_aatAttributes.Clear();
  EXPECT_EQ(ptc->GetAttributeFont(0), guiGetFont(Id("Font.Default_Fixed")));
}

TEST_F(TextControlPaint, GoToLineClampsTheTypedNumber) {
  CTextControl *ptc = NewTextControl("a\nb\nc\nd\ne");
  const FLOAT fNaN = std::numeric_limits<FLOAT>::quiet_NaN();
  const FLOAT fInf = std::numeric_limits<FLOAT>::infinity();
  // Typed numbers start at 1, so 3 means index 2. Finite numbers clamp to the first or last line,
  // even 3e38, which no integer index could hold; NaN and the infinities are ignored.
  const struct {
    FLOAT fNumber;
    INDEX iLine;
  } acase[] = {{0.0f, 0}, {-5.0f, 0}, {3.0f, 2}, {99.0f, 4}, {3e38f, 4}, {fNaN, 2}, {fInf, 2}, {-fInf, 2}};
  for (const auto &c : acase) {
    Place(ptc, 2, 1);
    ptc->GoToLineNumber(c.fNumber);
    EXPECT_EQ(ptc->tc_ptmCursor->tm_iHardLine, c.iLine) << c.fNumber;
    EXPECT_EQ(ptc->tc_ptmCursor->tm_iCharacter, std::isfinite(c.fNumber) ? 0 : 1) << c.fNumber;
    EXPECT_EQ(Pos(ptc->tc_ptmAnchor), Pos(ptc->tc_ptmCursor)) << c.fNumber;
  }
  // Not confirmed: nothing moves.
  WindowedRoot();
  Place(ptc, 1, 1);
  QueueKey(SC_ESCAPE);
  ptc->GoToLine();
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "1,1");
}

TEST_F(TextControlPaint, ReplaceTwiceReusesAndRetargetsOneDialog) {
  CTextControl *ptcA = NewTextControl("abc");
  // The next NewTextControl() points tcf_ptxt at another document; this keeps the first one
  // referenced.
  Ptr<CText> ptxtA = tcf_ptxt;
  CTextControl *ptcB = NewTextControl("def", {0, 100, 200, 192});
  ptcA->OpenReplaceDialog();
  CReplaceDialog *prd = guiFindReplaceDialog();
  ASSERT_NE(prd, nullptr);
  EXPECT_EQ(prd->rd_htcTarget.Get(), ptcA);
  EXPECT_STREQ(prd->rd_sdvFindText.sdv_strValue.Text(), "abc");
  ptcB->OpenReplaceDialog();
  EXPECT_EQ(guiFindReplaceDialog(), prd);
  EXPECT_EQ(prd->rd_htcTarget.Get(), ptcB);
  // It keeps its text.
  EXPECT_STREQ(prd->rd_sdvFindText.sdv_strValue.Text(), "abc");
  // Its target gone, it closes on idle.
  guiTerminateNode(ptcB);
  // The destruction has to run before the idle pass, in which the dialog finds its target gone.
  guiRunDeferredDestruction();
  Idle();
  EXPECT_EQ(guiFindReplaceDialog(), nullptr);
}

TEST_F(TextControlCursor, CursorLeftAndRightCollapseASelection) {
  CTextControl *ptc = NewTextControl("abcdef");
  Focus(ptc);
  // With a selection, Left goes to its lower end and Right to its upper end, whichever end holds
  // the cursor. From anchor 1 and cursor 4, Left gives 1, not 3.
  const struct {
    SLONG slKey;
    INDEX iAnchor, iCursor;
    const char *strExpected;
  } acase[] = {
      {KEY_LEFT, 4, 1, "0,1"},   // made right to left
      {KEY_LEFT, 1, 4, "0,1"},
      {KEY_RIGHT, 4, 1, "0,4"},
      {KEY_RIGHT, 1, 4, "0,4"},
      {KEY_LEFT, 3, 3, "0,2"},   // no selection: one step
  };
  for (const auto &c : acase) {
    Select(ptc, 0, c.iAnchor, 0, c.iCursor);
    Press(c.slKey);
    EXPECT_EQ(Pos(ptc->tc_ptmCursor), c.strExpected) << c.iAnchor << "," << c.iCursor;
    EXPECT_EQ(Pos(ptc->tc_ptmAnchor), c.strExpected) << c.iAnchor << "," << c.iCursor;
  }
}

TEST_F(TextControlCursor, SelectWordTakesTheRunOfLikeBytes) {
  CTextControl *ptc = NewTextControl("abc_1 def");
  Focus(ptc);
  // Letters, digits and the underscore form one run, so character 3 selects "abc_1". The byte at
  // the cursor decides: at 5, right behind the word, the space is taken.
  const struct {
    INDEX iCursor;
    const char *strAnchor, *strCursor;
  } acase[] = {{3, "0,0", "0,5"}, {5, "0,5", "0,6"}, {7, "0,6", "0,9"}};
  for (const auto &c : acase) {
    Place(ptc, 0, c.iCursor);
    Press(KEY_W, CTRL);
    EXPECT_EQ(Pos(ptc->tc_ptmAnchor), c.strAnchor) << c.iCursor;
    EXPECT_EQ(Pos(ptc->tc_ptmCursor), c.strCursor) << c.iCursor;
  }
}

TEST_F(TextControlCursor, SelectAllThenCancelLeavesTheCursorAtTheEnd) {
  CTextControl *ptc = NewTextControl("ab\ncde");
  Focus(ptc);
  Press(KEY_A, CTRL);
  EXPECT_EQ(Pos(ptc->tc_ptmAnchor), "0,0");
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "1,3");
  // The selection collapses onto the cursor, not back to where the cursor was before Ctrl+A.
  Press(KEY_ESCAPE);
  EXPECT_EQ(Pos(ptc->tc_ptmAnchor), "1,3");
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "1,3");
}

TEST_F(TextControlCursor, ChangeAttributesCyclesThroughTheTable) {
  CTextControl *ptc = NewTextControl("abc");
  // Two more entries make three, so the cycle runs 1, 2, 0 and starts over.
  tcf_ptxt->txt_aatAttributes.Push();
  tcf_ptxt->txt_aatAttributes.Push();
  Focus(ptc);
  Select(ptc, 0, 0, 0, 2);
  for (INDEX iExpected : {1, 2, 0, 1}) {
    Press(KEY_TILDE, CTRL | ALT);
    EXPECT_EQ(ptc->tc_ubAttributeCycle, iExpected);
    EXPECT_EQ(tcf_ptxt->txt_chlHardLines[0]->hl_aubAttributes[1], iExpected);
    // The selection's end is exclusive: byte 2 keeps its attribute.
    EXPECT_EQ(tcf_ptxt->txt_chlHardLines[0]->hl_aubAttributes[2], 0);
  }
  // Without attributes nothing happens.
  tcf_ptxt->txt_aatAttributes.Clear();
  ptc->ChangeAttributes();
  EXPECT_EQ(ptc->tc_ubAttributeCycle, 1);
}

TEST_F(TextControlCursor, AReadOnlyFileGivesAReadOnlyDocument) {
  af_tt.WriteFile("Locked.txt", "fixed\n");
  const std::string strPath = af_tt.Path("Locked.txt");
  ASSERT_EQ(chmod(strPath.c_str(), 0444), 0);
  // The cast to CText below relies on this type being there when the file is obtained.
  txtCreateTextFileType();
  CResourceFile *prf = resObtainResourceFile(("$" + strPath).c_str());
  ASSERT_NE(prf, nullptr);
  Ptr<CResource> pres = prf->GetDefaultResource();
  ASSERT_NE(pres.Get(), nullptr);
  CTextControl *ptc = NewTextControl("x");
  ptc->SetText(static_cast<CText *>(pres.Get()));
  EXPECT_TRUE(ptc->tc_ulFlags & TCF_READ_ONLY);
  chmod(strPath.c_str(), 0644);
}

TEST_F(TextControlCursor, TheCaretBlinksWhileActive) {
  // Timers come from the window layer: it needs a window, and the activation
  // must run in a windowed idle pass (the windowless one sets no timers).
  OpenCanvas(100, 50);
  wndSetMainWindow(cf_pwnd);  // destroying the window in TearDown clears it
  CTextControl *ptc = NewTextControl("abc");
  // Focus() would run the windowless idle pass, so the focus is set and the windowed pass run
  // separately.
  guiSetFocusedControl(ptc);
  guiRunIdle(FALSE);
  EXPECT_NE(guiFindTimer(Id("Cursor timer"), ptc), nullptr);
  EXPECT_TRUE(ptc->tc_bCursorShown);
  // Each tick of this timer flips the caret, starting from shown.
  EXPECT_TRUE(ptc->OnTimer(Id("Cursor timer")));
  EXPECT_FALSE(ptc->tc_bCursorShown);
  EXPECT_TRUE(ptc->OnTimer(Id("Cursor timer")));
  EXPECT_TRUE(ptc->tc_bCursorShown);
  EXPECT_FALSE(ptc->OnTimer(Id("Other timer")));
  // Leaves the caret hidden, so that the key press below has to bring it back.
  ptc->OnTimer(Id("Cursor timer"));
  EXPECT_FALSE(ptc->tc_bCursorShown);
  Press(KEY_RIGHT);
  EXPECT_TRUE(ptc->tc_bCursorShown);
  guiSetFocusedControl(nullptr);
  // Losing the focus takes effect in the idle pass, which drops the timer and hides the caret.
  guiRunIdle(FALSE);
  EXPECT_EQ(guiFindTimer(Id("Cursor timer"), ptc), nullptr);
  EXPECT_FALSE(ptc->tc_bCursorShown);
}

namespace {
class TextControlReadOnly : public TextControlFixture {};
}  // namespace

TEST_F(TextControlReadOnly, BindingADocumentTakesTheFlagFromIt) {
  af_tt.WriteFile("Locked.txt", "fixed\n");
  const std::string strPath = af_tt.Path("Locked.txt");
  ASSERT_EQ(chmod(strPath.c_str(), 0444), 0);
  txtCreateTextFileType();
  CResourceFile *prf = resObtainResourceFile(("$" + strPath).c_str());
  ASSERT_NE(prf, nullptr);
  Ptr<CResource> pres = prf->GetDefaultResource();
  ASSERT_NE(pres.Get(), nullptr);
  CTextControl *ptc = NewTextControl("ab");
  Ptr<CText> ptxtWritable = tcf_ptxt;
  ptc->SetText(static_cast<CText *>(pres.Get()));
  // The flag is read when the document is bound: making the file writable again does not clear it.
  chmod(strPath.c_str(), 0644);
  ASSERT_TRUE(ptc->tc_ulFlags & TCF_READ_ONLY);
  // A document in no file, bound after the read-only one, takes edits.
  ptc->SetText(ptxtWritable);
  // Binding must clear the flag as well as set it, or the control would go on refusing edits.
  EXPECT_FALSE(ptc->tc_ulFlags & TCF_READ_ONLY);
  Place(ptc, 0, 2);
  EXPECT_TRUE(ptc->InsertText("c"));
  // Whole() reads tcf_ptxt, which is still the first document; binding another to the control did
  // not change it.
  EXPECT_EQ(Whole(), "abc");
}
