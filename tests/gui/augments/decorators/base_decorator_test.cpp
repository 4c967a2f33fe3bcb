/*
 * Checks how decorators take strips off a host's edges and leave the rest as its client box, how
 * holder decorators are looked up, and how a plain node behaves as a container that paints
 * nothing. Layout tests create the nodes, let Idle run the layout and compare boxes; the paint
 * test reads canvas pixels.
 */
#include <gtest/gtest.h>

#include "gui/augments/decorators/holder_decorator.h"
#include "gui/augments/panels/plain_node.h"
#include "core/handles/handles.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class Decorator : public AugmentFixture {};
class PlainNode : public DecoratorFixture {};
}  // namespace

TEST_F(Decorator, StripsAreTakenInCreationOrderAndTheRestIsTheClientBox) {
  CTestPanel *ptpHost = NewPanel({0, 0, 400, 300});
  // Created before the decorators, so the child order checked below cannot be plain creation
  // order.
  CTestPanel *ptpContent = NewPanel({10, 20, 30, 40}, ptpHost);
  IHolderDecorator *phdBottom = guiCreateHolderDecorator(ptpHost, GNS_BOTTOM, 30, Id("Bottom"));
  IHolderDecorator *phdRight = guiCreateHolderDecorator(ptpHost, GNS_RIGHT, 100, Id("Right"));
  ASSERT_NE(phdBottom, nullptr);
  ASSERT_NE(phdRight, nullptr);
  Idle();
  // The bottom strip takes 30 of the 300 height first, leaving 270. The right strip then takes 100
  // of the 400 width but is only 270 high, so the client box is 300 x 270.
  EXPECT_EQ(BoxOf(phdBottom), (Box2l{0, 270, 400, 300}));
  EXPECT_EQ(BoxOf(phdRight), (Box2l{300, 0, 400, 270}));
  EXPECT_EQ(ClientOf(ptpHost), (Box2l{0, 0, 300, 270}));
  // Decorators come before the content in the child order.
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(ptpHost, apgn);
  ASSERT_EQ(apgn.Count(), 3);
  EXPECT_EQ(apgn[0], guiGetNode(phdBottom));
  EXPECT_EQ(apgn[1], guiGetNode(phdRight));
  EXPECT_EQ(apgn[2], ptpContent);

  // Hidden, a decorator takes nothing and keeps the box it was last offered.
  guiHideNode(guiGetNode(phdBottom));
  Idle();
  EXPECT_EQ(ClientOf(ptpHost), (Box2l{0, 0, 300, 300}));
  EXPECT_EQ(BoxOf(phdRight), (Box2l{300, 0, 400, 300}));
  // The hidden strip was offered the whole host, as it comes first, and that is the box it keeps.
  EXPECT_EQ(static_cast<CBaseDecorator *>(guiGetNode(phdBottom))->bd_boxPhysical, (Box2l{0, 0, 400, 300}));
}

TEST_F(Decorator, AHostShrunkToNothingStillLaysOut) {
  CTestPanel *ptpHost = NewPanel({0, 0, 400, 300});
  guiCreateHolderDecorator(ptpHost, GNS_TOP, 300, Id("Top"));
  Idle();
  // The strip uses up the full height of 300, so the client box is empty at y 300, and the logical
  // height is 0 rather than negative.
  EXPECT_EQ(ClientOf(ptpHost), (Box2l{0, 300, 400, 300}));
  Vector2l vLogical;
  guiGetNodeLogicalSize(vLogical, ptpHost);
  EXPECT_EQ(vLogical.x, 400);
  EXPECT_EQ(vLogical.y, 0);
}

TEST_F(Decorator, LookupsSearchAsTheirFlagsSay) {
  CTestPanel *ptpHost = NewPanel({0, 0, 400, 300});
  CTestPanel *ptpInner = NewPanel({0, 0, 100, 100}, ptpHost);
  IHolderDecorator *phdDeep = guiCreateHolderDecorator(ptpInner, GNS_LEFT, 10, Id("Deep"));
  IHolderDecorator *phdHidden = guiCreateHolderDecorator(ptpHost, GNS_LEFT, 10, Id("Hidden"));
  guiHideNode(guiGetNode(phdHidden));
  guiSetNodeIdentifier(NewPanel({0, 0, 1, 1}, ptpHost), Id("NotAHolder"));
  // With flags of 0 the search covers only visible direct children: Deep lies one level too low
  // and Hidden is not shown. The two flags below lift both limits.
  EXPECT_EQ(guiGetHolderDecorator(ptpHost, Id("Deep"), 0), nullptr);
  EXPECT_EQ(guiGetHolderDecorator(ptpHost, Id("Hidden"), 0), nullptr);
  EXPECT_EQ(guiGetHolderDecorator(ptpHost, Id("Deep"), GFC_RECURSIVE | GFC_INCLUDE_HIDDEN), phdDeep);
  EXPECT_EQ(guiFindHolderDecorator(ptpHost, Id("Hidden"), GFC_RECURSIVE | GFC_INCLUDE_HIDDEN), phdHidden);
  CCodeGuardCounter cgc;
  // A node with the right identifier that is no holder decorator counts as not found, and a failed
  // lookup is not reported.
  EXPECT_EQ(guiGetHolderDecorator(ptpHost, Id("NotAHolder"), 0), nullptr);
  EXPECT_EQ(guiGetHolderDecorator(ptpHost, Id("Nothing"), 0), nullptr);
  EXPECT_EQ(cgc.Count(), 0);
}

TEST_F(PlainNode, APlainNodeIsAContainerAndPaintsNothing) {
  CCodeGuardCounter cgc;
  IPlainNode *ppnLoose = guiCreatePlainNode(nullptr, CGNodeRect::FromFixed(1, 2, 3, 4), Id("Loose"));
  ASSERT_NE(ppnLoose, nullptr);
  CGuiNode *pgnLoose = guiGetNode(ppnLoose);
  EXPECT_EQ(guiGetNodeParent(pgnLoose), nullptr);
  EXPECT_TRUE(guiIsNodeInitialized(pgnLoose));
  EXPECT_EQ(guiGetNodeIdentifier(pgnLoose), Id("Loose"));
  EXPECT_EQ(cgc.Count(), 0);
  // This node has no parent to take it down, so it is handed to the fixture's list of loose nodes.
  af_ahgnLoose.push_back(hdlPointerToHandle(pgnLoose));

  CTestPanel *ptpHost = NewPanel({0, 0, 400, 300});
  IHolderDecorator *phd = guiCreateHolderDecorator(ptpHost, GNS_TOP, 50, Id("Strip"));
  IHolderDecorator::SetBackColor(phd, Id("Color.Back_Normal"));
  IPlainNode *ppn = guiCreatePlainNode(guiGetNode(phd), CGNodeRect::FromFixed(10, 10, 60, 40), Id("Row"));
  ASSERT_NE(ppn, nullptr);
  EXPECT_EQ(guiGetNodeParent(guiGetNode(ppn)), guiGetNode(phd));
  Idle();
  // The strip starts at the host's origin, so the node's box within the strip is also its box on
  // the canvas.
  EXPECT_EQ(BoxOf(ppn), (Box2l{10, 10, 60, 40}));
  Paint(ptpHost);
  // The strip's colour shows through the empty plain node.
  const ULONG ulBack = guiGetColor(Id("Color.Back_Normal"));
  // The points lie inside the plain node, in the strip beside it, and below the strip, which ends
  // at y 50 and leaves the host unpainted there.
  EXPECT_EQ(At(20, 20), ulBack);
  EXPECT_EQ(At(5, 5), ulBack);
  EXPECT_EQ(At(5, 60), 0u);
}
