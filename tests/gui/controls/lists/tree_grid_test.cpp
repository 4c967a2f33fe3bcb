/*
 * Checks the tree grid control from its node structure through layout, mouse and key input and
 * painting to the find commands. Most tests make a grid with NewTree and add nodes by hand, while
 * the rebuild test uses a derived tree whose hooks create nodes from a set of path names. Tests
 * then read the public fields of the control and its nodes, and lay the grid out before they check
 * positions. Clicks enter through the fixture's mouse input and keys through shortcut dispatch, so
 * tests that press keys give the grid the input focus first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/meta/types/declare.h"
#include "gui/augments/layout/column_bar.h"
#include "gui/controls/basic/check_box_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/tree_grid_control.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/controls/control_fixture.h"

// A tree that builds its roots and children from a table of names: a
// node's identifier is its name, and "A/A1" is the child "A1" of "A".
class ITestTree : public ITreeControl {
public:
  MD_DECLARE_TYPE()
};

class CTestTree : public CTreeGridControl {
public:
  MD_DECLARE_TYPE()
  std::set<std::string> tt_setBuilt;  // names that the hooks build
  INDEX tt_ctDeleted = 0;

  // Every name matches the empty prefix, so only the test for a slash in BuildUnder keeps "A/A1"
  // from becoming a root.
  void BuildRootNodes(void) override { BuildUnder(nullptr, ""); }
  void BuildChildNodes(CTreeGridNode *ptgn) override {
    // A node that still has children is left alone, since building again would add each of them
    // twice.
    if (!ptgn->tgn_lhChildren.IsEmpty()) return;
    // The prefix is the node's own identifier and not its full path, so the table can describe
    // roots and one level below them.
    BuildUnder(ptgn, std::string(ptgn->tgn_idIdentifier.GetText()) + "/");
  }
  void OnNodeDeleted(CTreeGridNode *) override { tt_ctDeleted++; }

private:
  // Adds the names that lie directly below the prefix. With "A/", the name "A/A1" is cut to "A1"
  // and added, while "A" and "B" don't match. The set is sorted, so siblings come in the order of
  // their names and not in the order of insertion.
  void BuildUnder(CTreeGridNode *ptgnParent, const std::string &strPrefix) {
    for (const std::string &str : tt_setBuilt) {
      if (str.compare(0, strPrefix.size(), strPrefix) != 0) continue;
      const std::string strName = str.substr(strPrefix.size());
      if (strName.empty() || strName.find('/') != std::string::npos) continue;
      // Built nodes are expandable but not resident, so a collapse deletes them and the hooks have
      // to be able to make them again.
      AddNode(ptgnParent, TRUE, FALSE, FALSE, IDENT::FromText(strName.c_str()));
    }
  }
};

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(ITestTree, ITreeControl, 1)
  MD_END_CLASS()
  MD_CLASS(CTestTree, CTreeGridControl, 1)
  MD_END_CLASS()
}  // clang-format on

namespace {
constexpr SLONG INSERT_KEY = 132;

// pvCount is the pointer given to guiSubscribeEvent and must point to an INDEX.
ULONG Count(void *pvCount, CGuiObject *) {
  (*static_cast<INDEX *>(pvCount))++;
  return 0;
}

class TreeGridFixture : public ControlFixture {
protected:
  // A tree grid by control type, 200 x 150 at the root's origin, with the
  // columns "Name" and "Value" of half the width each.
  CTreeGridControl *NewTree(void) {
    CTreeGridControl *ptgc = guiAsTreeGrid(guiCreateControl(af_pgnRoot, Id("Control.TreeGrid"), {0, 0, 200, 150}, IDENT()));
    EXPECT_NE(ptgc, nullptr);
    // EXPECT_NE only records the failure and goes on, and the ASSERT macros can't be used in a
    // function that returns a value, so null has to be caught here before the columns are added.
    if (ptgc == nullptr) return nullptr;
    guiAddTreeGridColumn(ptgc, "Name", IDENT(), 0.5f, IDENT());
    guiAddTreeGridColumn(ptgc, "Value", IDENT(), 0.5f, IDENT());
    return ptgc;
  }
  // Makes a tree of the test's own class, so the pair is created by hand and then taken through
  // its creation call, parent, placement and initialisation in that order. Its single column takes
  // the full width.
  CTestTree *NewTestTree(std::initializer_list<const char *> astrBuilt) {
    CTestTree *ptt = guiNewControlPair<CTestTree, ITestTree>(Id("Control.TreeGrid"));
    guiCallNodeOnCreate(ptt);
    guiSetNodeParent(ptt, af_pgnRoot);
    guiSetNodePlacementBox(ptt, 0, 0, 200, 150);
    guiInitializeNode(ptt);
    guiAddTreeGridColumn(ptt, "Name", IDENT(), 1.0f, IDENT());
    // The names go in last, so nothing is built from them until the test calls RefreshTree.
    for (const char *str : astrBuilt) ptt->tt_setBuilt.insert(str);
    return ptt;
  }
  // The name serves as identifier and as text of the "Name" column, so that column must exist
  // before the call. The node isn't resident and is lost when its parent collapses.
  static CTreeGridNode *Add(CTreeGridControl *ptgc, CTreeGridNode *ptgnParent, const char *strName,
                            BOOL bExpandable = FALSE) {
    CTreeGridNode *ptgn = ptgc->AddNode(ptgnParent, bExpandable, FALSE, FALSE, Id(strName));
    guiSetTreeGridNodeText(ptgc, ptgn, Id("Name"), strName);
    return ptgn;
  }
  static const CTreeGridTextValue *TextCell(CTreeGridNode *ptgn, INDEX iColumn) {
    // The cast is unchecked: the cell must exist and hold a text value.
    return static_cast<const CTreeGridTextValue *>(ptgn->tgc_atgvValues[iColumn].tgv_ptgvValue);
  }
  static void Layout(void) { guiRunResizePass(); }
  // A click into the node's row at the content x, with the modifiers held.
  static void Click(CTreeGridControl *ptgc, CTreeGridNode *ptgn, SLONG slX, ULONG ulModifiers = 0) {
    // The node's top, read on the next line, is a result of the layout and would be stale after a
    // change to the rows.
    Layout();
    // Five pixels below the top is well inside a row of 15.
    const Vector2l v = guiClientToRoot(ptgc, {slX, ptgn->tgn_slTop + 5});
    HoldModifiers(ulModifiers);
    Mouse(v, MET_LMOUSE_DOWN);
    Mouse(v, MET_LMOUSE_UP);
    // The modifiers are let go again, or the next click or key press would still be made with
    // them.
    HoldModifiers(ulModifiers, FALSE);
  }
  // Sends the press and the release through the shortcut dispatch, so the grid must have the input
  // focus for its commands to run.
  static void Press(SLONG slKey, ULONG ulModifiers = 0) {
    HoldModifiers(ulModifiers);
    guiDispatchShortcut(KET_KEY_PRESS, slKey, 0);
    guiDispatchShortcut(KET_KEY_RELEASE, slKey, 0);
    HoldModifiers(ulModifiers, FALSE);
  }
  static void Focus(CTreeGridControl *ptgc) {
    guiSetFocusedControl(ptgc);
    Idle();
  }
};

// The empty classes only give the tests separate suite names, by which they can be run apart.
class TreeGridNode : public TreeGridFixture {};
class TreeGrid : public TreeGridFixture {};
}  // namespace

TEST_F(TreeGridNode, CollapsingKeepsResidentChildrenWithHiddenControlsAndDeletesTheRest) {
  CTreeGridControl *ptgc = NewTree();
  CTreeGridNode *ptgnRoot = ptgc->AddNode(nullptr, TRUE, FALSE, TRUE, Id("Root"));
  // The last flag makes the node resident; "Other" below is added without it.
  CTreeGridNode *ptgnResident = ptgc->AddNode(ptgnRoot, FALSE, FALSE, TRUE, Id("Resident"));
  ptgc->AddNode(ptgnRoot, FALSE, FALSE, FALSE, Id("Other"));
  CBaseControl *pbcCheck = guiSetTreeGridNodeControl(ptgc, ptgnResident, Id("Value"), Id("Control.CheckBox"));
  ASSERT_NE(pbcCheck, nullptr);
  ptgc->ExpandNode(ptgnRoot);
  EXPECT_FALSE(guiIsNodeHidden(pbcCheck));
  ptgc->CollapseNode(ptgnRoot);
  EXPECT_EQ(ptgnRoot->tgn_lhChildren.Count(), 1);
  EXPECT_EQ(guiTreeGridNodeOfLink(ptgnRoot->tgn_lhChildren.First()), ptgnResident);
  // The same control object is still there after the collapse, only hidden, and the next expansion
  // shows it again.
  EXPECT_TRUE(guiIsNodeHidden(pbcCheck));
  ptgc->ExpandNode(ptgnRoot);
  EXPECT_FALSE(guiIsNodeHidden(pbcCheck));
  // Laid out, the hosted control fills the rest of its cell.
  Layout();
  Box2l boxCheck;
  guiGetNodeAbsoluteBox(boxCheck, pbcCheck);
  EXPECT_EQ(boxCheck.y0, ptgnResident->tgn_slTop);
  EXPECT_EQ(boxCheck.y1, ptgnResident->tgn_slTop + 15);
}

TEST_F(TreeGridNode, ASingleExpandableChildExpandsOnlyWithTheFlagAndThePreference) {
  ASSERT_NE(guiGetTreeGridControlPreferences(), nullptr);
  const struct {
    BOOL bFlag;
    BOOL bPreference;
    BOOL bExpanded;
  } acase[] = {{TRUE, TRUE, TRUE}, {FALSE, TRUE, FALSE}, {TRUE, FALSE, FALSE}};
  for (const auto &c : acase) {
    CTreeGridControl *ptgc = NewTree();
    // A new grid has the flag set, which the first case relies on, so it only ever needs clearing.
    if (!c.bFlag) ptgc->tgc_ulFlags &= ~ULONG(TGF_AUTO_EXPAND);
    guiGetTreeGridControlPreferences()->tgcp_bAutoExpandMembers = c.bPreference;
    CTreeGridNode *ptgnRoot = Add(ptgc, nullptr, "Root", TRUE);
    CTreeGridNode *ptgnChild = Add(ptgc, ptgnRoot, "Child", TRUE);
    ptgc->ExpandNode(ptgnRoot);
    EXPECT_EQ(ptgnChild->IsExpanded(), c.bExpanded) << c.bFlag << c.bPreference;
  }
  // The preferences are shared and not part of one grid, so the value left by the last case must
  // not reach later tests.
  guiGetTreeGridControlPreferences()->tgcp_bAutoExpandMembers = TRUE;
}

TEST_F(TreeGridNode, DeletingTheFocusedNodeClearsTheFocusWithoutAnEvent) {
  CTreeGridControl *ptgc = NewTree();
  CTreeGridNode *ptgn = Add(ptgc, nullptr, "Only");
  INDEX ctFocus = 0;
  guiSubscribeEvent(ptgc, Id("Focus changed event"), &ctFocus, &Count);
  ptgc->SetFocusedNode(ptgn);
  // Selected twice, it is listed once.
  guiSelectTreeGridNode(ptgc, ptgn);
  guiSelectTreeGridNode(ptgc, ptgn);
  EXPECT_EQ(ptgc->tgc_atgnSelection.Count(), 1);
  // The one event comes from SetFocusedNode; selecting the node adds none.
  EXPECT_EQ(ctFocus, 1);
  ptgc->DeleteNode(ptgn, TRUE);
  // The node is gone, so neither the focus nor the selection may still hold a pointer to it.
  EXPECT_EQ(ptgc->tgc_ptgnFocused, nullptr);
  EXPECT_EQ(ptgc->tgc_atgnSelection.Count(), 0);
  EXPECT_EQ(ctFocus, 1);
}

TEST_F(TreeGridNode, FindingWrapsAroundOnceAndFindsTheStartLast) {
  CTreeGridControl *ptgc = NewTree();
  // In tree order the nodes are "alpha", "Beta" and "ALPHA two". The search ignores case and
  // accepts a match on part of the text.
  CTreeGridNode *ptgnAlpha = Add(ptgc, nullptr, "alpha", TRUE);
  CTreeGridNode *ptgnBeta = Add(ptgc, ptgnAlpha, "Beta");
  CTreeGridNode *ptgnAlpha2 = Add(ptgc, nullptr, "ALPHA two");
  // A search begins at the node after the start, or before it when going backward, and tests the
  // start itself last. From "alpha" a search for "alpha" thus passes "Beta" and stops at "ALPHA
  // two". Without a start the whole tree is searched, and an empty text finds nothing.
  const struct {
    CTreeGridNode *ptgnStart;
    const char *strText;
    BOOL bBackward;
    CTreeGridNode *ptgnFound;
  } acase[] = {
      {ptgnAlpha2, "alpha", FALSE, ptgnAlpha},  // wraps to the first match
      {ptgnAlpha, "alpha", FALSE, ptgnAlpha2},  // a collapsed child is searched too
      {ptgnAlpha, "beta", FALSE, ptgnBeta},
      {ptgnBeta, "beta", FALSE, ptgnBeta},       // the only match is the start
      {ptgnAlpha, "alpha", TRUE, ptgnAlpha2},   // backward wraps from the first root
      {nullptr, "two", FALSE, ptgnAlpha2},
      {ptgnAlpha, "gamma", FALSE, nullptr},
      {ptgnAlpha, "", FALSE, nullptr},
  };
  for (const auto &c : acase) {
    EXPECT_EQ(ptgc->FindNode(c.ptgnStart, c.strText, c.bBackward), c.ptgnFound) << c.strText << c.bBackward;
  }
}

TEST_F(TreeGridNode, SettingTextKeepsTheIconOfATextCell) {
  CTreeGridControl *ptgc = NewTree();
  CTreeGridNode *ptgn = ptgc->AddNode(nullptr, FALSE, FALSE, FALSE, IDENT());
  ptgn->SetText(0, "first", Id("Icon.Old"));
  ptgn->SetText(0, "second", Id("Icon.New"));
  EXPECT_STREQ(ptgn->GetText(0).Text(), "second");
  // The cell already held text, so the second call replaced only that and dropped the icon it was
  // given.
  EXPECT_EQ(TextCell(ptgn, 0)->tgtv_idIcon, Id("Icon.Old"));
}

TEST_F(TreeGridNode, ARebuildRestoresTheViewByIdentifierAndIgnoresVanishedNodes) {
  CTestTree *ptt = NewTestTree({"A", "A/A1", "A/A2", "B"});
  ptt->tgc_ulFlags |= TGF_RESTORE_AFTER_BUILD;
  ptt->RefreshTree();
  CTreeGridNode *ptgnA = ptt->GetFirstRootNode();
  ASSERT_NE(ptgnA, nullptr);
  // Expanding A builds its children from the table, A1 before A2.
  ptt->ExpandNode(ptgnA);
  CTreeGridNode *ptgnA1 = guiTreeGridNodeOfLink(ptgnA->tgn_lhChildren.First());
  CTreeGridNode *ptgnA2 = ptt->GetNextSibling(ptgnA1);
  ptt->SelectNode(ptgnA2);
  // The next sibling of A is B, which the second build no longer has.
  ptt->SelectNode(ptt->GetNextSibling(ptgnA));
  ptt->SetFocusedNode(ptgnA1);
  ptt->tt_setBuilt = {"A", "A/A1", "A/A2"};
  ptt->RefreshTree();
  // The rebuild replaces the nodes, so the old pointers can't be used any more. The root is
  // fetched again, and the selection and focus are compared by identifier.
  ptgnA = ptt->GetFirstRootNode();
  ASSERT_NE(ptgnA, nullptr);
  EXPECT_TRUE(ptgnA->IsExpanded());
  EXPECT_EQ(ptt->tgc_lhRoots.Count(), 1);
  // A2 and B were selected, and only A2 is found again.
  ASSERT_EQ(ptt->tgc_atgnSelection.Count(), 1);
  EXPECT_EQ(ptt->tgc_atgnSelection[0]->tgn_idIdentifier, Id("A2"));
  ASSERT_NE(ptt->tgc_ptgnFocused, nullptr);
  EXPECT_EQ(ptt->tgc_ptgnFocused->tgn_idIdentifier, Id("A1"));
}

TEST_F(TreeGridNode, TextOfANodeAddedBeforeItsColumn) {
  CTreeGridControl *ptgc = guiAsTreeGrid(guiCreateControl(af_pgnRoot, Id("Control.TreeGrid"), {0, 0, 200, 150}, IDENT()));
  ASSERT_NE(ptgc, nullptr);
  guiAddTreeGridColumn(ptgc, "Name", IDENT(), 0.5f, IDENT());
  // This node is made while the grid has one column and so has one cell at first.
  CTreeGridNode *ptgnEarly = Add(ptgc, nullptr, "early");
  guiAddTreeGridColumn(ptgc, "Value", IDENT(), 0.5f, IDENT());
  CTreeGridNode *ptgnUntouched = Add(ptgc, nullptr, "untouched");
  ptgnUntouched->tgc_atgvValues.Resize(1);  // as a node made before the column
  guiSetTreeGridNodeText(ptgc, ptgnEarly, Id("Value"), "late");
  EXPECT_STREQ(guiGetTreeGridNodeText(ptgc, ptgnEarly, Id("Value")).Text(), "late");
  // Writing to the later column extended the node's cells from one to two.
  EXPECT_EQ(ptgnEarly->tgc_atgvValues.Count(), 2);
  // Layout and painting take the missing cell as empty.
  OpenCanvas(200, 150);
  Layout();
  ptgc->PaintContent(cf_pdp);
  // Layout and painting only read the cells and don't add the missing one.
  EXPECT_EQ(ptgnUntouched->tgc_atgvValues.Count(), 1);
}

TEST_F(TreeGrid, TextStartsAfterTheExpandIconAndEachLevelIndents) {
  CTreeGridControl *ptgc = NewTree();
  CTreeGridNode *ptgnRoot = Add(ptgc, nullptr, "Root", TRUE);
  CTreeGridNode *ptgnChild = Add(ptgc, ptgnRoot, "Child", TRUE);
  CTreeGridNode *ptgnGrandchild = Add(ptgc, ptgnChild, "Grandchild");
  ptgc->ExpandNode(ptgnRoot);
  ptgc->ExpandNode(ptgnChild);
  CTreeGridNode *ptgnIcon = ptgc->AddNode(nullptr, FALSE, FALSE, FALSE, IDENT());
  ptgnIcon->SetText(0, "with icon", Id("Icon.Expand_Normal"));
  Layout();
  // Text starts at 20 on the root level and 12 further right on each level below: 20, 32, 44.
  EXPECT_EQ(TextCell(ptgnRoot, 0)->tgtv_slPositionX, 20);
  EXPECT_EQ(TextCell(ptgnChild, 0)->tgtv_slPositionX, 32);
  EXPECT_EQ(TextCell(ptgnGrandchild, 0)->tgtv_slPositionX, 44);
  EXPECT_EQ(ptgnChild->tgn_slTop, 15);
  // The bottom of an expanded node takes in its whole subtree, here three rows of 15.
  EXPECT_EQ(ptgnRoot->tgn_slBottom, 45);
  const CTreeGridTextValue *ptgtv = TextCell(ptgnIcon, 0);
  EXPECT_EQ(ptgtv->tgtv_slIconX, 20);
  EXPECT_EQ(ptgtv->tgtv_slPositionX, ptgtv->tgtv_slIconX + 19);
  EXPECT_EQ(ptgtv->tgtv_slIconY, ptgnIcon->tgn_slTop);
  // Without expand icons the text starts 4 pixels in.
  ptgc->tgc_ulFlags &= ~ULONG(TGF_USE_EXPAND_ICON);
  // The flag was written straight into the field, which moves nothing, so the layout is run by
  // hand for a width of 200.
  ptgc->LayoutNodes(200);
  EXPECT_EQ(TextCell(ptgnRoot, 0)->tgtv_slPositionX, 4);
}

TEST_F(TreeGrid, CtrlClickOnACollapsedIconExpandsTheWholeSubtree) {
  CTreeGridControl *ptgc = NewTree();
  CTreeGridNode *ptgnRoot = Add(ptgc, nullptr, "Root", TRUE);
  CTreeGridNode *ptgnC1 = Add(ptgc, ptgnRoot, "C1", TRUE);
  CTreeGridNode *ptgnC2 = Add(ptgc, ptgnRoot, "C2", TRUE);
  CTreeGridNode *ptgnG = Add(ptgc, ptgnC1, "G", TRUE);
  // The offset of 5 puts the click inside the icon.
  Click(ptgc, ptgnRoot, ptgnRoot->tgn_slExpandIconX + 5, WND_MOD_CONTROL);
  for (CTreeGridNode *ptgn : {ptgnRoot, ptgnC1, ptgnC2, ptgnG}) EXPECT_TRUE(ptgn->IsExpanded());
  // A Ctrl+click on the expanded icon collapses it all; a plain one
  // executes the node, which toggles it.
  Click(ptgc, ptgnRoot, ptgnRoot->tgn_slExpandIconX + 5, WND_MOD_CONTROL);
  // Only the root is looked at from here on. Its children aren't resident, so the collapse has
  // deleted them and their pointers are no longer valid.
  EXPECT_FALSE(ptgnRoot->IsExpanded());
  Click(ptgc, ptgnRoot, ptgnRoot->tgn_slExpandIconX + 5);
  EXPECT_TRUE(ptgnRoot->IsExpanded());
}

TEST_F(TreeGrid, APlainClickClearsTheSelectionAndShiftClickSelectsARange) {
  CTreeGridControl *ptgc = NewTree();
  CTreeGridNode *aptgn[4];
  for (INDEX i = 0; i < 4; i++) aptgn[i] = Add(ptgc, nullptr, ("Row" + std::to_string(i)).c_str());
  ptgc->SelectNode(aptgn[0]);
  // At 60 the click is to the right of the expand icon and lands on the row itself.
  Click(ptgc, aptgn[1], 60);
  EXPECT_EQ(ptgc->tgc_atgnSelection.Count(), 0);
  EXPECT_EQ(ptgc->tgc_ptgnFocused, aptgn[1]);
  // The range runs from the focused row 1 to the clicked row 3, so row 0 stays out of it.
  Click(ptgc, aptgn[3], 60, WND_MOD_SHIFT);
  EXPECT_FALSE(ptgc->IsNodeSelected(aptgn[0]));
  for (INDEX i = 1; i < 4; i++) EXPECT_TRUE(ptgc->IsNodeSelected(aptgn[i])) << i;
  EXPECT_EQ(ptgc->tgc_ptgnFocused, aptgn[3]);
  // Ctrl+click toggles a row of a selection.
  Click(ptgc, aptgn[2], 60, WND_MOD_CONTROL);
  EXPECT_FALSE(ptgc->IsNodeSelected(aptgn[2]));
}

TEST_F(TreeGrid, KeysMoveTheFocusAndToggleSelection2MovesDownEvenWithoutMultipleSelection) {
  CTreeGridControl *ptgc = NewTree();
  CTreeGridNode *ptgnFirst = Add(ptgc, nullptr, "First");
  CTreeGridNode *ptgnSecond = Add(ptgc, nullptr, "Second");
  CTreeGridNode *ptgnThird = Add(ptgc, nullptr, "Third");
  ptgc->tgc_ulFlags |= TGF_NO_MULTISELECT;
  // The rows must be there already, because the grid chooses its first row when it gains the
  // focus.
  Focus(ptgc);
  ASSERT_TRUE(ptgc->IsFocused());
  // Gaining the input focus focused the first row.
  EXPECT_EQ(ptgc->tgc_ptgnFocused, ptgnFirst);
  Press(INSERT_KEY);
  EXPECT_EQ(ptgc->tgc_ptgnFocused, ptgnSecond);
  // Without multiple selection the key still moves down, but selects nothing.
  EXPECT_EQ(ptgc->tgc_atgnSelection.Count(), 0);
  Press(KEY_DOWN);
  EXPECT_EQ(ptgc->tgc_ptgnFocused, ptgnThird);
  CCommandHandler *pch = guiFindCommandHandler(Id("CommandHandler.TreeGridControl"));
  ASSERT_NE(pch, nullptr);
  // The number covers the handler's whole command list, so adding or removing a command means
  // changing it here too.
  EXPECT_EQ(pch->ch_arcCommands.Count(), 17);
}

TEST_F(TreeGrid, TheLogicalWidthIsTheTotalRatioOfTheBox) {
  CTreeGridControl *ptgc = NewTree();
  guiAddTreeGridColumn(ptgc, "Extra", IDENT(), 0.5f, IDENT());
  Add(ptgc, nullptr, "One");
  Add(ptgc, nullptr, "Two");
  Vector2l vLogical;
  ptgc->ComputeLogicalSize(vLogical, {0, 0, 300, 100});
  // Three columns of 0.5 give a total ratio of 1.5, and 300 x 1.5 is 450. Two rows of 15 give 30.
  // The width comes from the box passed in, not from the grid's own 200.
  EXPECT_EQ(vLogical, (Vector2l{450, 30}));
}

TEST_F(TreeGrid, ASelectedRowShowsTheNoInputColourUntilTheGridHasTheFocus) {
  SetColor("TreeGrid.SelectedBackColor", 0xFF0000F0u);
  SetColor("TreeGrid.SelectedBackColorNoInput", 0xFF00F000u);
  OpenCanvas(200, 150);
  CTreeGridControl *ptgc = NewTree();
  Add(ptgc, nullptr, "First");
  // The selected row is the second one, since the grid focuses its first row when it gains the
  // input focus.
  CTreeGridNode *ptgnSelected = Add(ptgc, nullptr, "Second");
  ptgc->SelectNode(ptgnSelected);
  Layout();
  ptgc->PaintContent(cf_pdp);
  // At x 150 the point lies in the "Value" column, which has no text here, and 7 down is the
  // middle of the row, so the pixel shows the plain background.
  EXPECT_EQ(At(150, ptgnSelected->tgn_slTop + 7), 0xFF00F000u);
  Focus(ptgc);
  ASSERT_TRUE(ptgc->IsFocused());
  // Without clearing, a pixel of the first painting could pass for one of the second.
  ClearCanvas();
  ptgc->PaintContent(cf_pdp);
  EXPECT_EQ(At(150, ptgnSelected->tgn_slTop + 7), 0xFF0000F0u);
}

TEST_F(TreeGrid, RowLinesAlwaysShowColumnLinesOnlyWithTheGridFlag) {
  SetColor("TreeGrid.GridColor", 0xFF123456u);
  OpenCanvas(200, 150);
  CTreeGridControl *ptgc = NewTree();
  CTreeGridNode *ptgn = Add(ptgc, nullptr, "Row");
  Layout();
  // The "Name" column ends at half the client width, so a client 200 wide has its edge at 100.
  const SLONG slColumnEdge = SLONG(0.5f * FLOAT(guiGetClientBox(ptgc).x1 - guiGetClientBox(ptgc).x0));
  for (BOOL bGrid : {FALSE, TRUE}) {
    ptgc->tgc_ulFlags = bGrid ? (ptgc->tgc_ulFlags | TGF_SHOWGRID) : (ptgc->tgc_ulFlags & ~ULONG(TGF_SHOWGRID));
    ClearCanvas();
    ptgc->PaintContent(cf_pdp);
    // The row line lies at top plus height, just below the row's own pixels.
    EXPECT_EQ(At(150, ptgn->tgn_slTop + ptgn->tgn_slHeight), 0xFF123456u) << bGrid;
    EXPECT_EQ(At(slColumnEdge, ptgn->tgn_slTop + 7) == 0xFF123456u, bGrid) << bGrid;
  }
}

namespace {
class TreeGridFind : public TreeGridFixture {};
}  // namespace

TEST_F(TreeGridFind, TheFindCommandsDoNothingWithoutAFocusedNode) {
  CTreeGridControl *ptgc = NewTree();
  // Focused while empty: no row takes the focus.
  Focus(ptgc);
  ASSERT_TRUE(ptgc->IsFocused());
  CTreeGridNode *ptgnFirst = Add(ptgc, nullptr, "First");
  Add(ptgc, nullptr, "Second");
  ASSERT_EQ(ptgc->tgc_ptgnFocused, nullptr);
  // A search for this text would have a match, so an unchanged focus shows that no search ran.
  ptgc->tgc_strLastSearch = "Second";
  const struct {
    SLONG slKey;
    ULONG ulModifiers;
  } acase[] = {{KEY_F3, 0}, {KEY_F3, WND_MOD_SHIFT}, {KEY_F, WND_MOD_CONTROL}};
  for (const auto &c : acase) {
    Press(c.slKey, c.ulModifiers);
    EXPECT_EQ(ptgc->tgc_ptgnFocused, nullptr) << c.slKey << " " << c.ulModifiers;
    EXPECT_STREQ(ptgc->tgc_strLastSearch.Text(), "Second");
  }
  // With a focused node the search runs.
  ptgc->SetFocusedNode(ptgnFirst);
  // F3 searches forward from "First" for the text kept in tgc_strLastSearch.
  Press(KEY_F3);
  ASSERT_NE(ptgc->tgc_ptgnFocused, nullptr);
  EXPECT_STREQ(guiGetTreeGridNodeText(ptgc, ptgc->tgc_ptgnFocused, Id("Name")).Text(), "Second");
}
