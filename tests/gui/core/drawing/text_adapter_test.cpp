#include "gui/core/drawing/text_adapter.h"

#include <string>
#include <vector>

#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_fonts.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/swr/swr_backend.h"
#include "tests/gui/core/gui_window_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
// "Font.Test" is the built-in font: every cell 5 pixels wide, lines 9 high.
class TextAdapter : public GuiWindowFixture {
protected:
  void SetUp(void) override {
    GuiWindowFixture::SetUp();
    ta_pfi = guiRegisterFont(Id("Font.Test"), Ptr<CFont>(fntCreateDefaultFont()));
    ta_ta.SetFont(Id("Font.Test"));
    ta_ta.SetAlign({GNAH_LEFT, GNAV_TOP});
    // A box of 100 holds 20 cells, so the short texts meet its edge only where a test narrows it.
    ta_ta.SetClientBox({0, 0, 100, 100});
  }
  // The lines as "text@x,y/w".
  std::vector<std::string> Lines(void) {
    // Called for its side effect: it brings the lines up to date after the setters, and without it
    // the list could be from an earlier state.
    ta_ta.GetTextSize();
    std::vector<std::string> astr;
    const CStaticStackArray<CTextLine> &atl = ta_ta.ta_tai->tai_atlLines;
    for (INDEX i = 0; i < atl.Count(); i++) {
      const CTextLine &tl = atl[i];
      astr.push_back(std::string(tl.tl_strText.Text()) + "@" + std::to_string(tl.tl_vOffset.x) + "," +
                     std::to_string(tl.tl_vOffset.y) + "/" + std::to_string(tl.tl_vSize.x));
      EXPECT_EQ(tl.tl_vSize.y, 9);
    }
    return astr;
  }
  using Strings = std::vector<std::string>;

  // The adapter belongs to the fixture object, which is new for each test, so modes set in one
  // test do not reach the next.
  CTextAdapter ta_ta;
  CFontInstance *ta_pfi = nullptr;
};
}  // namespace

TEST_F(TextAdapter, NothingToLayOutGivesNoLinesAndNoSize) {
  ta_ta.SetMargin({1, 2, 3, 4});
  // Margins count only around existing lines; with no text the size is zero, not 4 by 6.
  EXPECT_EQ(ta_ta.GetTextSize(), (Vector2l{0, 0}));
  EXPECT_EQ(Lines(), Strings{});
  ta_ta.SetText("ab");
  ta_ta.SetFont(IDENT());
  EXPECT_EQ(ta_ta.GetTextSize(), (Vector2l{0, 0}));
  // An unregistered font is reported.
  CCodeGuardCounter cgc;
  ta_ta.SetFont(Id("Font.Never"));
  EXPECT_EQ(ta_ta.GetTextSize(), (Vector2l{0, 0}));
  EXPECT_EQ(cgc.Count(), 1);
  // Multi-line needs a box.
  ta_ta.SetFont(Id("Font.Test"));
  ta_ta.SetMultiLine(TRUE);
  // The minimum is the largest value and the maximum the smallest, so this box is inside out and
  // holds nothing.
  ta_ta.SetClientBox({0x7FFFFFFF, 0x7FFFFFFF, SLONG(0x80000000u), SLONG(0x80000000u)});
  EXPECT_EQ(Lines(), Strings{});
  // The margins from the start of the test still apply: 1 + 3 take up all 4 pixels of width.
  ta_ta.SetClientBox({0, 0, 4, 10});  // narrower than its margins
  EXPECT_EQ(Lines(), Strings{});
}

TEST_F(TextAdapter, LineFeedsEndLinesOnlyWhenMultiLine) {
  // With tracking 1 a line of n characters is n * (5 + 1) - 1 wide, as the gap after the last one
  // is taken off. One character gives 5, three give 17.
  ta_pfi->fi_slTracking = 1;
  ta_ta.SetText("A\n\nB");
  ta_ta.SetMultiLine(TRUE);
  // The empty line follows the same formula, 0 * 6 - 1 = -1, but still takes its 9 pixels of
  // height, which puts "B" at 18 and makes the total 27.
  EXPECT_EQ(Lines(), (Strings{"A@0,0/5", "@0,9/-1", "B@0,18/5"}));
  EXPECT_EQ(ta_ta.GetTextSize(), (Vector2l{5, 27}));
  ta_ta.SetText("A\nB");
  ta_ta.SetMultiLine(FALSE);
  // In single-line mode the line feed is replaced by "\a", which takes a cell like any character:
  // three cells, 17 pixels.
  EXPECT_EQ(Lines(), (Strings{"A\aB@0,0/17"}));
}

// The line keeps the marks in its text, and only the width leaves them out. A doubled "&" shows as
// one character, so "&&x" is two cells, and "&&&x" is "&" plus a marked "x", two again. A lone "&"
// at the end marks nothing and is counted, so "a&" is 10 wide.
TEST_F(TextAdapter, AcceleratorMarksTakeNoRoom) {
  const struct {
    const char *strText;
    BOOL bMarks;
    const char *strLine;
  } aCases[] = {
      {"&&x", TRUE, "&&x@0,0/10"}, {"&File", TRUE, "&File@0,0/20"}, {"&File", FALSE, "&File@0,0/25"},
      {"a&", TRUE, "a&@0,0/10"},   {"&&&x", TRUE, "&&&x@0,0/10"},
  };
  for (const auto &c : aCases) {
    ta_ta.SetText(c.strText);
    ta_ta.SetAcceleratorMode(c.bMarks, TRUE);
    EXPECT_EQ(Lines(), Strings{c.strLine}) << c.strText;
  }
}

// Word wrap fills a line cell by cell and goes back to the last space when the next character does
// not fit. At 27, "aa bb" takes 25 and the space after it is dropped. At 22, "aa b" would fit with
// 20, but the break returns to the space so that "bbb" stays whole. Without a space, 12 pixels
// hold two cells and the line is cut there.
TEST_F(TextAdapter, WrappingBreaksAtSpacesOrBeforeWhatDoesNotFit) {
  ta_ta.SetMultiLine(TRUE);
  ta_ta.SetWordWrap(TRUE);
  const struct {
    const char *strText;
    SLONG slWidth;
    Strings astrLines;
  } aCases[] = {
      {"abcde", 12, {"ab@0,0/10", "cd@0,9/10", "e@0,18/5"}},  // no space to break at
      {"aa bb cc", 27, {"aa bb@0,0/25", "cc@0,9/10"}},        // a space ends the line
      {"aa bbb", 22, {"aa@0,0/10", "bbb@0,9/15"}},            // the last word moves on
      {"aa\nbb", 100, {"aa@0,0/10", "bb@0,9/10"}},
  };
  for (const auto &c : aCases) {
    ta_ta.SetText(c.strText);
    ta_ta.SetClientBox({0, 0, c.slWidth, 100});
    EXPECT_EQ(Lines(), c.astrLines) << c.strText;
  }
  // Character wrap: the line ends before the character, spaces stay.
  ta_ta.ta_tai->tai_ulFlags = (ta_ta.ta_tai->tai_ulFlags & ~ULONG(TAF_WORD_WRAP | TAF_LAYOUT_VALID)) | TAF_CHAR_WRAP;
  // The same text and width as in the word wrap case, but now "aa b" keeps its 20 pixels and "bbb"
  // is split.
  ta_ta.SetText("aa bbb");
  ta_ta.SetClientBox({0, 0, 22, 100});
  EXPECT_EQ(Lines(), (Strings{"aa b@0,0/20", "bb@0,9/10"}));
}

TEST_F(TextAdapter, EllipsisCutsWhatDoesNotFit) {
  ta_ta.SetEllipsis(TRUE);
  const struct {
    const char *strText;
    SLONG slWidth;
    BOOL bMultiLine;
    Strings astrLines;
  } aCases[] = {
      {"abcdefgh", 30, FALSE, {"abc...@0,0/30"}},
      {"abcdefgh", 29, FALSE, {"ab...@0,0/25"}},
      {"abc", 14, FALSE, {}},  // too narrow for the dots: no line at all
      {"abcdefgh\nxy", 30, TRUE, {"abc...@0,0/30", "xy@0,9/10"}},
      {"abcdefgh\nxy", 30, FALSE, {"abc...@0,0/30"}},
      {"a&bcdefgh", 30, FALSE, {"a&bc...@0,0/30"}},
  };
  ta_ta.SetAcceleratorMode(TRUE, FALSE);
  for (const auto &c : aCases) {
    ta_ta.SetText(c.strText);
    ta_ta.SetMultiLine(c.bMultiLine);
    ta_ta.SetClientBox({0, 0, c.slWidth, 100});
    EXPECT_EQ(Lines(), c.astrLines) << c.strText << " " << c.slWidth;
  }
  ta_ta.SetText("abc");
  // One pixel less than the dots need: with no line laid out, the size is zero as well.
  ta_ta.SetClientBox({0, 0, 14, 100});
  EXPECT_EQ(ta_ta.GetTextSize(), (Vector2l{0, 0}));
}

TEST_F(TextAdapter, LinesAlignInsideTheBoxLessItsMargins) {
  ta_ta.SetText("ab");
  ta_ta.SetClientBox({0, 0, 100, 50});
  ta_ta.SetMargin({2, 3, 4, 5});
  const struct {
    GNodeAlignH gnah;
    GNodeAlignV gnav;
    const char *strLine;
  } aCases[] = {
      {GNAH_LEFT, GNAV_TOP, "ab@2,3/10"},
      {GNAH_CENTER, GNAV_CENTER, "ab@45,20/10"},
      {GNAH_RIGHT, GNAV_BOTTOM, "ab@88,38/10"},
  };
  for (const auto &c : aCases) {
    ta_ta.SetAlign({c.gnah, c.gnav});
    EXPECT_EQ(Lines(), Strings{c.strLine});
    // The size includes the margins and does not depend on the alignment: 2 + 10 + 4 = 16 and 3 +
    // 9 + 5 = 17.
    EXPECT_EQ(ta_ta.GetTextSize(), (Vector2l{16, 17}));
  }
  // A box too small for the text keeps it at the margins.
  ta_ta.SetClientBox({0, 0, 12, 10});
  // The text with its margins needs 16 by 17, more than the box has, yet right and bottom
  // alignment must not push the line to a negative offset.
  EXPECT_EQ(Lines(), Strings{"ab@2,3/10"});
  // Measuring without bounds replaces the client box, and the next check shows that the huge box
  // stays in the adapter afterwards.
  EXPECT_EQ(ta_ta.GetUnboundedTextSize(), (Vector2l{16, 17}));
  EXPECT_EQ(ta_ta.ta_tai->tai_boxClient, (Box2l{0, 0, 0x7FFFFFFF, 0x7FFFFFFF}));
}

TEST_F(TextAdapter, ModifiersComposeTheShownText) {
  ta_ta.SetText("Base");
  EXPECT_TRUE(ta_ta.AddSuffixModifier("Mod", Id("Modifier.Suffix"), 0));
  EXPECT_EQ(std::string(ta_ta.GetModifiedText().Text()), "Base - Mod");
  EXPECT_TRUE(ta_ta.AddPrefixModifier("Pre", Id("Modifier.Prefix"), 5));
  EXPECT_EQ(std::string(ta_ta.GetModifiedText().Text()), "Pre - Base - Mod");
  CCodeGuardCounter cgc;
  // Identifiers are unique across both kinds: this one already belongs to a suffix, so a prefix
  // may not use it, and the refusal is reported.
  EXPECT_FALSE(ta_ta.AddPrefixModifier("Again", Id("Modifier.Suffix"), 0));
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_TRUE(ta_ta.RemoveModifier(Id("Modifier.Suffix")));
  EXPECT_FALSE(ta_ta.RemoveModifier(Id("Modifier.Suffix")));
  EXPECT_EQ(std::string(ta_ta.GetModifiedText().Text()), "Pre - Base");
  // The layout works on the composed text, ten cells of 5 pixels.
  EXPECT_EQ(Lines(), Strings{"Pre - Base@0,0/50"});
  ta_ta.SetText("");
  // With an empty base text the separator goes too, leaving the bare prefix.
  EXPECT_EQ(std::string(ta_ta.GetModifiedText().Text()), "Pre");
}

TEST_F(TextAdapter, SettersAnswerWhetherAnythingChanged) {
  EXPECT_TRUE(ta_ta.SetText("x"));
  EXPECT_FALSE(ta_ta.SetText("x"));
  EXPECT_TRUE(ta_ta.SetText("X"));
  EXPECT_FALSE(ta_ta.SetFont(Id("Font.Test")));
  EXPECT_TRUE(ta_ta.SetColor(Id("Color.Text_Normal")));
  EXPECT_FALSE(ta_ta.SetColor(Id("Color.Text_Normal")));
  // Lays the text out so that the valid flag is set, which lets the checks below tell which
  // setters clear it.
  ta_ta.GetTextSize();
  ASSERT_TRUE(ta_ta.ta_tai->tai_ulFlags & TAF_LAYOUT_VALID);
  EXPECT_TRUE(ta_ta.SetAcceleratorColor(Id("Color.Accent")));
  EXPECT_TRUE(ta_ta.ta_tai->tai_ulFlags & TAF_LAYOUT_VALID);  // colours do not touch the layout
  const ULONG ulModes = TAF_MULTI_LINE | TAF_ELLIPSIS | TAF_WORD_WRAP | TAF_CHAR_WRAP;
  auto Modes = [&] { return ta_ta.ta_tai->tai_ulFlags & ulModes; };
  EXPECT_TRUE(ta_ta.SetMultiLine(TRUE));
  EXPECT_FALSE(ta_ta.SetMultiLine(TRUE));
  EXPECT_TRUE(ta_ta.SetEllipsis(TRUE));
  EXPECT_EQ(Modes(), ULONG(TAF_MULTI_LINE | TAF_ELLIPSIS));
  // Word wrap and ellipsis exclude each other: switching one on clears the other. Switching word
  // wrap off again does not bring the ellipsis back.
  EXPECT_TRUE(ta_ta.SetWordWrap(TRUE));
  EXPECT_EQ(Modes(), ULONG(TAF_MULTI_LINE | TAF_WORD_WRAP));
  EXPECT_FALSE(ta_ta.ta_tai->tai_ulFlags & TAF_LAYOUT_VALID);
  EXPECT_TRUE(ta_ta.SetWordWrap(FALSE));
  EXPECT_EQ(Modes(), ULONG(TAF_MULTI_LINE));
  EXPECT_TRUE(ta_ta.SetAcceleratorMode(TRUE, FALSE));
  EXPECT_FALSE(ta_ta.SetAcceleratorMode(TRUE, FALSE));
  // Each argument drives a flag of its own, so marks can be off while showing them stays on.
  EXPECT_TRUE(ta_ta.SetAcceleratorMode(FALSE, TRUE));
  EXPECT_EQ(ta_ta.ta_tai->tai_ulFlags & (TAF_ACCELERATORS | TAF_SHOW_ACCELERATORS), ULONG(TAF_SHOW_ACCELERATORS));
  EXPECT_EQ(ta_ta.GetAlign(), (CGNodeAlign{GNAH_LEFT, GNAV_TOP}));
}

TEST_F(TextAdapter, PaintingDrawsEachLineAtItsPlace) {
  constexpr COLOR TEXT = 0xFFFF0000, ACCENT = 0xFF00FF00;
  guiRegisterColor(Id("Color.Test_Text"), Id("ColorGroup.Test"), TEXT);
  guiRegisterColor(Id("Color.Test_Accent"), Id("ColorGroup.Test"), ACCENT);
  CTestNode *ptnMain = Windowed("Main", {0, 0, 64, 48});
  StartGraphics();
  CCanvas *pcv = Impl(ptnMain)->wa_pcv;
  ASSERT_NE(pcv, nullptr);
  CDrawPort dp = gfxGetCanvasDrawPort(pcv);
  // Counts exact colour matches in rows y0 up to but not including y1. The row length of 64 must
  // match the window's width.
  auto Count = [&](COLOR col, PIX y0, PIX y1) {
    INDEX ct = 0;
    for (PIX y = y0; y < y1; y++) {
      for (PIX x = 0; x < 64; x++) ct += pcv->cv_pcbBuffer->cb_pulPixels[y * 64 + x] == col;
    }
    return ct;
  };
  ta_ta.SetText("&Ok\nno");
  ta_ta.SetMultiLine(TRUE);
  ta_ta.SetAcceleratorMode(TRUE, TRUE);
  ta_ta.SetColor(Id("Color.Test_Text"));
  ta_ta.SetAcceleratorColor(Id("Color.Test_Accent"));
  ta_ta.Paint(&dp, FALSE);
  // Painting takes the client box from the draw port, in place of the 100 by 100 set by the
  // fixture.
  EXPECT_EQ(ta_ta.ta_tai->tai_boxClient, (Box2l{0, 0, 64, 48}));
  EXPECT_GT(Count(ACCENT, 0, 9), 0);
  EXPECT_GT(Count(TEXT, 0, 9), 0);
  EXPECT_GT(Count(TEXT, 9, 18), 0);
  // The second line has no mark, so the accent must not appear below row 9, and nothing of the
  // text lies below the two lines, from row 18 on.
  EXPECT_EQ(Count(ACCENT, 9, 48) + Count(TEXT, 18, 48), 0);
  // Without a colour nothing is drawn.
  gfxBeginDrawPort(&dp, TRUE);
  // The canvas is wiped to 0 first, so any coloured pixel drawn afterwards would bring the count
  // below 64 * 48 = 3072.
  gfx_ftAPI.DisableBlend();
  gfxClearColor(0);
  gfxEndDrawPort();
  // The accent colour is valid here, which shows that a missing text colour alone stops the whole
  // text, marked letter included.
  ta_ta.PaintWithColors(&dp, IDENT(), Id("Color.Test_Accent"), FALSE);
  EXPECT_EQ(Count(0, 0, 48), 64 * 48);
}
