#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/meta/types/declare.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/basic/label_control.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/gfx/gfx_api_table.h"
#include "tests/gui/controls/event_counter.h"
#include "tests/gui/controls/text/edit_box_fixture.h"
#include "tests/support/code_guard_counter.h"

MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CEditTestRecord, CObject, 1)
    MD_MEMBER(CString, etr_strText, 1, SMF_BROWSE)
    MD_MEMBER(FLOAT, etr_fValue, 2, 0)
    MD_MEMBER(UBYTE, etr_ubValue, 3, 0)
    MD_MEMBER(SBYTE, etr_sbValue, 4, 0)
    MD_MEMBER(DOUBLE, etr_dValue, 5, 0)
  MD_END_CLASS()
}

namespace {
typedef EditBoxFixture EditBox;

std::vector<std::pair<INDEX, INDEX>> Lines(CEditControl *pec, PIX pixAvailable) {
  std::vector<EditLine> ael;
  pec->BreakLines(pixAvailable, ael);
  std::vector<std::pair<INDEX, INDEX>> aLines;
  for (const EditLine &el : ael) aLines.push_back({el.el_iStart, el.el_iEnd});
  return aLines;
}
}  // namespace

TEST_F(EditBox, TypesDecideModesAndDecorations) {
  const struct {
    const char *strType;
    BOOL bSingleLine;
    BOOL bTrim;
    BOOL bFilled;
    BOOL bBorder;
    BOOL bScroll;
    BOOL bLabel;
    BOOL bStrip;
  } acase[] = {
      {"Control.TextBox", FALSE, FALSE, TRUE, TRUE, TRUE, FALSE, FALSE},
      {"Control.TextBox_Labeled", FALSE, FALSE, TRUE, TRUE, TRUE, TRUE, FALSE},
      {"Control.TextBox_SL", TRUE, FALSE, TRUE, TRUE, FALSE, FALSE, FALSE},
      {"Control.TextBox_SL_VC", TRUE, FALSE, TRUE, TRUE, FALSE, FALSE, TRUE},
      {"Control.TextBox_Labeled_SL", TRUE, TRUE, TRUE, TRUE, FALSE, TRUE, FALSE},
      {"Control.TextBox_Labeled_SL_VC", TRUE, TRUE, TRUE, TRUE, FALSE, TRUE, TRUE},
      {"Control.TextBox_Thin_SL", TRUE, TRUE, FALSE, TRUE, FALSE, FALSE, FALSE},
      {"Control.TextBox_Naked", FALSE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE},
      {"Control.TextBox_Naked_SL", TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE},
      {"Control.TextBox_Naked_SL_VC", TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, TRUE},
  };
  for (const auto &c : acase) {
    CEditControl *pec = NewBox(c.strType);
    ASSERT_NE(pec, nullptr);
    EXPECT_EQ(guiGetControlStyle(pec), Id("Edit control")) << c.strType;
    EXPECT_EQ(Text(pec), "Text box") << c.strType;
    EXPECT_EQ(pec->ec_bSingleLine, c.bSingleLine) << c.strType;
    EXPECT_EQ((pec->ec_ulControlFlags & ECF_TRIM_SPACES) != 0, c.bTrim) << c.strType;
    EXPECT_EQ(pec->ec_idEditBackColor != IDENT(), c.bFilled) << c.strType;
    EXPECT_EQ(guiGetBorderDecorator(pec, IDENT()) != nullptr, c.bBorder) << c.strType;
    EXPECT_EQ(guiGetHolderDecorator(pec, Id("@@ Text control label holder decorator @@"), 0) != nullptr, c.bLabel)
        << c.strType;
    // The strip is a right-hand holder of 18 pixels.
    BOOL bStrip = FALSE;
    BOOL bScroll = FALSE;
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(pec, apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      bScroll |= guiIsObjectOfType(apgn[i], mdGetType<CScrollDecorator>());
      CHolderDecorator *phd = guiIsObjectOfType(apgn[i], mdGetType<CHolderDecorator>())
                                  ? static_cast<CHolderDecorator *>(apgn[i])
                                  : nullptr;
      if (phd != nullptr && phd->hd_gns == GNS_RIGHT) bStrip = phd->hd_slSize == 18;
    }
    EXPECT_EQ(bStrip, c.bStrip) << c.strType;
    EXPECT_EQ(bScroll, c.bScroll) << c.strType;
    EXPECT_NE(guiGetActivationAugment(pec), nullptr);
    EXPECT_NE(guiGetTabStopAugment(pec), nullptr);
    EXPECT_NE(guiGetCommandRouterAugment(pec), nullptr);
  }
}

TEST_F(EditBox, LineBreaks) {
  CEditControl *pec = NewBox("Control.TextBox");
  const struct {
    const char *strText;
    BOOL bSingleLine;
    std::vector<std::pair<INDEX, INDEX>> aLines;
  } acase[] = {
      {"ab\r\ncd", FALSE, {{0, 3}, {4, 6}}},
      {"ab\n\rcd", FALSE, {{0, 3}, {4, 6}}},
      {"ab\rcd", FALSE, {{0, 2}, {3, 5}}},
      {"ab\ncd", FALSE, {{0, 2}, {3, 5}}},
      {"a\n\nb", FALSE, {{0, 1}, {2, 2}, {3, 4}}},
      {"ab\r\ncd\nef", TRUE, {{0, 3}}},
      {"", FALSE, {{0, 0}}},
  };
  for (const auto &c : acase) {
    pec->ec_bSingleLine = c.bSingleLine;
    pec->SetText(c.strText);
    EXPECT_EQ(Lines(pec, 1000), c.aLines) << c.strText;
  }
}

TEST_F(EditBox, WordWrap) {
  // Five pixels a character; the pen starts at the one-pixel margin.
  CEditControl *pec = NewBox("Control.TextBox");
  pec->SetWordWrap(TRUE);
  const struct {
    const char *strText;
    PIX pixAvailable;
    std::vector<std::pair<INDEX, INDEX>> aLines;
  } acase[] = {
      // A run of spaces stays on the line it ends.
      {"ab   cdef", 31, {{0, 4}, {5, 9}}},
      // A character wider than the box forms its own line.
      {"ab", 4, {{0, 0}, {1, 2}}},
      // A long word is cut where it overflows.
      {"abcdefgh", 21, {{0, 3}, {4, 8}}},
      {"ab cd ef", 31, {{0, 5}, {6, 8}}},
  };
  for (const auto &c : acase) {
    pec->SetText(c.strText);
    EXPECT_EQ(Lines(pec, c.pixAvailable), c.aLines) << c.strText;
  }
  // Without wrap, or in a single line, nothing wraps.
  pec->SetWordWrap(FALSE);
  EXPECT_EQ(Lines(pec, 21), (std::vector<std::pair<INDEX, INDEX>>{{0, 8}}));
}

TEST_F(EditBox, FocusingASingleLineBoxSelectsAllAndTypingReplacesIt) {
  CEditControl *pec = NewBox("Control.TextBox_SL");
  pec->SetText("abc");
  INDEX ctChanged = 0;
  guiSubscribeEvent(pec, Id("Text changed event"), &ctChanged, &CountEvent);
  // A request to modify the box gives it the focus.
  EXPECT_TRUE(guiSendMessage(pec, Id("Message.ModificationRequested")));
  Idle();
  ASSERT_TRUE(pec->IsFocused());
  // The caret blinks with the box's timer only.
  EXPECT_TRUE(pec->ec_bCaretShown);
  EXPECT_TRUE(pec->OnTimer(Id("Cursor timer")));
  EXPECT_FALSE(pec->ec_bCaretShown);
  EXPECT_FALSE(pec->OnTimer(Id("Other timer")));
  EXPECT_EQ(pec->ec_iSelStart, 0);
  EXPECT_EQ(pec->ec_iSelEnd, 3);
  EXPECT_TRUE(Type(pec, 0x40, "z"));
  EXPECT_EQ(Text(pec), "z");
  EXPECT_EQ(pec->ec_iCursor, 1);
  EXPECT_FALSE(pec->IsSelectionValid());
  EXPECT_EQ(ctChanged, 2);  // the selection removed, the character inserted
  // Invisible marks and control characters type nothing.
  EXPECT_FALSE(Type(pec, 0x41, "\xe2\x80\x8b"));
  EXPECT_FALSE(Type(pec, 0x63, "\t"));
  EXPECT_EQ(Text(pec), "z");
  // The release of the key that typed is consumed, others are not.
  EXPECT_TRUE(pec->OnKeyboard(KET_KEY_RELEASE, 0x40, 0));
  EXPECT_FALSE(pec->OnKeyboard(KET_KEY_RELEASE, 0x40, 0));
  EXPECT_FALSE(pec->OnKeyboard(KET_KEY_RELEASE, 0x41, 0));
  // Nothing is typed while Ctrl is held.
  HoldModifiers(WND_MOD_CONTROL);
  EXPECT_FALSE(Type(pec, 0x30, "a"));
  HoldModifiers(WND_MOD_CONTROL, FALSE);
  // A read-only box takes no typing.
  pec->SetReadOnly(TRUE);
  EXPECT_TRUE(Type(pec, 0x30, "a"));
  EXPECT_EQ(Text(pec), "z");
}

TEST_F(EditBox, CursorIsHeldWithinTheText) {
  CEditControl *pec = NewBox("Control.TextBox");
  pec->SetText("hello");
  for (const auto &c : std::vector<std::pair<INDEX, INDEX>>{{1000, 5}, {3, 3}, {-4, 0}}) {
    pec->SetCursorPos(c.first);
    EXPECT_EQ(pec->ec_iCursor, c.second) << c.first;
  }
  EXPECT_EQ(std::string(pec->GetTextRange(1, 3).Text()), "ell");
  EXPECT_EQ(std::string(pec->GetTextRange(-1, 3).Text()), "");
  EXPECT_EQ(std::string(pec->GetTextRange(1, 0).Text()), "");
}

TEST_F(EditBox, ClicksAndDragsSelect) {
  CEditControl *pec = NewBox("Control.TextBox_Naked_SL", {10, 10, 200, 30});
  pec->SetText("foo bar baz");
  // x = 1 + 5 * 5 + 1: just after the middle of 'b' at index 4 of "bar".
  Mouse({10 + 1 + 25 + 1, 15}, MET_LMOUSE_DOWN);
  EXPECT_EQ(pec->ec_iCursor, 5);
  HoldModifiers(WND_MOD_LBUTTON);
  Mouse({10 + 1 + 45, 15}, MET_MOUSE_MOVE);
  EXPECT_EQ(pec->ec_iSelStart, 5);
  EXPECT_EQ(pec->ec_iSelEnd, 9);
  HoldModifiers(WND_MOD_LBUTTON, FALSE);
  Mouse({10 + 1 + 45, 15}, MET_LMOUSE_UP);
  EXPECT_EQ(pec->ec_ulMouseFlags, 0u);
  // Shift and a click move the end at the cursor: (5, 9) becomes (0, 5).
  HoldModifiers(WND_MOD_SHIFT);
  Mouse({10 + 1 + 2, 15}, MET_LMOUSE_DOWN);
  Mouse({10 + 1 + 2, 15}, MET_LMOUSE_UP);
  HoldModifiers(WND_MOD_SHIFT, FALSE);
  EXPECT_EQ(pec->ec_iSelStart, 0);
  EXPECT_EQ(pec->ec_iSelEnd, 5);
  // A double click (after the click that placed the cursor) selects the
  // word under the cursor.
  pec->OnMouse(MET_LMOUSE_DOWN, {1 + 27, 5});
  pec->OnMouse(MET_LMOUSE_UP, {1 + 27, 5});
  pec->OnMouse(MET_LMOUSE_DOWN2X, {1 + 27, 5});
  pec->OnMouse(MET_LMOUSE_UP, {1 + 27, 5});
  EXPECT_EQ(std::string(pec->GetSelectedText().Text()), "bar");
}

TEST_F(EditBox, PaintsBackgroundSelectionAndCaret) {
  OpenCanvas(120, 20);
  SetColor("Color.Back_Accent", 0xFF102030u);
  SetColor("Color.Back_Normal", 0xFF405060u);
  SetColor("Color.Text_Normal", 0xFF00FF00u);
  CEditControl *pec = NewBox("Control.TextBox_Naked_SL", {0, 0, 120, 20});
  pec->SetText("abcdef");
  Idle();
  // An editable naked box is not filled; a read-only one is.
  pec->PaintContent(cf_pdp);
  EXPECT_EQ(CountColor(0xFF102030u), 0);
  pec->SetReadOnly(TRUE);
  ClearCanvas();
  pec->PaintContent(cf_pdp);
  EXPECT_GT(CountColor(0xFF405060u), 0);
  pec->SetReadOnly(FALSE);
  // Selected text is red only while focused; what follows keeps its colour.
  pec->ec_iSelStart = 1;
  pec->ec_iSelEnd = 3;
  const Box2l boxSelected = {6, 0, 16, 20};
  const Box2l boxAfter = {16, 0, 31, 20};
  ClearCanvas();
  pec->PaintContent(cf_pdp);
  EXPECT_EQ(CountColor(0xFFFF0000u), 0);
  Focus(pec);
  pec->ec_iSelStart = 1;
  pec->ec_iSelEnd = 3;
  pec->ec_bCaretShown = FALSE;
  ClearCanvas();
  pec->PaintContent(cf_pdp);
  EXPECT_GT(CountColor(0xFFFF0000u, &boxSelected), 0);
  EXPECT_GT(CountColor(0xFFBFBFBFu, &boxSelected), 0);
  EXPECT_EQ(CountColor(0xFFFF0000u, &boxAfter), 0);
  EXPECT_GT(CountColor(0xFF00FF00u, &boxAfter), 0);
  // The caret: two pixels of colour 0 over the highlight at the cursor.
  pec->ec_iCursor = 3;
  pec->ec_bCaretShown = TRUE;
  ClearCanvas();
  pec->PaintContent(cf_pdp);
  EXPECT_EQ(At(16, 5), 0u);
  EXPECT_EQ(At(15, 5), 0xFFBFBFBFu);
  // A disabled box prints grey.
  guiDisableControl(pec);
  ClearCanvas();
  pec->PaintContent(cf_pdp);
  EXPECT_GT(CountColor(0xFF7F7F7Fu), 0);
  EXPECT_EQ(CountColor(0xFF00FF00u), 0);
}

// Glyphs are drawn through the font's alpha, whatever blending the frame's
// earlier drawing left: between a glyph's strokes the background stays.
TEST_F(EditBox, TextIsBlendedOverTheBackground) {
  OpenCanvas(120, 20);
  SetColor("Color.Back_Normal", 0xFF405060u);
  SetColor("Color.Text_Normal", 0xFF00FF00u);
  CEditControl *pec = NewBox("Control.TextBox_Naked_SL", {0, 0, 120, 20});
  pec->SetText("HHHH");
  pec->SetReadOnly(TRUE);
  Idle();
  ClearCanvas();
  gfx_ftAPI.DisableBlend();
  pec->PaintContent(cf_pdp);
  // Each "H" (a five-pixel cell from the one-pixel margin): a stroke, and
  // the background between its strokes, not the glyph's transparent texels.
  for (SLONG i = 0; i < 4; i++) {
    EXPECT_EQ(At(1 + 5 * i, 2), 0xFF00FF00u) << i;
    EXPECT_EQ(At(2 + 5 * i, 2), 0xFF405060u) << i;
  }
}

TEST_F(EditBox, ContentSizeAndScrollingTheCaretIntoView) {
  CEditControl *pec = NewBox("Control.TextBox", {0, 0, 60, 40});
  pec->SetText("0123456789012345678901234567890123456789\nb\nc\nd\ne\nf");
  Idle();
  Vector2l vLogical;
  guiGetNodeLogicalSize(vLogical, pec);
  EXPECT_EQ(vLogical.x, 1 + 40 * 5);
  EXPECT_EQ(vLogical.y, 1 + 6 * 9);
  // The cursor at the end of the long line scrolls right, then home back.
  pec->SetCursorPos(40);
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, pec);
  EXPECT_GT(vOffset.x, 0);
  pec->SetCursorPos(0);
  guiGetNodePhysicalOffset(vOffset, pec);
  EXPECT_EQ(vOffset.x, 0);
  // The last line scrolls down.
  pec->SetCursorPos(51);
  guiGetNodePhysicalOffset(vOffset, pec);
  EXPECT_GT(vOffset.y, 0);
}

TEST_F(EditBox, LabelledBoxesCarryTheCaption) {
  CEditControl *pec = NewBox("Control.TextBox_Labeled_SL");
  pec->SetCaption("Name");
  EXPECT_STREQ(pec->GetCaption().Text(), "Name");
  IHolderDecorator *phd = guiGetHolderDecorator(pec, Id("@@ Text control label holder decorator @@"), 0);
  ASSERT_NE(phd, nullptr);
  EXPECT_GT(IHolderDecorator::GetSize(phd), 0);
  pec->SetLabelWidth(70);
  EXPECT_EQ(IHolderDecorator::GetSize(phd), 70);
  // Without a label the caption is the text, and setting one is refused.
  CEditControl *pecPlain = NewBox("Control.TextBox_SL");
  pecPlain->SetText("body");
  CCodeGuardCounter cgc;
  pecPlain->SetCaption("x");
  pecPlain->SetLabelWidth(5);
  EXPECT_LE(cgc.Count(), 2);
  EXPECT_STREQ(pecPlain->GetCaption().Text(), "body");
}
