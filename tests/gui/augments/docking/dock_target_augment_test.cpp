/*
 * Checks docking on real nodes: a node with a dock source is docked to one side of a node with a
 * dock target, and the tests read back the panel that then holds it, the messages it heard and the
 * record kept for it. Docking moves the node into a panel that is a child of the target, ending
 * the target moves it back out, and restoring docks it again from its record. Records live in the
 * preserved data under the target's identifier, so tests that read them need a named target and
 * source.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/handles/handles.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/docking/dock_panel.h"
#include "gui/augments/docking/dock_source_augment.h"
#include "gui/augments/docking/dock_target_augment.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/ident_text.h"

namespace {
class DockTarget : public DecoratorFixture {
protected:
  // A 400 x 300 target at the root's origin.
  CTestPanel *Target(const char *strIdent = "Target", const Box2l &box = {0, 0, 400, 300}) {
    CTestPanel *ptp = NewPanel(box);
    guiSetNodeIdentifier(ptp, strIdent[0] != 0 ? Id(strIdent) : IDENT());
    EXPECT_NE(guiAddDockTargetAugment(ptp), nullptr);
    return ptp;
  }
  // A dockable node, placed at the box under the parent (the root when null).
  CTestPanel *Dockable(const char *strIdent, const Box2l &box, CGuiNode *pgnParent = nullptr) {
    // Both messages are listed so that the tests can ask Heard() how often each one arrived.
    CTestPanel *ptp = NewPanel(box, pgnParent, {"Message.NodeDocked", "Message.NodeUndocked"});
    // A node left without a name has no identifier to be remembered by, which the test of unsaved
    // nodes relies on.
    if (strIdent[0] != 0) guiSetNodeIdentifier(ptp, Id(strIdent));
    EXPECT_NE(guiAddDockSourceAugment(ptp), nullptr);
    return ptp;
  }
  // Runs the layout first, since docking and dragging change placements that the resize pass turns
  // into boxes. The box is in the parent's coordinates: a right panel 100 thick in a target that
  // spans x 400 to 800 reads 300 to 400, not 700 to 800.
  static Box2l BoxOf(CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box;
    guiGetNodeAbsoluteBox(box, pgn);
    return box;
  }
  // Gives null for a node that sits in no dock panel, instead of asking for the node of a null
  // interface.
  static CGuiNode *PanelOf(CGuiNode *pgn) {
    IDockPanel *pdpi = guiGetNodeDockPanel(pgn);
    return pdpi != nullptr ? guiGetNode(pdpi) : nullptr;
  }
  static CGuiNode *TargetOf(CGuiNode *pgn) { return IDockSourceAugment::GetTargetNode(guiGetDockSourceAugment(pgn)); }
  // Looks the record up by its type and the target's identifier. Null means that nothing is stored
  // for that target, which Remembered() reports as "none".
  static CDockTargetPData *Records(const char *strTarget) {
    return static_cast<CDockTargetPData *>(
        CCustomDataHolder::Find(guiGetPreservedData(), mdGetType<CDockTargetPData>(), Id(strTarget)));
  }
  // The remembered identifiers and sizes, in their order.
  static std::string Remembered(const char *strTarget) {
    CDockTargetPData *pdtpd = Records(strTarget);
    if (pdtpd == nullptr) return "none";
    std::string str;
    for (INDEX i = 0; i < pdtpd->dtpd_andspdSources.Count(); i++) {
      const CNodeDockSourcePData &r = pdtpd->dtpd_andspdSources[i];
      // Each record reads name:side:size and ends in a space, so a left panel 100 thick gives
      // "Node:0:100 ". A list that exists but holds nothing gives an empty string, which is a
      // different result from "none".
      str += std::string(r.ndspd_idIdentifier.GetText()) + ":" + std::to_string(r.ndspd_gnsSide) + ":" +
             std::to_string(r.ndspd_slSize) + " ";
    }
    return str;
  }
  // Child order shows how the panels of one side follow each other; -1 means that the node is no
  // child of the parent.
  static INDEX ChildIndex(CGuiNode *pgnParent, CGuiNode *pgn) {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(pgnParent, apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      if (apgn[i] == pgn) return i;
    }
    return -1;
  }
  // The event carries no position, so the cursor has to be moved before the controller is told.
  // The layout runs ahead of both, so that the hit falls on current boxes.
  static void Mouse(MouseEventType met, SLONG slX, SLONG slY) {
    guiRunResizePass();
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
};

// Paints the node's background into its client area, as controls do.
ULONG PaintBackground(void *, CGuiObject *pgo, CDrawPort *pdp) {
  IBackgroundAugment::PaintBackground(guiGetBackgroundAugment(static_cast<CGuiNode *>(pgo)), pdp);
  return TRUE;
}

// Records the nodes that hear "Message.NodeUndocked", in order.
ULONG RecordUndocked(void *pvOrder, CGuiObject *pgo) {
  static_cast<std::vector<CGuiObject *> *>(pvOrder)->push_back(pgo);
  return 0;
}
}  // namespace

TEST_F(DockTarget, ThePanelIsAsThickAsTheNodeAtMostHalfTheTarget) {
  struct Case {
    GNodeSide gns;
    Box2l boxNode;
    SLONG slPanel;
    Box2l boxPanel;
  };
  // The width counts for a left panel, the height for a top or bottom one. The first node is 300
  // wide and is cut to half of 400, 200; the second is 120 wide and fits. The third is 240 high
  // and is cut to half of 300, 150, so its panel starts at y 150.
  const Case acase[] = {
      {GNS_LEFT, {10, 10, 310, 110}, 200, {0, 0, 200, 300}},
      {GNS_LEFT, {10, 10, 130, 110}, 120, {0, 0, 120, 300}},
      {GNS_BOTTOM, {10, 10, 110, 250}, 150, {0, 150, 400, 300}},
      {GNS_TOP, {10, 10, 110, 70}, 60, {0, 0, 400, 60}},
  };
  for (const Case &c : acase) {
    CTestPanel *ptpTarget = Target();
    CTestPanel *ptp = Dockable("Node", c.boxNode);
    guiDockNode(ptpTarget, ptp, c.gns, nullptr, FALSE);
    CGuiNode *pgnPanel = PanelOf(ptp);
    ASSERT_NE(pgnPanel, nullptr);
    EXPECT_EQ(IDockPanel::GetSize(guiGetNodeDockPanel(ptp)), c.slPanel);
    EXPECT_EQ(BoxOf(pgnPanel), c.boxPanel);
    EXPECT_EQ(guiGetNodeParent(ptp), pgnPanel);
    EXPECT_EQ(guiGetNodeDockSide(ptp), INDEX(c.gns));
    EXPECT_EQ(TargetOf(ptp), ptpTarget);
    EXPECT_EQ(ptp->Heard("Message.NodeDocked"), 1);
    // The resize edge: five pixels on the inner side of the panel.
    Box2l boxNode = BoxOf(ptp);
    // The edge shortens one dimension, so width plus height serves all sides with one formula: the
    // first panel gives 200 + 300 = 500 and its node 195 + 300 = 495.
    EXPECT_EQ((boxNode.x1 - boxNode.x0) + (boxNode.y1 - boxNode.y0),
              (c.boxPanel.x1 - c.boxPanel.x0) + (c.boxPanel.y1 - c.boxPanel.y0) - 5);
    // The target goes first, while the node is still docked. The node survives that and has to be
    // ended by itself, or the next case would run beside a leftover node with the same identifier.
    guiTerminateNode(ptpTarget);
    guiTerminateNode(ptp);
  }
}

TEST_F(DockTarget, DockingANodeDockedElsewhereUndocksItFirst) {
  CTestPanel *ptpFirst = Target("First", {0, 0, 400, 300});
  CTestPanel *ptpSecond = Target("Second", {400, 0, 800, 300});
  CTestPanel *ptp = Dockable("Node", {10, 10, 110, 110});
  guiDockNode(ptpFirst, ptp, GNS_LEFT, nullptr, TRUE);
  // A handle is kept because the panel may be gone after the next docking, when a plain pointer
  // could no longer be examined. Both a null pointer and a node marked as terminated are accepted
  // below.
  ULONG hgnOldPanel = hdlPointerToHandle(PanelOf(ptp));
  EXPECT_EQ(Remembered("First"), "Node:0:100 ");
  guiDockNode(ptpSecond, ptp, GNS_RIGHT, nullptr, TRUE);
  CGuiNode *pgnOldPanel = static_cast<CGuiNode *>(hdlHandleToPointer(hgnOldPanel));
  EXPECT_TRUE(pgnOldPanel == nullptr || guiIsNodeTerminated(pgnOldPanel));
  EXPECT_EQ(ptp->Heard("Message.NodeUndocked"), 1);
  EXPECT_EQ(TargetOf(ptp), ptpSecond);
  EXPECT_EQ(guiGetNodeDockSide(ptp), INDEX(GNS_RIGHT));
  EXPECT_EQ(BoxOf(PanelOf(ptp)), (Box2l{300, 0, 400, 300}));
  // The move takes the record away from the first target and leaves an empty list there. The
  // second target gets one for side 2, the right, with the same 100 pixels.
  EXPECT_EQ(Remembered("First"), "");
  EXPECT_EQ(Remembered("Second"), "Node:2:100 ");
}

// The panel's state is read straight after each call, with no resize pass between, so the panel
// has to follow its node at once.
TEST_F(DockTarget, HidingADockedNodeHidesItsPanel) {
  CTestPanel *ptpTarget = Target();
  CTestPanel *ptp = Dockable("Node", {10, 10, 110, 110});
  guiDockNode(ptpTarget, ptp, GNS_LEFT, nullptr, FALSE);
  CGuiNode *pgnPanel = PanelOf(ptp);
  guiHideNode(ptp);
  EXPECT_TRUE(guiIsNodeHiddenSelf(pgnPanel));
  guiShowNode(ptp);
  EXPECT_FALSE(guiIsNodeHiddenSelf(pgnPanel));
}

TEST_F(DockTarget, TerminatingTheTargetReturnsEveryNodeLastDockedFirst) {
  CTestPanel *ptpTarget = Target();
  CTestPanel *ptpHome = NewPanel({500, 0, 800, 300});
  CTestPanel *ptpGone = NewPanel({500, 300, 800, 600});
  CTestPanel *ptpA = Dockable("A", {0, 0, 50, 50}, ptpHome);
  CTestPanel *ptpB = Dockable("B", {0, 0, 60, 50}, ptpGone);
  CTestPanel *ptpC = Dockable("C", {0, 0, 70, 40}, ptpHome);
  guiDockNode(ptpTarget, ptpA, GNS_LEFT, nullptr, FALSE);
  guiDockNode(ptpTarget, ptpC, GNS_TOP, nullptr, FALSE);
  guiDockNode(ptpTarget, ptpB, GNS_LEFT, nullptr, FALSE);
  // B loses its former parent while it is docked, so it has nowhere to return to and ends up under
  // the root. A and C go back to the parent they came from.
  guiTerminateNode(ptpGone);
  std::vector<CGuiObject *> apgoOrder;
  for (CGuiNode *pgn : {static_cast<CGuiNode *>(ptpA), static_cast<CGuiNode *>(ptpB), static_cast<CGuiNode *>(ptpC)}) {
    // One vector is shared by the three subscriptions, because a count for each node could not
    // show their order.
    guiSubscribeEvent(pgn, Id("Message.NodeUndocked"), &apgoOrder, &RecordUndocked);
  }
  guiTerminateNode(ptpTarget);
  // The nodes were docked in the order A, C, B. Both left nodes come back first, the newer B ahead
  // of A, and the top node C comes last although it was docked after A. The order thus goes by
  // side, and by age within a side.
  EXPECT_EQ(apgoOrder, (std::vector<CGuiObject *>{ptpB, ptpA, ptpC}));
  EXPECT_EQ(guiGetNodeParent(ptpA), ptpHome);
  EXPECT_EQ(guiGetNodeParent(ptpB), af_pgnRoot);
  EXPECT_EQ(guiGetNodeParent(ptpC), ptpHome);
  EXPECT_EQ(TargetOf(ptpA), nullptr);
  // Each keeps the thickness of its panel, where it was before.
  EXPECT_EQ(BoxOf(ptpA), (Box2l{0, 0, 50, 50}));
  EXPECT_EQ(BoxOf(ptpC), (Box2l{0, 0, 70, 40}));
}

TEST_F(DockTarget, AnExtenderDragResizesThePanelAndTheSavedSizeFollows) {
  struct Case {
    GNodeSide gns;
    SLONG slEdgeX;  // on the panel's resize edge
    SLONG slSize;
  };
  // In a target 400 wide the right panel spans 300 to 400 with its edge at 300 to 305, and the
  // left one spans 0 to 100 with its edge at 95 to 100. A move of 20 pixels to the right therefore
  // shrinks the right panel from 100 to 80 and widens the left one to 120.
  const Case acase[] = {{GNS_RIGHT, 302, 80}, {GNS_LEFT, 97, 120}};
  for (const Case &c : acase) {
    CTestPanel *ptpTarget = Target();
    CTestPanel *ptp = Dockable("Node", {10, 10, 110, 110});
    guiDockNode(ptpTarget, ptp, c.gns, nullptr, TRUE);
    Mouse(MET_LMOUSE_DOWN, c.slEdgeX, 150);
    Mouse(MET_MOUSE_MOVE, c.slEdgeX + 20, 150);
    Mouse(MET_LMOUSE_UP, c.slEdgeX + 20, 150);
    EXPECT_EQ(IDockPanel::GetSize(guiGetNodeDockPanel(ptp)), c.slSize);
    EXPECT_EQ(Remembered("Target"), "Node:" + std::to_string(c.gns) + ":" + std::to_string(c.slSize) + " ");
    // Undocked, the node keeps the new thickness.
    guiUndockNode(ptp);
    const Box2l box = BoxOf(ptp);
    EXPECT_EQ(box.x1 - box.x0, c.slSize);
    guiTerminateNode(ptpTarget);
    guiTerminateNode(ptp);
  }
}

TEST_F(DockTarget, RestoringPutsAPanelBeforeThePanelRememberedAfterIt) {
  CTestPanel *ptpTarget = Target();
  CTestPanel *ptpA = Dockable("A", {0, 0, 30, 50});
  CTestPanel *ptpB = Dockable("B", {0, 0, 40, 50});
  CTestPanel *ptpC = Dockable("C", {0, 0, 50, 50});
  for (CTestPanel *ptp : {ptpA, ptpB, ptpC}) guiDockNode(ptpTarget, ptp, GNS_LEFT, nullptr, TRUE);
  EXPECT_EQ(Remembered("Target"), "A:0:30 B:0:40 C:0:50 ");
  // guiUndockNode() leaves the records in place, unlike docking to another target, so B and C can
  // still be restored from the list A, B, C.
  guiUndockNode(ptpB);
  guiUndockNode(ptpC);
  IDockTargetAugment *pdta = guiGetDockTargetAugment(ptpTarget);
  // C comes back while B is absent, so it lands right after A. B must then be inserted between the
  // two, as its record precedes that of C; appending it would give A, C, B.
  EXPECT_TRUE(IDockTargetAugment::RestoreDockedNode(pdta, ptpC));
  EXPECT_EQ(ChildIndex(ptpTarget, PanelOf(ptpC)), ChildIndex(ptpTarget, PanelOf(ptpA)) + 1);
  EXPECT_TRUE(IDockTargetAugment::RestoreDockedNode(pdta, ptpB));
  EXPECT_EQ(ChildIndex(ptpTarget, PanelOf(ptpB)) + 1, ChildIndex(ptpTarget, PanelOf(ptpC)));
  // The widths add up from the left: A takes 0 to 30, B the next 40 up to 70, and C the next 50 up
  // to 120.
  EXPECT_EQ(BoxOf(PanelOf(ptpB)), (Box2l{30, 0, 70, 300}));
  EXPECT_EQ(BoxOf(PanelOf(ptpC)), (Box2l{70, 0, 120, 300}));
}

TEST_F(DockTarget, ANodeWithoutFullIdentifierDocksButIsNeverSaved) {
  CTestPanel *ptpTarget = Target();
  CTestPanel *ptp = Dockable("", {0, 0, 50, 50});
  guiDockNode(ptpTarget, ptp, GNS_LEFT, nullptr, TRUE);
  EXPECT_EQ(TargetOf(ptp), ptpTarget);
  // The result "none" shows that not even an empty list was made for the target, although the
  // docking passed TRUE like the tests that do find a record.
  EXPECT_EQ(Remembered("Target"), "none");
  EXPECT_FALSE(IDockTargetAugment::RestoreDockedNode(guiGetDockTargetAugment(ptpTarget), ptp));
}

TEST_F(DockTarget, RecordsFromThePreferencesAreHeldToSidesAndHalfTheTarget) {
  CTestPanel *ptpTarget = Target();
  // The record is built by hand and filed under the target's identifier, the key that restoring
  // uses, so no docking has to come before it.
  CDockTargetPData *pdtpd = new (mdGetType<CDockTargetPData>()) CDockTargetPData;
  CCustomDataHolder::Add(guiGetPreservedData(), pdtpd, Id("Target"));
  CNodeDockSourcePData &rOff = pdtpd->dtpd_andspdSources.Push();
  rOff.ndspd_idIdentifier = Id("Off");
  // No side has the value 7, so this record must be refused and its node left undocked.
  rOff.ndspd_gnsSide = GNodeSide(7);
  rOff.ndspd_slSize = 50;
  CNodeDockSourcePData &rHuge = pdtpd->dtpd_andspdSources.Push();
  rHuge.ndspd_idIdentifier = Id("Huge");
  rHuge.ndspd_gnsSide = GNS_LEFT;
  rHuge.ndspd_slSize = 1000000000;
  CTestPanel *ptpOff = Dockable("Off", {0, 0, 50, 50});
  CTestPanel *ptpHuge = Dockable("Huge", {0, 0, 50, 50});
  IDockTargetAugment *pdta = guiGetDockTargetAugment(ptpTarget);
  EXPECT_FALSE(IDockTargetAugment::RestoreDockedNode(pdta, ptpOff));
  EXPECT_EQ(TargetOf(ptpOff), nullptr);
  EXPECT_TRUE(IDockTargetAugment::RestoreDockedNode(pdta, ptpHuge));
  // The limit of a fresh docking applies here too: half of 400 is 200, whatever larger size the
  // record asks for.
  EXPECT_EQ(IDockPanel::GetSize(guiGetNodeDockPanel(ptpHuge)), 200);
}

TEST_F(DockTarget, ADockedNodeShowsInItsPanelBesideTheTarget) {
  guiRegisterColor(Id("Color.DockTest_Node"), Id("ColorGroup.DockTest"), 0xFF2040A0);
  guiRegisterColor(Id("Color.DockTest_Target"), Id("ColorGroup.DockTest"), 0xFF60C020);
  CTestPanel *ptpTarget = Target();
  IBackgroundAugment::SetColor(guiAddBackgroundAugment(ptpTarget), Id("Color.DockTest_Target"));
  guiSubscribePaintEvent(ptpTarget, Id("Event.Paint"), nullptr, &PaintBackground);
  CTestPanel *ptp = Dockable("Node", {0, 0, 250, 100});
  IBackgroundAugment::SetColor(guiAddBackgroundAugment(ptp), Id("Color.DockTest_Node"));
  guiSubscribePaintEvent(ptp, Id("Event.Paint"), nullptr, &PaintBackground);
  // Without the resize edge the node fills its panel to the last column. With it, the columns 195
  // to 199 would not belong to the node, and the check at x 199 would not see the node's colour.
  IDockSourceAugment::SetDockedResize(guiGetDockSourceAugment(ptp), FALSE);
  guiDockNode(ptpTarget, ptp, GNS_LEFT, nullptr, FALSE);
  Paint(ptpTarget);
  // The panel is painted after the target, so that the target's background cannot cover it.
  Paint(PanelOf(ptp));
  // These are the first, a middle and the last row of the target. The node is 250 wide but held to
  // 200, so the colour has to change between x 199 and x 200.
  for (PIX y : {0, 150, 299}) {
    EXPECT_EQ(At(0, y), guiGetColor(Id("Color.DockTest_Node"))) << y;
    EXPECT_EQ(At(199, y), guiGetColor(Id("Color.DockTest_Node"))) << y;
    EXPECT_EQ(At(200, y), guiGetColor(Id("Color.DockTest_Target"))) << y;
    EXPECT_EQ(At(399, y), guiGetColor(Id("Color.DockTest_Target"))) << y;
  }
}
