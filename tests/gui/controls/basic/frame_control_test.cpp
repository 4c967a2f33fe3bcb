/*
 * Checks the caption of a frame control and the pixels of its two-line border. The fixture makes
 * one 60 x 40 frame; the painting tests open a canvas of the same size, set a caption, paint
 * straight into the canvas and probe single pixels, where 0 means nothing was drawn.
 */
#include <gtest/gtest.h>

#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/frame_control.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/text_measure.h"
#include "tests/gui/controls/control_fixture.h"

namespace {
constexpr ULONG COL_SHADOW = 0xFF808080;
constexpr ULONG COL_LIGHT = 0xFFFFFFFF;

class FrameControl : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    fc_pfc = static_cast<CFrameControl *>(guiCreateControl(af_pgnRoot, Id("Control.Frame"), {0, 0, 60, 40}, Id("F")));
    ASSERT_NE(fc_pfc, nullptr);
    // The cast above is unchecked, so the type is confirmed here. A fatal failure in SetUp keeps
    // the test body from running.
    ASSERT_TRUE(guiIsObjectOfType(fc_pfc, mdGetType<CFrameControl>()));
  }
  CFrameControl *fc_pfc = nullptr;
};
}  // namespace

TEST_F(FrameControl, ANewFrameShowsItsTypeUntilACaptionIsSet) {
  EXPECT_STREQ(fc_pfc->GetCaption().Text(), "Control.Frame");
  IDENT id;
  fc_pfc->GetStyleIdent(id);
  EXPECT_EQ(id, Id("Control.Frame"));
  guiSetControlCaption(fc_pfc, "Options");
  EXPECT_STREQ(fc_pfc->GetCaption().Text(), "Options");
}

TEST_F(FrameControl, AnEmptyCaptionLeavesAFourPixelGapInTheTopEdge) {
  OpenCanvas(60, 40);
  guiSetControlCaption(fc_pfc, "");
  fc_pfc->PaintContent(cf_pdp);
  // The top edge runs at half the text height, level with the middle of the caption. The division
  // drops the remainder: a height of 9 gives row 4.
  const PIX g = guiGetTextExtent("", fc_pfc->frc_idFont).y / 2;
  // The outer top line is shadow up to x 7 and again from x 12; the inner
  // light one stops a pixel earlier and starts a pixel later.
  EXPECT_EQ(At(0, g), COL_SHADOW);
  EXPECT_EQ(At(7, g), COL_SHADOW);
  // The text starts at x 10 and the gap reaches 2 pixels to either side, so a text of width 0
  // leaves x 8 to 11 open.
  for (PIX x = 8; x < 12; x++) EXPECT_EQ(At(x, g), 0u) << x;
  EXPECT_EQ(At(12, g), COL_SHADOW);
  EXPECT_EQ(At(58, g), COL_SHADOW);
  EXPECT_EQ(At(4, g + 1), COL_LIGHT);
  EXPECT_EQ(At(7, g + 1), 0u);
  EXPECT_EQ(At(12, g + 1), 0u);
  EXPECT_EQ(At(15, g + 1), COL_LIGHT);
  // Shadow outside light on the left, light outside shadow on the right and
  // at the bottom.
  EXPECT_EQ(At(0, 30), COL_SHADOW);
  EXPECT_EQ(At(1, 30), COL_LIGHT);
  EXPECT_EQ(At(59, 30), COL_LIGHT);
  EXPECT_EQ(At(58, 30), COL_SHADOW);
  EXPECT_EQ(At(30, 39), COL_LIGHT);
  EXPECT_EQ(At(30, 38), COL_SHADOW);
}

TEST_F(FrameControl, TheCaptionSitsInTheGapOfTheTopEdge) {
  OpenCanvas(60, 40);
  guiSetControlCaption(fc_pfc, "HH");
  fc_pfc->PaintContent(cf_pdp);
  const Vector2l vText = guiGetTextExtent("HH", fc_pfc->frc_idFont);
  ASSERT_GT(vText.x, 0);
  const Box2l boxText = {10, 0, 10 + vText.x, vText.y};
  // The ten columns ahead of the text, where no caption pixel may fall.
  const Box2l boxLeft = {0, 0, 10, vText.y};
  EXPECT_GT(CountColor(guiGetColor(Id("Color.Text_Normal")), &boxText), 0);
  EXPECT_EQ(CountColor(guiGetColor(Id("Color.Text_Normal")), &boxLeft), 0);
  // The shadow line resumes 2 pixels after the text: a width of 10 would put it at x 22, with x 21
  // still blank.
  EXPECT_EQ(At(10 + vText.x + 2, vText.y / 2), COL_SHADOW);
  EXPECT_EQ(At(10 + vText.x + 1, vText.y / 2), 0u);
}
