/*
 * Checks the strip a holder decorator cuts from one side of its host, the nodes it can hold and
 * the colour it is filled with. Layout tests compare the strip's box with the client box left to
 * the host, and the fill is read back from the canvas. Size and colour changes show only after the
 * next layout or paint, so those come between a setter and its check.
 */
#include <gtest/gtest.h>

#include "gui/augments/layout/holder_augment.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class HolderDecorator : public DecoratorFixture {};
}  // namespace

TEST_F(HolderDecorator, EachSideGivesItsStrip) {
  // The strip and the remaining client box together make up the host's 400 x 300. For the right
  // side the strip starts at 400 - 20 = 380, which is also where the client box ends.
  const struct {
    GNodeSide gns;
    Box2l boxStrip;
    Box2l boxClient;
  } acase[] = {
      {GNS_LEFT, {0, 0, 20, 300}, {20, 0, 400, 300}},
      {GNS_TOP, {0, 0, 400, 20}, {0, 20, 400, 300}},
      {GNS_RIGHT, {380, 0, 400, 300}, {0, 0, 380, 300}},
      {GNS_BOTTOM, {0, 280, 400, 300}, {0, 0, 400, 280}},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.gns);
    CTestPanel *ptpHost = NewPanel({0, 0, 400, 300});
    IHolderDecorator *phd = guiCreateHolderDecorator(ptpHost, c.gns, 20, Id("Strip"));
    ASSERT_NE(phd, nullptr);
    EXPECT_EQ(IHolderDecorator::GetSide(phd), c.gns);
    EXPECT_EQ(IHolderDecorator::GetSize(phd), 20);
    Idle();
    EXPECT_EQ(BoxOf(phd), c.boxStrip);
    EXPECT_EQ(ClientOf(ptpHost), c.boxClient);
    guiTerminateNode(ptpHost);
  }
}

TEST_F(HolderDecorator, ItHoldsNodesWithAnArrowAndCoversThem) {
  CTestPanel *ptpHost = NewPanel({0, 0, 400, 300});
  IHolderDecorator *phd = guiCreateHolderDecorator(ptpHost, GNS_BOTTOM, 30, Id("Buttons"));
  CGuiNode *pgnHolder = guiGetNode(phd);
  EXPECT_NE(guiGetHolderAugment(pgnHolder), nullptr);
  ICursorAugment *pca = guiGetCursorAugment(pgnHolder);
  ASSERT_NE(pca, nullptr);
  EXPECT_EQ(ICursorAugment::GetCursorType(pca), Id("Cursor.Arrow"));
  // A button in the strip, in the strip's own space.
  CTestPanel *ptpButton = NewPanel({350, 5, 450, 25}, pgnHolder);
  Idle();
  Box2l boxTranslated;
  guiGetNodeTranslatedBox(boxTranslated, ptpButton);
  // The strip begins at y = 300 - 30 = 270, so the button's 5 to 25 becomes 275 to 295.
  EXPECT_EQ(boxTranslated, (Box2l{350, 275, 450, 295}));
  Vector2l vLogical;
  guiGetNodeLogicalSize(vLogical, pgnHolder);
  // The button reaches to x = 450, past the strip's 400, and the logical width grows to include
  // it.
  EXPECT_EQ(vLogical.x, 450);
}

TEST_F(HolderDecorator, SizesAreCheckedAndUnchangedOnesLeaveTheLayout) {
  CTestPanel *ptpHost = NewPanel({0, 0, 400, 300});
  CCodeGuardCounter cgc;
  IHolderDecorator *phd = guiCreateHolderDecorator(ptpHost, GNS_RIGHT, -5, Id("Negative"));
  ASSERT_NE(phd, nullptr);
  EXPECT_EQ(cgc.Count(), 1);
  // A negative size is reported once and kept as -1, not as the -5 passed in.
  EXPECT_EQ(IHolderDecorator::GetSize(phd), -1);
  IHolderDecorator::SetSize(phd, 40);
  Idle();
  EXPECT_EQ(guiGetLayoutQueueCount(GNF_QUEUED_RES), 0);
  // The layout queue was emptied by Idle(), so a count of 0 proves that setting the same size and
  // side again queues nothing.
  IHolderDecorator::SetSize(phd, 40);
  IHolderDecorator::SetSide(phd, GNS_RIGHT);
  EXPECT_EQ(guiGetLayoutQueueCount(GNF_QUEUED_RES), 0);
  // Zero takes nothing but stays in place with no thickness.
  IHolderDecorator::SetSize(phd, 0);
  Idle();
  EXPECT_EQ(ClientOf(ptpHost), (Box2l{0, 0, 400, 300}));
  // With no thickness the strip collapses onto the host's right edge, x0 = x1 = 400.
  EXPECT_EQ(BoxOf(phd), (Box2l{400, 0, 400, 300}));
}

TEST_F(HolderDecorator, TheFillFollowsTheColour) {
  CTestPanel *ptpHost = NewPanel({0, 0, 400, 300});
  IHolderDecorator *phd = guiCreateHolderDecorator(ptpHost, GNS_LEFT, 30, Id("Strip"));
  Paint(ptpHost);
  EXPECT_EQ(At(10, 10), 0u);
  IHolderDecorator::SetBackColor(phd, Id("Color.Blue_VeryDark"));
  Paint(ptpHost);
  EXPECT_EQ(At(10, 10), guiGetColor(Id("Color.Blue_VeryDark")));
  // The last pixel of the strip, whose exclusive edges are 30 and 300. Its neighbour at x = 30
  // stays unpainted.
  EXPECT_EQ(At(29, 299), guiGetColor(Id("Color.Blue_VeryDark")));
  EXPECT_EQ(At(30, 10), 0u);
  IHolderDecorator::SetBackColor(phd, IDENT());
  // Without a colour the strip draws nothing, so the old fill would still be on the canvas if it
  // were not cleared first.
  Clear();
  Paint(ptpHost);
  EXPECT_EQ(At(10, 10), 0u);
}

TEST_F(HolderDecorator, BadHandlesAreReportedWithNeutralAnswers) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  IGuiNode *pgniPanel = guiGetNodeInterface(ptp);
  IHolderDecorator *phdForeign = reinterpret_cast<IHolderDecorator *>(pgniPanel);
  CCodeGuardCounter cgc;
  EXPECT_EQ(IHolderDecorator::GetSide(nullptr), GNodeSide(-1));
  EXPECT_EQ(IHolderDecorator::GetSize(phdForeign), 0);
  IHolderDecorator::SetSide(phdForeign, GNS_TOP);
  IHolderDecorator::SetSize(nullptr, 3);
  IHolderDecorator::SetBackColor(nullptr, Id("Color.Back_Normal"));
  // Five calls get a bad handle, so there are at most five reports. Side and size answer with -1
  // and 0.
  EXPECT_LE(cgc.Count(), 5);
  EXPECT_GE(cgc.Count(), 1);
}
