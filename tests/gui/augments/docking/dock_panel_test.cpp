/*
 * Checks the panels that claim a strip along one side of a target node and shrink its client area
 * by the same amount. Side and size together give the strip's box, and the side also sets the
 * direction in which the panel lays out its own content. The box helpers run the resize pass
 * before reading, so a change can be followed directly by an expectation.
 */
#include <gtest/gtest.h>

#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/layout/direction_augment.h"
#include "gui/augments/docking/dock_panel.h"
#include "gui/augments/decorators/title_bar_decorator.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/window_augment.h"
#include "platform/window/window.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class DockPanel : public AugmentFixture {
protected:
  static Box2l BoxOf(CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box;
    guiGetNodeAbsoluteBox(box, pgn);
    return box;
  }
  // Gives the room left over after decorators and dock panels have taken their parts, whereas
  // BoxOf gives a node's whole box.
  static Box2l ClientOf(CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box;
    guiGetNodeClientBox(box, pgn);
    return box;
  }
  static GNodeDirection DirectionOf(CGuiNode *pgn) {
    return IDirectionAugment::GetDirection(guiGetDirectionAugment(pgn));
  }
};
}  // namespace

TEST_F(DockPanel, PanelsAtOneSideTakeTheirStripsInChildOrderAfterTheDecorators) {
  CTestPanel *ptpTarget = NewPanel({0, 0, 400, 300});
  // The title bar takes the top 17 pixels first, so both strips start at y 17. The first panel
  // covers x 0 to 100, the second follows from 100 to 150, and the client area keeps 150 to 400.
  guiCreateTitleBarDecorator(ptpTarget, Id("Title"));
  IDockPanel *pdpiFirst = guiCreateDockPanel(ptpTarget, GNS_LEFT, 100, Id("First"));
  IDockPanel *pdpiSecond = guiCreateDockPanel(ptpTarget, GNS_LEFT, 50, Id("Second"));
  ASSERT_NE(pdpiFirst, nullptr);
  ASSERT_NE(pdpiSecond, nullptr);
  EXPECT_EQ(BoxOf(guiGetNode(pdpiFirst)), (Box2l{0, 17, 100, 300}));
  EXPECT_EQ(BoxOf(guiGetNode(pdpiSecond)), (Box2l{100, 17, 150, 300}));
  EXPECT_EQ(ClientOf(ptpTarget), (Box2l{150, 17, 400, 300}));
  EXPECT_EQ(IDockPanel::GetSide(pdpiSecond), GNS_LEFT);
  EXPECT_EQ(IDockPanel::GetSize(pdpiSecond), 50);
  EXPECT_EQ(guiGetNode(pdpiFirst)->GetPriority(), 50000);
}

TEST_F(DockPanel, ASideChangeMovesTheStripAndTurnsTheDirection) {
  CTestPanel *ptpTarget = NewPanel({0, 0, 400, 300});
  IDockPanel *pdpi = guiCreateDockPanel(ptpTarget, GNS_LEFT, 100, IDENT());
  CGuiNode *pgnPanel = guiGetNode(pdpi);
  EXPECT_EQ(DirectionOf(pgnPanel), GND_VERTICAL);
  // At the top the size of 100 becomes a height, and the strip spans the full width of 400. Left
  // and right make the direction vertical, top and bottom horizontal.
  IDockPanel::SetSide(pdpi, GNS_TOP);
  EXPECT_EQ(BoxOf(pgnPanel), (Box2l{0, 0, 400, 100}));
  EXPECT_EQ(ClientOf(ptpTarget), (Box2l{0, 100, 400, 300}));
  EXPECT_EQ(DirectionOf(pgnPanel), GND_HORIZONTAL);
  IDockPanel::SetSide(pdpi, GNS_BOTTOM);
  // The strip is measured from the far edge: at the bottom it starts at 300 - 40 = 260, and at the
  // right at 400 - 40 = 360.
  IDockPanel::SetSize(pdpi, 40);
  EXPECT_EQ(BoxOf(pgnPanel), (Box2l{0, 260, 400, 300}));
  IDockPanel::SetSide(pdpi, GNS_RIGHT);
  EXPECT_EQ(BoxOf(pgnPanel), (Box2l{360, 0, 400, 300}));
  EXPECT_EQ(DirectionOf(pgnPanel), GND_VERTICAL);
  // The same size again still lays the target out anew.
  guiRunResizePass();
  // The resize pass just before has worked off earlier requests, so the queued flag seen next can
  // only come from this call.
  IDockPanel::SetSize(pdpi, 40);
  EXPECT_NE(pgnPanel->gn_pgnp->gnp_ulFlags & GNF_QUEUED_RES, 0u);
}

TEST_F(DockPanel, AHiddenPanelGivesItsRoomBack) {
  CTestPanel *ptpTarget = NewPanel({0, 0, 400, 300});
  CGuiNode *pgnPanel = guiGetNode(guiCreateDockPanel(ptpTarget, GNS_TOP, 60, IDENT()));
  EXPECT_EQ(ClientOf(ptpTarget), (Box2l{0, 60, 400, 300}));
  // A hidden panel keeps its size of 60 but takes no room, so showing it again restores the same
  // client area.
  guiHideNode(pgnPanel);
  EXPECT_EQ(ClientOf(ptpTarget), (Box2l{0, 0, 400, 300}));
  guiShowNode(pgnPanel);
  EXPECT_EQ(ClientOf(ptpTarget), (Box2l{0, 60, 400, 300}));
}

TEST_F(DockPanel, ItsWindowIsAChildOfTheTargetsAndItActivatesInItsOwnGroup) {
  // This target is a base panel because the test needs a node with a window of its own to compare
  // the panel's parent window against.
  IBasePanel *pbpi = guiCreateNodeOfKind<IBasePanel>(
      af_pgnRoot, Id("Panel.Base"), [](IBasePanel *, CGuiNode *pgn) { guiSetNodePlacementBox(pgn, 0, 0, 400, 300); });
  ASSERT_NE(pbpi, nullptr);
  CGuiNode *pgnTarget = guiGetNode(pbpi);
  CGuiNode *pgnPanel = guiGetNode(guiCreateDockPanel(pgnTarget, GNS_LEFT, 100, IDENT()));
  COSWindow *pwnd = IWindowAugment::GetWindow(guiGetWindowAugment(pgnPanel));
  ASSERT_NE(pwnd, nullptr);
  EXPECT_EQ(pwnd->wnd_pwndParent, IWindowAugment::GetWindow(guiGetWindowAugment(pgnTarget)));
  IActivationAugment *paa = guiGetActivationAugment(pgnPanel);
  EXPECT_EQ(IActivationAugment::GetDefaultGroup(paa), Id("ActivationGroup.ActiveDock"));
}

TEST_F(DockPanel, ABadHandleIsAReportAndTheNeutralAnswer) {
  // The counter must exist before the calls, so that it sees their reports.
  CCodeGuardCounter cgc;
  // No valid side equals -1, so a caller can tell this answer from a real one. The size falls back
  // to 0, and setting a size on null does nothing but report.
  EXPECT_EQ(IDockPanel::GetSide(nullptr), GNodeSide(-1));
  EXPECT_EQ(IDockPanel::GetSize(nullptr), 0);
  IDockPanel::SetSize(nullptr, 5);
  EXPECT_GE(cgc.Count(), 1);
}
