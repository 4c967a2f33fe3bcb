// Characters the box's font has no glyph for: typed, they are kept, and each
// is drawn as the outline of a box in a cell of its own.

#include "tests/gui/controls/text/edit_box_fixture.h"

namespace {
class EditBoxMissingGlyph : public EditBoxFixture {};
}  // namespace

TEST_F(EditBoxMissingGlyph, KeptAndDrawnAsABox) {
  OpenCanvas(120, 20);
  SetColor("Color.Back_Normal", 0xFF405060u);
  SetColor("Color.Text_Normal", 0xFF00FF00u);
  CEditControl *pec = NewBox("Control.TextBox_Naked_SL", {0, 0, 120, 20});
  Focus(pec);
  EXPECT_TRUE(Type(pec, 0x1E, "H\xE6\x97\xA5"));  // "H日"
  EXPECT_TRUE(Type(pec, 0x1E, "H"));
  EXPECT_STREQ(pec->GetText().Text(), "H\xE6\x97\xA5H");
  // A zero-width space is no character to see: the text holding it is
  // refused whole.
  EXPECT_FALSE(Type(pec, 0x1E, "x\xE2\x80\x8B"));
  EXPECT_STREQ(pec->GetText().Text(), "H\xE6\x97\xA5H");
  Idle();
  pec->SetReadOnly(TRUE);
  ClearCanvas();
  pec->PaintContent(cf_pdp);
  // Five-pixel cells from the one-pixel margin: the second one holds the
  // box's outline, and the third its "H" where it stood before.
  const Box2l boxMissing = {6, 0, 11, 20};
  const Box2l boxAfter = {11, 0, 16, 20};
  EXPECT_GT(CountColor(0xFF00FF00u, &boxMissing), 4);
  EXPECT_GT(CountColor(0xFF00FF00u, &boxAfter), 0);
}
