/*
 * Checks auxiliary nodes that are created by a type identifier and bring their own equipment with
 * them: a status bar painted with its border, a command bar that holds a tab control, and a dock
 * target that carries its augment. NewAuxNode creates and places each of them, and the tests then
 * look at pixels, children or augments that they did not add themselves, apart from the border
 * decorator.
 */
#include <gtest/gtest.h>

#include "gui/augments/panels/aux_nodes.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/docking/dock_target_augment.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/ident_text.h"

namespace {
// An auxiliary node made by its type identifier, as the registry makes it.
template <class I> CGuiNode *NewAuxNode(CGuiNode *pgnParent, const char *strKind, const Box2l &box) {
  // The box is set from within the creation call. The lambda holds it by reference, so it must not
  // be run after this function returns.
  I *pi = guiCreateNodeOfKind<I>(
      pgnParent, Id(strKind), [&](I *, CGuiNode *pgn) { guiSetNodePlacementBox(pgn, box.x0, box.y0, box.x1, box.y1); });
  // A failed creation is passed on as null, which the tests assert against before using the node.
  return pi != nullptr ? guiGetNode(pi) : nullptr;
}

Box2l LaidOutBoxOf(CGuiNode *pgn) {
  // Without a layout, a child that fills its parent would not have its final box yet.
  guiRunResizePass();
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgn);
  return box;
}

using StatusBar = DecoratorFixture;
using CommandBar = AugmentFixture;
using DockTargetNode = AugmentFixture;
}  // namespace

TEST_F(StatusBar, ItsBorderIsOneWhiteLineAlongTheTop) {
  CGuiNode *pgn = NewAuxNode<IStatusBar>(af_pgnRoot, "AuxNode.StatusBar", {0, 0, 200, 20});
  ASSERT_NE(pgn, nullptr);
  ASSERT_NE(guiCreateBorderDecorator(pgn, Id("Border.StatusBar"), FALSE, IDENT()), nullptr);
  Paint(pgn);
  for (PIX x : {0, 100, 199}) {
    EXPECT_EQ(At(x, 0), 0xFFFFFFFFu) << x;
    EXPECT_EQ(At(x, 1), 0u) << x;
  }
  // Row 10 at the left edge and the last pixel at the bottom right are empty: the border has no
  // left side and does not reach that corner.
  EXPECT_EQ(At(0, 10), 0u);
  EXPECT_EQ(At(199, 19), 0u);
}

TEST_F(CommandBar, ItFillsItselfWithOneRotatedTabControl) {
  CGuiNode *pgn = NewAuxNode<ICommandBar>(af_pgnRoot, "AuxNode.CommandBar", {0, 0, 300, 40});
  ASSERT_NE(pgn, nullptr);
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  ASSERT_EQ(apgn.Count(), 1);
  EXPECT_EQ(guiGetNodeIdentifier(apgn[0]), Id("CommandBarIdent.TabControl"));
  CTabControl *ptc = guiGetTypedImpl<CTabControl>(guiGetNodeInterface(apgn[0]));
  ASSERT_NE(ptc, nullptr);
  EXPECT_TRUE(ptc->tc_bRotated);
  // The same box as the bar's own, so the control fills it completely.
  EXPECT_EQ(LaidOutBoxOf(apgn[0]), (Box2l{0, 0, 300, 40}));
}

TEST_F(DockTargetNode, ItCarriesItsAugmentWhenItsCreationEnds) {
  CGuiNode *pgn = NewAuxNode<IDockTargetNode>(af_pgnRoot, "AuxNode.DockTarget", {0, 0, 300, 200});
  ASSERT_NE(pgn, nullptr);
  // The test adds no augment, so it must come from the creation itself.
  EXPECT_NE(guiGetDockTargetAugment(pgn), nullptr);
  EXPECT_EQ(pgn->GetPriority(), 1000);
  // Nothing makes a main dock target: centring falls back to the root.
  EXPECT_EQ(guiGetMainDockTarget(), nullptr);
  // Centred in the root of 800 by 600: (800 - 200) / 2 is 300 and (600 - 100) / 2 is 250. In the
  // dock target of 300 by 200 it would start at 50, 50.
  EXPECT_EQ(guiCenterRect(200, 100, nullptr), (Box2l{300, 250, 500, 350}));
}
