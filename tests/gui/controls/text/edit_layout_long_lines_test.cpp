// Layout and caret placement of the edit box walk the text once, however
// long its lines: the lines, sizes and points are those of the box's rules,
// for short texts and for a paste of a megabyte, in the edit box and in the
// text control alike.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/clipboard/clipboard.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/controls/text/text_control_fixture.h"

namespace {
class EditLayoutLongLines : public TextControlFixture {
protected:
  CEditControl *NewBox(const Box2l &box = {0, 0, 200, 60}) {
    CEditControl *pec = guiAsEditControl(guiCreateControl(af_pgnRoot, Id("Control.TextBox"), box, IDENT()));
    EXPECT_NE(pec, nullptr);
    return pec;
  }
  static void PutOnClipboard(const std::string &str) {
    sysSetClipboardText(strGetStringDataType(), sysNewClipboardString(str.c_str()));
  }
};

// The box's line rules walked over the text directly: a break ends its line
// (CR LF and LF CR as one), and with word wrap a character that overflows
// ends the line at the space before the last break opportunity, else before
// itself.
std::vector<std::pair<INDEX, INDEX>> RuleLines(CEditControl *pec, PIX pixAvailable) {
  const WCHAR *pwc = pec->ec_wstrText.Text();
  const INDEX ct = pec->ec_wstrText.Length();
  CFontInstance *pfi = pec->GetFontInstance();
  const auto At = [&](INDEX i) { return i < ct ? pwc[i] : WCHAR(0); };
  const auto Width = [&](WCHAR wc) { return PIX(pfi->GetCharacter(wc)->fc_ulScrCellWidth); };
  const BOOL bWrap = pec->ec_bWordWrap && !pec->ec_bSingleLine;
  std::vector<std::pair<INDEX, INDEX>> aLines;
  INDEX iStart = 0, iOpportunity = -1;
  PIX pixPen = pec->ec_pixMarginLeft;
  for (INDEX i = 0; i <= ct; i++) {
    const WCHAR wc = At(i);
    if (i == ct) {
      aLines.push_back({iStart, ct});
      break;
    }
    if (wc == 13 || wc == 10) {
      const INDEX iEnd = At(i + 1) == (wc == 13 ? 10 : 13) ? i + 1 : i;
      aLines.push_back({iStart, iEnd});
      if (pec->ec_bSingleLine) break;
      iStart = iEnd + 1;
      i = iEnd;
      pixPen = pec->ec_pixMarginLeft;
      iOpportunity = -1;
      continue;
    }
    if (!bWrap) continue;
    if (pixPen + Width(wc) > pixAvailable && i != iStart) {
      const INDEX iEnd = iOpportunity >= 0 ? iOpportunity : i - 1;
      aLines.push_back({iStart, iEnd});
      iStart = iEnd + 1;
      i = iEnd;
      pixPen = pec->ec_pixMarginLeft;
      iOpportunity = -1;
      continue;
    }
    pixPen += Width(wc);
    if (wc == ' ' && At(i + 1) != ' ') iOpportunity = i;
  }
  return aLines;
}

// The caret point of an index by the rules: the widths from its line's start.
Vector2l RulePoint(CEditControl *pec, const std::vector<std::pair<INDEX, INDEX>> &aLines, INDEX iIndex) {
  INDEX iLine = INDEX(aLines.size()) - 1;
  for (size_t i = 0; i < aLines.size(); i++) {
    if (aLines[i].first <= iIndex && iIndex <= aLines[i].second) {
      iLine = INDEX(i);
      break;
    }
  }
  CFontInstance *pfi = pec->GetFontInstance();
  PIX pixX = pec->ec_pixMarginLeft;
  for (INDEX i = aLines[iLine].first; i < iIndex; i++) {
    pixX += PIX(pfi->GetCharacter(pec->ec_wstrText.Text()[i])->fc_ulScrCellWidth);
  }
  return {pixX, iLine * pfi->GetFont()->fnt_pixScrCellHeight + pec->ec_pixMarginTop};
}

std::string Words(size_t ct) {
  std::string str;
  for (size_t i = 0; str.size() < ct; i++) str += "word" + std::to_string(i % 1000) + (i % 7 == 0 ? "  " : " ");
  str.resize(ct);
  return str;
}

std::string Repeated(const char *strPiece, size_t ctTimes) {
  std::string str;
  for (size_t i = 0; i < ctTimes; i++) str += strPiece;
  return str;
}
}  // namespace

TEST_F(EditLayoutLongLines, LinesSizesAndPointsFollowTheRules) {
  CEditControl *pec = NewBox({0, 0, 400, 200});
  ASSERT_NE(pec, nullptr);
  ASSERT_NE(pec->GetFontInstance(), nullptr);
  const struct {
    std::string strText;
    BOOL bWrap;
    PIX pixAvailable;
  } aCases[] = {
      {"ab cd  ef\r\ngh\n\rij\rk\n", TRUE, 31},
      {"ab cd  ef\r\ngh\n\rij\rk\n", FALSE, 31},
      {"", FALSE, 100},
      {std::string(50000, 'x'), FALSE, 400},
      {Words(50000), TRUE, 400},
      {Words(50000), FALSE, 400},
      {Repeated("line\r\n", 5000), TRUE, 400},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strText.substr(0, 24) + " (" + std::to_string(c.strText.size()) + ")");
    pec->SetWordWrap(c.bWrap);
    pec->SetText(c.strText.c_str());
    std::vector<EditLine> ael;
    pec->BreakLines(c.pixAvailable, ael);
    std::vector<std::pair<INDEX, INDEX>> aLines;
    for (const EditLine &el : ael) aLines.push_back({el.el_iStart, el.el_iEnd});
    const std::vector<std::pair<INDEX, INDEX>> aRuleLines = RuleLines(pec, c.pixAvailable);
    ASSERT_EQ(aLines, aRuleLines);
    // The size of a box whose lines are those: the widest line and the count.
    Vector2l vSize;
    pec->ComputeLogicalSize(vSize, {0, 0, c.pixAvailable + pec->ec_pixMarginLeft, 100});
    PIX pixWidest = 0;
    for (const auto &line : aRuleLines) {
      pixWidest = std::max(pixWidest, RulePoint(pec, aRuleLines, line.second).x - pec->ec_pixMarginLeft);
    }
    EXPECT_EQ(vSize.x, pec->ec_pixMarginLeft + pixWidest);
    EXPECT_EQ(vSize.y, pec->ec_pixMarginTop + PIX(aRuleLines.size()) * pec->GetFontInstance()->GetFont()->fnt_pixScrCellHeight);
    // Caret points where the box's own client width breaks the lines.
    Box2l boxClient;
    guiGetNodeClientBox(boxClient, pec);
    const std::vector<std::pair<INDEX, INDEX>> aClientLines =
        RuleLines(pec, boxClient.x1 - boxClient.x0 - pec->ec_pixMarginLeft);
    std::vector<EditLine> aelClient;
    pec->BreakClientLines(aelClient);
    ASSERT_EQ(aelClient.size(), aClientLines.size());
    const INDEX ct = pec->ec_wstrText.Length();
    for (INDEX i : {INDEX(0), INDEX(1), ct / 3, ct / 2, ct - 1, ct}) {
      if (i < 0 || i > ct) continue;
      SCOPED_TRACE(i);
      const Vector2l vRule = RulePoint(pec, aClientLines, i);
      const Vector2l vCaret = pec->CaretPoint(i);
      EXPECT_EQ(vCaret.x, vRule.x);
      EXPECT_EQ(vCaret.y, vRule.y);
    }
  }
}

TEST_F(EditLayoutLongLines, AMegabytePasteLandsWholeInBothControls) {
  const std::string strPaste = Words(1000000);
  PutOnClipboard(strPaste);
  CEditControl *pec = NewBox();
  ASSERT_NE(pec, nullptr);
  guiSetFocusedControl(pec);
  pec->SetText("");
  pec->Paste();
  Idle();
  EXPECT_EQ(pec->ec_wstrText.Length(), INDEX(strPaste.size()));
  EXPECT_EQ(pec->ec_iCursor, INDEX(strPaste.size()));
  EXPECT_EQ(pec->CaretPoint(pec->ec_iCursor).x, pec->ec_pixMarginLeft + 5 * PIX(strPaste.size()));
  pec->CursorLeft();
  EXPECT_EQ(pec->ec_iCursor, INDEX(strPaste.size()) - 1);
  pec->CursorWord(-1);
  EXPECT_EQ(pec->ec_iCursor, INDEX(strPaste.rfind(' ')) + 1);

  CTextControl *ptc = NewTextControl("");
  ASSERT_NE(ptc, nullptr);
  ptc->tc_ulFlags &= ~ULONG(TCF_WORD_WRAP);
  Focus(ptc);
  ptc->Paste();
  Idle();
  EXPECT_EQ(Whole(), strPaste);
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "0," + std::to_string(strPaste.size()));
  EXPECT_EQ(ptc->GetCursorPixel().x, FLOAT(ptc->tc_pixLeftMargin) + 5.0f * FLOAT(strPaste.size()));
  ptc->CursorLeft();
  EXPECT_EQ(Pos(ptc->tc_ptmCursor), "0," + std::to_string(strPaste.size() - 1));
}
