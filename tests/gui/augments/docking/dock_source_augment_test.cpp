/*
 * Drags nodes by their title bars and checks when they dock to a target, float, or come back to a
 * remembered place. A press on the title bar starts the drag, each move tests the cursor against
 * the targets' client edges, and the release ends it and frees the mouse. Docking puts the node
 * inside a dock panel of the target, and pulling it away returns it to the root. Most expected
 * boxes follow from the grab point: pressing at 630, 15 on a node at 600, 10 holds it 30 pixels in
 * and 5 down.
 */
#include <gtest/gtest.h>

#include "core/log/console.h"
#include "core/objects/ptr.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/docking/dock_panel.h"
#include "gui/augments/docking/dock_source_augment.h"
#include "gui/augments/docking/dock_target_augment.h"
#include "gui/augments/decorators/title_bar_decorator.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/ident_text.h"

namespace {
// Builds on the decorator fixture for painting, and adds targets, draggable nodes and mouse input.
class DockSource : public DecoratorFixture {
protected:
  CTestPanel *Target(const char *strIdent, const Box2l &box, CGuiNode *pgnParent = nullptr) {
    CTestPanel *ptp = NewPanel(box, pgnParent);
    guiSetNodeIdentifier(ptp, Id(strIdent));
    EXPECT_NE(guiAddDockTargetAugment(ptp), nullptr);
    return ptp;
  }
  // A dockable node with a title bar to drag it by, at 600, 10 of 100 x 100.
  CTestPanel *Draggable(const char *strIdent) {
    CTestPanel *ptp = NewPanel({600, 10, 700, 110});
    guiSetNodeIdentifier(ptp, Id(strIdent));
    // Keeps the title bar of the node made last, so a test that needs ds_ptbd should create only
    // one draggable node.
    ds_ptbd = static_cast<CTitleBarDecorator *>(guiGetNode(guiCreateTitleBarDecorator(ptp, Id("Title"))));
    EXPECT_NE(guiAddDockSourceAugment(ptp), nullptr);
    return ptp;
  }
  // Presses on the node's title bar, moves to the point and lets go.
  static void Drag(const Vector2l &vPress, const Vector2l &vTo) {
    Mouse(MET_LMOUSE_DOWN, vPress.x, vPress.y);
    Mouse(MET_MOUSE_MOVE, vTo.x, vTo.y);
    Mouse(MET_LMOUSE_UP, vTo.x, vTo.y);
  }
  static void Mouse(MouseEventType met, SLONG slX, SLONG slY) {
    guiRunResizePass();
    // The handler gets only the kind of event and reads the position from the cursor, so the
    // cursor is set first.
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
  static Box2l BoxOf(CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box;
    guiGetNodeTranslatedBox(box, pgn);
    return box;
  }
  // Null means the node is floating.
  static CGuiNode *TargetOf(CGuiNode *pgn) { return IDockSourceAugment::GetTargetNode(guiGetDockSourceAugment(pgn)); }
  CTitleBarDecorator *ds_ptbd = nullptr;
};
}  // namespace

TEST_F(DockSource, ItDocksWithinTenPixelsOfAClientEdge) {
  struct Case {
    SLONG slX;
    BOOL bDocks;
  };
  // The target's client area starts at x 100. At 109 the cursor is 9 pixels inside and docks,
  // while at 110 the distance of 10 is already too far.
  const Case acase[] = {{109, TRUE}, {110, FALSE}};
  for (const Case &c : acase) {
    CTestPanel *ptpTarget = Target("Target", {100, 100, 500, 400});
    CTestPanel *ptp = Draggable("Node");
    Drag({630, 15}, {c.slX, 250});
    EXPECT_EQ(TargetOf(ptp), c.bDocks ? ptpTarget : nullptr) << c.slX;
    if (c.bDocks) {
      EXPECT_EQ(guiGetNodeDockSide(ptp), INDEX(GNS_LEFT));
    } else {
      // Floating, it moved with the cursor.
      EXPECT_EQ(BoxOf(ptp), (Box2l{c.slX - 30, 245, c.slX + 70, 345}));
    }
    EXPECT_FALSE(guiIsMouseCaptured());
    // Both nodes go after each case, so an earlier target or docked node cannot influence the next
    // drag.
    guiTerminateNode(ptpTarget);
    guiTerminateNode(ptp);
  }
}

TEST_F(DockSource, TheAllowedSidesAndTheirOrderPickTheTarget) {
  struct Case {
    ULONG ulSides;
    Vector2l vTo;
    BOOL bInner;
    GNodeSide gns;
  };
  // The inner target starts at 100 + 285 = 385. At x 392 the cursor is 7 pixels from the inner
  // left edge and 8 from the outer right edge at 400. With 15 the inner one wins, and with 4 only
  // the right side counts, which leaves the outer one. At 105, 105 the outer left and top edges
  // are equally near.
  const Case acase[] = {
      {15, {392, 250}, TRUE, GNS_LEFT},
      {4, {392, 250}, FALSE, GNS_RIGHT},  // the inner target's left is not allowed
      {15, {105, 105}, FALSE, GNS_LEFT},  // left before top
  };
  for (const Case &c : acase) {
    CTestPanel *ptpOuter = Target("Outer", {100, 100, 400, 400});
    CTestPanel *ptpInner = Target("Inner", {285, 50, 500, 250}, ptpOuter);
    CTestPanel *ptp = Draggable("Node");
    IDockSourceAugment::SetValidDockSides(guiGetDockSourceAugment(ptp), c.ulSides);
    Drag({630, 15}, c.vTo);
    EXPECT_EQ(TargetOf(ptp), c.bInner ? ptpInner : ptpOuter) << c.ulSides;
    EXPECT_EQ(guiGetNodeDockSide(ptp), INDEX(c.gns)) << c.ulSides;
    guiTerminateNode(ptpOuter);
    guiTerminateNode(ptp);
  }
}

TEST_F(DockSource, CtrlMovesAFloatingNodeWithoutDockingAndNotADockedOne) {
  CTestPanel *ptpTarget = Target("Target", {100, 100, 500, 400});
  CTestPanel *ptp = Draggable("Node");
  // Stays held for both drags, so the floating and the docked node meet the same modifier.
  HoldModifiers(WND_MOD_CONTROL);
  Drag({630, 15}, {109, 250});
  EXPECT_EQ(TargetOf(ptp), nullptr);
  // The cursor is 9 pixels from the edge, which would dock without Ctrl. The node only follows:
  // 109 - 30 = 79 and 250 - 5 = 245.
  EXPECT_EQ(BoxOf(ptp), (Box2l{79, 245, 179, 345}));
  guiDockNode(ptpTarget, ptp, GNS_LEFT, nullptr, FALSE);
  CGuiNode *pgnPanel = guiGetNode(guiGetNodeDockPanel(ptp));
  const Box2l boxDocked = BoxOf(ptp);
  // The docked node sits at 100, 100, so this press hits its title bar at the usual offset of 30,
  // 5. With Ctrl held nothing moves: target, parent and box stay as they were.
  Drag({130, 105}, {300, 300});
  EXPECT_EQ(TargetOf(ptp), ptpTarget);
  EXPECT_EQ(guiGetNodeParent(ptp), pgnPanel);
  EXPECT_EQ(BoxOf(ptp), boxDocked);
}

TEST_F(DockSource, ADockedNodeDraggedAwayFloatsUnderTheCursorAndWarnsOnce) {
  CTestPanel *ptpTarget = Target("Target", {100, 100, 500, 400});
  CTestPanel *ptp = Draggable("Node");
  guiDockNode(ptpTarget, ptp, GNS_LEFT, nullptr, TRUE);
  // Capturing starts after the docking, so that only messages from the drag are counted.
  CConsoleCapture cc;
  Mouse(MET_LMOUSE_DOWN, 130, 105);
  Mouse(MET_MOUSE_MOVE, 650, 450);
  EXPECT_EQ(TargetOf(ptp), nullptr);
  EXPECT_EQ(guiGetNodeParent(ptp), af_pgnRoot);
  // The grab offset of 30, 5 is not kept here. The node is centred across the cursor, 650 - 50 =
  // 600, with its top 10 pixels above it, 450 - 10 = 440. Later moves keep this new offset, so
  // 670, 480 gives 620, 470.
  EXPECT_EQ(BoxOf(ptp), (Box2l{600, 440, 700, 540}));
  // The drag goes on with the node floating.
  Mouse(MET_MOUSE_MOVE, 660, 470);
  Mouse(MET_MOUSE_MOVE, 670, 480);
  Mouse(MET_LMOUSE_UP, 670, 480);
  EXPECT_EQ(BoxOf(ptp), (Box2l{620, 470, 720, 570}));
  EXPECT_EQ(cc.Count(CMT_WARNING, "Not implemented yet"), 1u);
  EXPECT_FALSE(guiIsMouseCaptured());
  // Floating, it is remembered so.
  CDockSourcePData *pdspd = static_cast<CDockSourcePData *>(
      CCustomDataHolder::Find(guiGetPreservedData(), mdGetType<CDockSourcePData>(), Id("PersistantData.DockSource")));
  ASSERT_NE(pdspd, nullptr);
  ASSERT_NE(pdspd->Find(Id("Node")), nullptr);
  // An entry with an empty target records that the node floats, which differs from having no entry
  // at all.
  EXPECT_EQ(pdspd->Find(Id("Node"))->ndtpd_idTarget, IDENT());
}

TEST_F(DockSource, RestoringANodeNeverStoredAnswersFalse) {
  CTestPanel *ptp = Draggable("Never");
  // FALSE tells the caller that nothing was restored, and the node keeps the place it was created
  // at.
  EXPECT_FALSE(IDockSourceAugment::RestorePersistentData(guiGetDockSourceAugment(ptp)));
  EXPECT_EQ(TargetOf(ptp), nullptr);
  EXPECT_EQ(BoxOf(ptp), (Box2l{600, 10, 700, 110}));
}

TEST_F(DockSource, ADockedHostsTitleBarAndBorderFollowTheDocking) {
  CTestPanel *ptpTarget = Target("Target", {0, 0, 400, 300});
  CTestPanel *ptp = Draggable("Host");
  CBorderDecorator *pbd =
      static_cast<CBorderDecorator *>(guiGetNode(guiCreateBorderDecorator(ptp, Id("Border.Thin"), TRUE, Id("Border"))));
  ASSERT_NE(pbd, nullptr);
  EXPECT_TRUE(pbd->IsResizableNow());
  guiDockNode(ptpTarget, ptp, GNS_LEFT, nullptr, FALSE);
  // While docked the size is the dock panel's concern, so the border stops offering to resize, and
  // the title bar switches to its docked preset.
  EXPECT_FALSE(pbd->IsResizableNow());
  EXPECT_EQ(ds_ptbd->GetCurrentPreset(), &ds_ptbd->tbd_tbpInactiveDocked);
  guiBlockState(ptp, Id("NodeState.UseBarModeTitleBar"));
  // Requests a new layout so that the title bar takes on its bar-mode height of 8.
  guiInvalidateNodeLayout(ptp);
  EXPECT_EQ(BoxOf(ds_ptbd), (Box2l{0, 0, 95, 8}));
  // The grip: a line down every other column.
  Paint(ptp);
  const COLOR colGrip = guiGetColor(Id("Color.TitleBarDragHandle"));
  EXPECT_EQ(At(2, 2), colGrip);
  EXPECT_EQ(At(2, 4), colGrip);
  EXPECT_EQ(At(4, 3), colGrip);
  EXPECT_NE(At(3, 3), colGrip);
}

TEST_F(DockSource, ADialogWithTheDockSourceStyleDocksAgainWhereItWas) {
  CTestPanel *ptpTarget = Target("Target", {0, 0, 400, 300});
  // The first run finds nothing remembered, floats and is then docked by hand. The second creates
  // a new dialog under the same identifier and must come up docked without any docking call.
  for (INDEX iRun = 0; iRun < 2; iRun++) {
    Ptr<CDialog> pdlg = new (mdGetType<CDialog>()) CDialog;
    ASSERT_NE(pdlg->CreateHost(Box2l(600, 10, 700, 90), "Tool", Id("Ident.DockTool"), DHS_DOCK_SOURCE | DHS_TITLE_BAR,
                               Id("Panel.Base"), nullptr),
              nullptr);
    CGuiNode *pgnHost = pdlg->GetHostNode();
    if (iRun == 0) {
      EXPECT_EQ(TargetOf(pgnHost), nullptr);
      guiDockNode(ptpTarget, pgnHost, GNS_BOTTOM, nullptr, TRUE);
    }
    EXPECT_EQ(TargetOf(pgnHost), ptpTarget) << iRun;
    EXPECT_EQ(guiGetNodeDockSide(pgnHost), INDEX(GNS_BOTTOM));
    // Docked at the bottom, the strip takes its size from the dialog's height, 90 - 10 = 80.
    EXPECT_EQ(IDockPanel::GetSize(guiGetNodeDockPanel(pgnHost)), 80);
    // Removes the host before the next run creates another with the same identifier.
    pdlg->DestroyHost();
  }
}

namespace {
// Adds nothing to the fixture. It only gives the refusal test a suite name of its own.
class CarrierRefusalDock : public DockSource {};
}  // namespace

TEST_F(CarrierRefusalDock, ADockTheTargetRefusesLetsTheNodeMoveOn) {
  CTestPanel *ptpTarget = Target("Target", {100, 100, 500, 400});
  CTestPanel *ptp = Draggable("Node");
  {
    // The target can make no dock panel to hold the node.
    CRefusedGuiKind rgk("Panel.Dock", "Service.DockPanel");
    Drag({630, 15}, {109, 250});
  }
  EXPECT_EQ(TargetOf(ptp), nullptr);
  EXPECT_EQ(guiGetNodeParent(ptp), af_pgnRoot);
  // Near an edge no target took it at, it moved with the cursor.
  EXPECT_EQ(BoxOf(ptp), (Box2l{79, 245, 179, 345}));
  EXPECT_FALSE(guiIsMouseCaptured());
  // The target docks it once it can.
  ASSERT_TRUE(IDockSourceAugment::BeginDrag(guiGetDockSourceAugment(ptp)));
  Mouse(MET_MOUSE_MOVE, 108, 250);
  Mouse(MET_LMOUSE_UP, 108, 250);
  EXPECT_EQ(TargetOf(ptp), ptpTarget);
}
