/*
 * Checks that a holder control comes with the same augments and style whether it is made through
 * its interface type or by control type name, that it takes child controls, and that its
 * background augment does the painting. Creation by interface returns an IHolderControl, which the
 * tests turn into a control by way of its node.
 */
#include <gtest/gtest.h>

#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/layout/holder_augment.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/nodes/node_coords.h"
#include "tests/gui/controls/control_fixture.h"

namespace {
class HolderControl : public ControlFixture {
protected:
  // What every holder carries, however it was made.
  static void ExpectEquipped(CGuiNode *pgn) {
    EXPECT_NE(guiGetHolderAugment(pgn), nullptr);
    EXPECT_NE(guiGetBackgroundAugment(pgn), nullptr);
    ICursorAugment *pca = guiGetCursorAugment(pgn);
    // Guards the cursor lookup below. A fatal failure leaves only this helper, and the calling
    // test goes on.
    ASSERT_NE(pca, nullptr);
    EXPECT_EQ(ICursorAugment::GetCursorType(pca), Id("Cursor.Arrow"));
  }
};
}  // namespace

TEST_F(HolderControl, ByObjectTypeAndByControlTypeAlike) {
  IHolderControl *phci = guiCreateHolderControl(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 100, 80), Id("Page"));
  ASSERT_NE(phci, nullptr);
  CBaseControl *pbc = guiAsControl(guiGetNode(phci));
  ExpectEquipped(pbc);
  // No style was passed on this path; the creation function supplies it.
  EXPECT_EQ(guiGetControlStyle(pbc), Id("Control.Holder"));
  EXPECT_EQ(guiGetAbsoluteBox(pbc), (Box2l{0, 0, 100, 80}));
  EXPECT_EQ(guiGetControlIdentifier(pbc), Id("Page"));
  CBaseControl *pbcStyled = guiCreateControl(af_pgnRoot, Id("Control.Holder"), {0, 0, 50, 50}, Id("Styled"));
  ASSERT_NE(pbcStyled, nullptr);
  ExpectEquipped(pbcStyled);
  // A child control inside a holder.
  CBaseControl *pbcChild = guiCreateControl(pbc, Id("Control.Label"), {5, 5, 50, 20}, Id("Child"));
  // Flags 0 suffices, because the label is a direct child of the holder.
  EXPECT_EQ(guiFindControl(pbc, Id("Child"), 0), pbcChild);
  EXPECT_EQ(pbcChild->GetParentControl(), pbc);
}

TEST_F(HolderControl, TheBackgroundAugmentPaintsIt) {
  OpenCanvas(30, 20);
  IHolderControl *phci = guiCreateHolderControl(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 30, 20), Id("Page"));
  CBaseControl *pbc = guiAsControl(guiGetNode(phci));
  // Painting succeeds even with no colour set; the x1 of -1 is how DrawnBox says that no pixel was
  // touched.
  EXPECT_TRUE(pbc->PaintContent(cf_pdp));
  EXPECT_EQ(DrawnBox().x1, -1);  // no colour yet: nothing
  IBackgroundAugment::SetColor(guiGetBackgroundAugment(pbc), Id("Color.Back_Normal"));
  EXPECT_TRUE(pbc->PaintContent(cf_pdp));
  // Canvas and holder have the same size, so the colour must cover all 600 pixels.
  EXPECT_EQ(CountColor(guiGetColor(Id("Color.Back_Normal"))), 30 * 20);
}
