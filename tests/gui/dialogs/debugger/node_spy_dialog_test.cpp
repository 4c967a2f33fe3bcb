/*
 * Builds the node spy and active nodes dialogs without a modal run and compares their rows,
 * counters and selection with nodes the tests create. The fixture holds both dialogs in
 * references, so its teardown can close them even when a test stops at a failed ASSERT. Each call
 * of Spy() builds a new dialog and with it a new listing, so nodes, visibility and hover have to
 * be arranged before the call, and rows and counters read after it.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/meta/types/type_operations.h"
#include "gui/core/nodes/gui_object.h"
#include "core/objects/ptr.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/tree_grid_node.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/debugger/active_nodes_dialog.h"
#include "gui/dialogs/debugger/node_spy_dialog.h"
#include "tests/gui/dialogs/debugger/debug_dialog_fixture.h"

namespace {
class NodeSpy : public DebugDialogFixture {
protected:
  void TearDown(void) override {
    // The casts give both pointers their common base type, so one loop can close whichever dialog
    // the test opened. A dialog that was never built, or whose host is already gone, is passed
    // over.
    for (CDialog *pdlg : {static_cast<CDialog *>(ns_pgsd.Get()), static_cast<CDialog *>(ns_pand.Get())}) {
      if (pdlg != nullptr && pdlg->GetHostNode() != nullptr) pdlg->DestroyHost();
    }
    // Dropped only after the hosts are destroyed, since DestroyHost() is called through these
    // references.
    ns_pgsd.Reset();
    ns_pand.Reset();
    // The preview can only be toggled, so its state is asked first: a blind toggle would switch it
    // on for the next test.
    if (guiIsHoveredNodePreviewOn()) guiToggleHoveredNodePreview();
    DebugDialogFixture::TearDown();
  }
  // A spy as the command builds it, without the modal run; its node list.
  CBaseControl *Spy(void) {
    // A second call in one test closes the earlier spy's host first, before the next line replaces
    // the reference through which it is reached.
    if (ns_pgsd.Get() != nullptr) ns_pgsd->DestroyHost();
    ns_pgsd = new (mdGetType<CGNodeSpyDialog>()) CGNodeSpyDialog;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_NE(ns_pgsd->CreateHost(guiCenterRect(800, 600, nullptr), "GNode spy", IDENT::FromText("Ident.GNodeSpy"),
                                  0x1271, IDENT::FromText("Panel.Base"), nullptr),
              nullptr);
    return guiFindControl(ns_pgsd->GetHostNode(), IDENT::FromText("Ident.ExistingNodeList"), GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
  }
  static std::vector<std::string> NodeRows(CBaseControl *pbcGrid) { return Rows(pbcGrid, "TreeColumn.NodeName"); }
  // Finds the first row that contains the part, so callers need not know the rest of its text. The
  // result is -1 if there is none, and has to be asserted before it serves as an index.
  static INDEX IndexOf(const std::vector<std::string> &astr, const std::string &strPart) {
    for (size_t i = 0; i < astr.size(); i++) {
      if (astr[i].find(strPart) != std::string::npos) return INDEX(i);
    }
    return -1;
  }
  Ptr<CGNodeSpyDialog> ns_pgsd;
  Ptr<CActiveNodesDialog> ns_pand;
};
}  // namespace

TEST_F(NodeSpy, TheSpyLeavesOutItsHostAndCountsANodeHiddenByItsParentAsHidden) {
  Spy();
  // Taken by value from a listing made before the panels exist, so that the second Spy() cannot
  // change the numbers to compare with.
  const GNodeSpyCounters gscBefore = guiGetGNodeSpyCounters();
  CTestPanel *ptpHidden = NewPanel({10, 10, 100, 100});
  guiSetNodeIdentifier(ptpHidden, IDENT::FromText("Spy.Hidden"));
  CTestPanel *ptpChild = NewPanel({0, 0, 20, 20}, ptpHidden);
  guiSetNodeIdentifier(ptpChild, IDENT::FromText("Spy.Child"));
  // Only the parent is hidden, yet both panels count: the hidden counter rises by 2 and the
  // visible one by 0.
  guiHideControl(ptpHidden);
  const std::vector<std::string> astr = NodeRows(Spy());
  const GNodeSpyCounters &gsc = guiGetGNodeSpyCounters();
  EXPECT_EQ(gsc.gsc_ctHidden - gscBefore.gsc_ctHidden, 2);
  EXPECT_EQ(gsc.gsc_ctVisible, gscBefore.gsc_ctVisible);
  EXPECT_EQ(IndexOf(astr, "Ident.GNodeSpy"), -1);
  const INDEX iHidden = IndexOf(astr, "[Ident: 'Spy.Hidden'] - [Hidden] +");
  // At least 1 and not 0, because the row above this one is read next.
  ASSERT_GE(iHidden, 1);
  EXPECT_NE(astr[iHidden - 1].find("[Children - hidden] ("), std::string::npos);
  // The child is hidden only through its parent: a visible child there.
  EXPECT_NE(astr[iHidden + 1].find("[Children] (1) +"), std::string::npos);
  // The child's mark differs from its parent's: [HiddenBP] here, [Hidden] there.
  EXPECT_NE(astr[iHidden + 2].find("[Ident: 'Spy.Child'] - [HiddenBP]"), std::string::npos);
  EXPECT_NE(LastLine().find("Collected data:"), std::string::npos);
}

TEST_F(NodeSpy, RowsNameCaptionsAugmentsWithTheirBracketsAndSubscriptions) {
  CTestPanel *ptp = NewPanel({10, 10, 100, 100});
  guiAddCaptionAugment(ptp, "Spied");
  const std::vector<std::string> astr = NodeRows(Spy());
  const INDEX iPanel = IndexOf(astr, " - [Caption: 'Spied']");
  ASSERT_GE(iPanel, 0);
  // Blanks, a name made of letters, then " - [" and a closing bracket at the very end: regex_match
  // has to cover the whole row, so text after the last bracket fails.
  const std::regex reAugment(" *[A-Za-z]+ - \\[.*\\]");
  INDEX ctAugments = 0;
  for (INDEX i = 0; i < INDEX(astr.size()); i++) {
    if (astr[i].find("[Augments] (") == std::string::npos) continue;
    EXPECT_TRUE(std::regex_match(astr[i + 1], reAugment)) << astr[i + 1];
    ctAugments++;
  }
  // Without this the loop would also pass on a list that has no [Augments] row at all.
  EXPECT_GT(ctAugments, 0);
  EXPECT_GE(IndexOf(astr, "[ICE] ("), 0);
}

TEST_F(NodeSpy, WithTheHoverPreviewOnlyTheHoveredSubtreeIsListed) {
  CTestPanel *ptp = NewPanel({300, 300, 340, 340});
  guiSetNodeIdentifier(ptp, IDENT::FromText("Spy.Hovered"));
  guiAddHoverAugment(ptp);
  guiSetNodeIdentifier(NewPanel({10, 10, 50, 50}), IDENT::FromText("Spy.Other"));
  // The point lies within the first panel (300 to 340) and outside the other (10 to 50), so only
  // the first can be hovered through it.
  Mouse({320, 320}, MET_MOUSE_MOVE);
  guiUpdateHover();
  ASSERT_EQ(guiGetHoveredNode(), ptp);
  Spy();
  // The full listing gives the total to compare with; it is copied because the next Spy() counts
  // again.
  const GNodeSpyCounters gscAll = guiGetGNodeSpyCounters();
  guiToggleHoveredNodePreview();
  const std::vector<std::string> astr = NodeRows(Spy());
  ASSERT_FALSE(astr.empty());
  EXPECT_NE(astr[0].find("[Ident: 'Spy.Hovered']"), std::string::npos);
  // Only row 0 may start without a blank. A second unindented row would be another root, outside
  // the hovered subtree.
  for (size_t i = 1; i < astr.size(); i++) EXPECT_EQ(astr[i][0], ' ') << astr[i];
  EXPECT_EQ(IndexOf(astr, "Spy.Other"), -1);
  const GNodeSpyCounters &gsc = guiGetGNodeSpyCounters();
  EXPECT_LT(gsc.gsc_ctVisible + gsc.gsc_ctHidden, gscAll.gsc_ctVisible + gscAll.gsc_ctHidden);
}

// The order of the two focus calls matters: the node row puts one object into the selection, so
// the 0 after the group row shows that it was removed and not merely never set.
TEST_F(NodeSpy, FocusingAGroupRowEmptiesTheMetadataViewAndANodeRowFillsIt) {
  CBaseControl *pbcGrid = Spy();
  CStaticStackArray<CTreeGridNode *> aptgnRoot, aptgnGroups;
  guiGetTreeGridChildren(pbcGrid, nullptr, aptgnRoot);
  ASSERT_GT(aptgnRoot.Count(), 0);
  guiGetTreeGridChildren(pbcGrid, aptgnRoot[0], aptgnGroups);
  ASSERT_GT(aptgnGroups.Count(), 0);
  guiSetTreeGridFocus(pbcGrid, aptgnRoot[0]);
  EXPECT_EQ(ns_pgsd->m_dprSelection.GetObjectCount(), 1);
  guiSetTreeGridFocus(pbcGrid, aptgnGroups[0]);
  EXPECT_EQ(ns_pgsd->m_dprSelection.GetObjectCount(), 0);
}

TEST_F(NodeSpy, ActiveNodesListOnlyGroupsWithAnActiveNode) {
  ns_pand = new (mdGetType<CActiveNodesDialog>()) CActiveNodesDialog;
  ASSERT_NE(ns_pand->CreateHost(guiCenterRect(640, 480, nullptr), "Active nodes",
                                IDENT::FromText("Ident.ActiveNodesDebugDialog"), 0x1271, IDENT::FromText("Panel.Base"),
                                nullptr),
            nullptr);
  CStaticStackArray<IDENT> aidGroups;
  guiListActivationGroups(aidGroups);
  INDEX ctActive = 0;
  // Each comparison adds 0 or 1: with three groups of which one has no active node, ctActive is 2.
  for (INDEX i = 0; i < aidGroups.Count(); i++) ctActive += guiGetActiveNodeInGroup(aidGroups[i]) != nullptr;
  ASSERT_EQ(ns_pand->m_aandActiveList.Count(), ctActive);
  for (INDEX i = 0; i < ns_pand->m_aandActiveList.Count(); i++) {
    CActiveNodeDbg &and_ = ns_pand->m_aandActiveList[i];
    EXPECT_EQ(and_.m_hgnNode.Get(), guiGetActiveNodeInGroup(and_.m_idGroup));
    // The description is built from the entry's two identifiers, as in "Group [Node]".
    EXPECT_STREQ(mdDescribeObject(mdGetType<CActiveNodeDbg>(), &and_).Text(),
                 (std::string(and_.m_idGroup.GetText()) + " [" + and_.m_idNodeID.GetText() + "]").c_str());
  }
}

namespace {
class GuiDebuggerRestartSpy : public NodeSpy {
protected:
  // The first row, depth first, whose text holds the part.
  static CTreeGridNode *RowWith(CBaseControl *pbcGrid, CTreeGridNode *ptgnParent, const char *strPart) {
    CStaticStackArray<CTreeGridNode *> aptgn;
    guiGetTreeGridChildren(pbcGrid, ptgnParent, aptgn);
    for (INDEX i = 0; i < aptgn.Count(); i++) {
      const CString str = guiGetTreeGridNodeText(pbcGrid, aptgn[i], IDENT::FromText("TreeColumn.NodeName"));
      // A row is tested before its children, so a match higher up wins over one below it. A null
      // parent starts the search at the root rows.
      if (std::string(str.Text()).find(strPart) != std::string::npos) return aptgn[i];
      if (CTreeGridNode *ptgn = RowWith(pbcGrid, aptgn[i], strPart)) return ptgn;
    }
    return nullptr;
  }
};
}  // namespace

TEST_F(GuiDebuggerRestartSpy, ANodeThatGoesWhileTheSpyIsOpenIsShownAsNothing) {
  CTestPanel *ptp = NewPanel({10, 10, 100, 100});
  guiSetNodeIdentifier(ptp, IDENT::FromText("Spy.Going"));
  CBaseControl *pbcGrid = Spy();
  CTreeGridNode *ptgnGoing = RowWith(pbcGrid, nullptr, "[Ident: 'Spy.Going']");
  ASSERT_NE(ptgnGoing, nullptr);
  guiSetTreeGridFocus(pbcGrid, ptgnGoing);
  ASSERT_EQ(ns_pgsd->m_dprSelection.GetObjectCount(), 1);
  // Comparing void pointers adjusts nothing between base and derived class, so the panel is first
  // cast to CObject, whose address the selection holds.
  EXPECT_EQ(ns_pgsd->m_dprSelection.GetObject(0).mp_pvObject, static_cast<void *>(static_cast<CObject *>(ptp)));
  // Idle work under the spy's run deletes the node.
  guiTerminateNode(ptp);
  // Runs the pending destruction now, so that the next line sees the selection after the node has
  // gone.
  guiRunDeferredDestruction();
  EXPECT_EQ(ns_pgsd->m_dprSelection.GetObject(0).mp_pvObject, nullptr);
  // Its row, focused again, shows nothing.
  CStaticStackArray<CTreeGridNode *> aptgnRoot;
  guiGetTreeGridChildren(pbcGrid, nullptr, aptgnRoot);
  // The focus moves away first, so that focusing the old row again is a real change.
  guiSetTreeGridFocus(pbcGrid, aptgnRoot[0]);
  guiSetTreeGridFocus(pbcGrid, ptgnGoing);
  EXPECT_EQ(ns_pgsd->m_dprSelection.GetObjectCount(), 0);
  guiProcessMessages();
}
