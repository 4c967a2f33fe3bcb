/*
 * Tests a progress control from the fraction it is given to the pixels it paints. SetProgress
 * stores a clamped fraction and queues a repaint if it changed, FilledBox turns the fraction into
 * a box along the control's direction, and PaintContent draws the bar and the caption from it. The
 * painting tests count pixels by colour on a canvas of the control's size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/progress_control.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/nodes/node_coords.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class ProgressControl : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    // At 100 pixels wide a fraction reads directly as a pixel count: 0.25 fills 25.
    pc_ppci = guiCreateProgressControl(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 100, 20), Id("Progress"));
    ASSERT_NE(pc_ppci, nullptr);
    pc_ppc = guiGetTypedImpl<CProgressControl>(pc_ppci);
  }
  BOOL Queued(void) const { return (pc_ppc->gn_pgnp->gnp_ulFlags & GNF_QUEUED_INV) != 0; }
  IProgressControl *pc_ppci = nullptr;
  CProgressControl *pc_ppc = nullptr;
};
}  // namespace

TEST_F(ProgressControl, TheFractionIsClampedAndRepaintsOnChange) {
  const struct {
    FLOAT fSet;
    FLOAT fShown;
    PIX pixFilled;  // of 100
  } acase[] = {
      {0.25f, 0.25f, 25}, {1.5f, 1.0f, 100}, {-0.2f, 0.0f, 0}, {NAN, 0.0f, 0}, {0.5f, 0.5f, 50},
  };
  // A NaN compares false with everything, so it needs its own care in a clamp; here it has to end
  // up as 0. The last row leaves 0.5 behind, which the repaint check below relies on.
  for (const auto &c : acase) {
    IProgressControl::SetProgress(pc_ppci, c.fSet);
    EXPECT_EQ(pc_ppc->pc_fProgress, c.fShown) << c.fSet;
    EXPECT_EQ(pc_ppc->FilledBox(100, 20), (Box2l{0, 0, c.pixFilled, 20})) << c.fSet;
  }
  // Works off the repaint queued by the table, so that the flag read next comes from the new calls
  // alone. Setting 0.5 again changes nothing and queues nothing.
  Idle();
  IProgressControl::SetProgress(pc_ppci, 0.5f);
  EXPECT_FALSE(Queued());
  IProgressControl::SetProgress(pc_ppci, 0.75f);
  EXPECT_TRUE(Queued());
  // A vertical bar grows from the top.
  pc_ppc->pc_gndDirection = GND_VERTICAL;
  IProgressControl::SetProgress(pc_ppci, 0.5f);
  EXPECT_EQ(pc_ppc->FilledBox(100, 20), (Box2l{0, 0, 100, 10}));
  CCodeGuardCounter cgc;
  IProgressControl::SetProgress(nullptr, 0.5f);
  EXPECT_LE(cgc.Count(), 1);
}

TEST_F(ProgressControl, TheCaptionIsInvertedWhereTheBarLies) {
  OpenCanvas(100, 20);
  // Long enough to put text on both sides of the split at pixel 50.
  guiSetControlCaption(pc_ppc, "HHHHHHHHHHHHHHHH");
  const COLOR colNormal = guiGetColor(Id("Color.Text_Normal"));
  const COLOR colInverted = guiGetColor(Id("Color.Text_Inverted"));
  ASSERT_NE(colNormal, colInverted);
  Idle();
  pc_ppc->PaintContent(cf_pdp);
  EXPECT_GT(CountColor(colNormal), 0);
  EXPECT_EQ(CountColor(colInverted), 0);
  IProgressControl::SetProgress(pc_ppci, 0.5f);
  ClearCanvas();
  pc_ppc->PaintContent(cf_pdp);
  const Box2l boxLeft = {0, 0, 50, 20};
  const Box2l boxRight = {50, 0, 100, 20};
  EXPECT_GT(CountColor(colInverted, &boxLeft), 0);
  EXPECT_EQ(CountColor(colNormal, &boxLeft), 0);
  EXPECT_EQ(CountColor(colInverted, &boxRight), 0);
  EXPECT_GT(CountColor(colNormal, &boxRight), 0);
}

TEST_F(ProgressControl, TheBarCoversTheFilledPart) {
  OpenCanvas(100, 20);
  // Text drawn over the bar would take pixels from the count.
  guiSetControlCaption(pc_ppc, "");
  // The type's one-time set-up registers the colour in the first GUI of the
  // process; a later start's scheme gets it again here (the fresh-process
  // services test sees the set-up's own).
  guiRegisterColor(Id("Color.ProgressBar"), Id("ColorGroup.ProgressBarControl"), 0xFF0A246Au);
  const COLOR colBar = guiGetColor(Id("Color.ProgressBar"));
  EXPECT_EQ(colBar, 0xFF0A246Au);
  const struct {
    FLOAT fSet;
    GNodeDirection gnd;
    Box2l boxBar;
  } acase[] = {
      {1.5f, GND_HORIZONTAL, {0, 0, 100, 20}}, {-0.2f, GND_HORIZONTAL, {0, 0, 0, 0}},
      {NAN, GND_HORIZONTAL, {0, 0, 0, 0}},     {0.3f, GND_HORIZONTAL, {0, 0, 30, 20}},
      {0.5f, GND_VERTICAL, {0, 0, 100, 10}},
  };
  for (const auto &c : acase) {
    pc_ppc->pc_gndDirection = c.gnd;
    IProgressControl::SetProgress(pc_ppci, c.fSet);
    ClearCanvas();
    pc_ppc->PaintContent(cf_pdp);
    // For 0.3 this is 30 x 20 = 600 pixels. Equal counts on the whole canvas and within the box
    // mean that the box is filled and nothing is drawn outside it.
    const INDEX ctBar = (c.boxBar.x1 - c.boxBar.x0) * (c.boxBar.y1 - c.boxBar.y0);
    EXPECT_EQ(CountColor(colBar), ctBar) << c.fSet;
    EXPECT_EQ(CountColor(colBar, &c.boxBar), ctBar) << c.fSet;
  }
}
