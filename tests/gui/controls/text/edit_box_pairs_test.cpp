// Characters beyond U+FFFF: typed, they are kept as their surrogate pairs and
// given back as the four-byte sequences typed; the cursor, the selection and
// deletion never split a pair, and a font without its glyph draws one box.

#include "tests/gui/controls/text/edit_box_fixture.h"

namespace {
class EditBoxPairs : public EditBoxFixture {};

// "a😀b": the emoji is units 1 and 2.
const char *const PAIR_TEXT = "a\xF0\x9F\x98\x80" "b";
}  // namespace

TEST_F(EditBoxPairs, TypedCharactersAreKeptWhole) {
  const struct {
    const char *strTyped;
    INDEX ctUnits;
  } acase[] = {
      {"Spiele \xF0\x9F\x8E\xAE", 9},  // "Spiele 🎮"
      {PAIR_TEXT, 4},
      {"\xF0\xA0\x80\x80", 2},  // U+20000
  };
  for (const auto &c : acase) {
    CEditControl *pec = NewBox("Control.TextBox_Naked_SL");
    Focus(pec);
    pec->SetText("");
    EXPECT_TRUE(Type(pec, 0x1E, c.strTyped)) << c.strTyped;
    EXPECT_EQ(Text(pec), c.strTyped);
    EXPECT_EQ(pec->ec_wstrText.Length(), c.ctUnits) << c.strTyped;
    EXPECT_EQ(pec->ec_iCursor, c.ctUnits) << c.strTyped;
    // Set back as a setting holds it, the text reads the same.
    pec->SetText(c.strTyped);
    EXPECT_EQ(Text(pec), c.strTyped);
  }
}

TEST_F(EditBoxPairs, HalvesAndInvisibleCharactersAreRefusedWhole) {
  CEditControl *pec = NewBox("Control.TextBox_Naked_SL");
  Focus(pec);
  pec->SetText("x");
  for (const char *str : {"a\xED\xA0\xBD",        // a high surrogate alone
                          "a\xF3\xA0\x81\x81",    // the tag letter A
                          "a\xF0\x9F\x98"}) {     // a sequence cut short
    EXPECT_FALSE(Type(pec, 0x1E, str));
    EXPECT_EQ(Text(pec), "x");
  }
}

TEST_F(EditBoxPairs, CursorSelectionAndDeletionStepOverAPair) {
  CEditControl *pec = NewBox("Control.TextBox_Naked_SL");
  pec->SetText(PAIR_TEXT);
  Focus(pec);
  pec->ClearSelection();
  pec->SetCursorPos(4);
  pec->CursorLeft();
  EXPECT_EQ(pec->ec_iCursor, 3);
  pec->CursorLeft();
  EXPECT_EQ(pec->ec_iCursor, 1);
  pec->CursorRight();
  EXPECT_EQ(pec->ec_iCursor, 3);
  // A position inside the pair is taken as the one before it.
  pec->SetCursorPos(2);
  EXPECT_EQ(pec->ec_iCursor, 1);
  pec->SetCursorPos(4);
  pec->ExtendSelection([pec] { pec->CursorLeft(); });
  pec->ExtendSelection([pec] { pec->CursorLeft(); });
  EXPECT_EQ(std::string(pec->GetSelectedText().Text()), "\xF0\x9F\x98\x80" "b");
  pec->ClearSelection();
  pec->SetCursorPos(3);
  pec->DeleteLeft();
  EXPECT_EQ(Text(pec), "ab");
  EXPECT_EQ(pec->ec_iCursor, 1);
  pec->SetText(PAIR_TEXT);
  pec->SetCursorPos(1);
  pec->DeleteRight();
  EXPECT_EQ(Text(pec), "ab");
  // A click anywhere on the box puts the cursor at one of its edges.
  pec->SetText(PAIR_TEXT);
  for (PIX pixX = 0; pixX < 20; pixX++) {
    pec->PlaceCursorAt({pixX, 5});
    EXPECT_NE(pec->ec_iCursor, 2) << pixX;
  }
}

TEST_F(EditBoxPairs, APairIsDrawnAsOneBox) {
  OpenCanvas(120, 20);
  SetColor("Color.Back_Normal", 0xFF405060u);
  SetColor("Color.Text_Normal", 0xFF00FF00u);
  CEditControl *pec = NewBox("Control.TextBox_Naked_SL", {0, 0, 120, 20});
  pec->SetText("H\xF0\x9F\x98\x80H");
  pec->SetReadOnly(TRUE);
  Idle();
  ClearCanvas();
  pec->PaintContent(cf_pdp);
  // Five-pixel cells from the one-pixel margin: the box in the second, the
  // "H" after it in the third, nothing in the fourth.
  const Box2l boxPair = {6, 0, 11, 20};
  const Box2l boxAfter = {11, 0, 16, 20};
  const Box2l boxBeyond = {16, 0, 30, 20};
  EXPECT_GT(CountColor(0xFF00FF00u, &boxPair), 4);
  EXPECT_GT(CountColor(0xFF00FF00u, &boxAfter), 0);
  EXPECT_EQ(CountColor(0xFF00FF00u, &boxBeyond), 0);
}
