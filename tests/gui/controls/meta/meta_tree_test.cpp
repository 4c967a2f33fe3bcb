/*
 * Checks how the meta tree turns described records into rows: their names, types, editors,
 * children and the moment they are rebuilt. Tests bind a tree with NewTree, change the records
 * directly and call ReadValue, which returns TRUE when the tree was rebuilt and FALSE when nothing
 * differed. Rows are looked up by their shown name, which contains the element count for arrays,
 * so a resize changes the name to search for. The code-name preference is global and is restored
 * by the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/lists/drop_down_control.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/meta/meta_array_control.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/nodes/node_functions.h"
#include "core/log/console.h"
#include "tests/support/console_capture.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/controls/meta/meta_tree_fixture.h"

namespace {
// Adds nothing to the fixture. The derived class gives these tests a suite name of their own,
// since gtest names a suite after its fixture class.
class MetaTree : public MetaTreeFixture {};
}  // namespace

TEST_F(MetaTree, NoObjectNoRowAndWithObjectsOneExpandedRoot) {
  CMetaTreeControl *pmtc = NewTree({});
  EXPECT_EQ(pmtc->GetFirstRootNode(), nullptr);
  EXPECT_EQ(pmtc->GetColumnCount(), 3);
  EXPECT_NE(guiFindCommandHandler(Id("CommandHandler.MetaTreeControl")), nullptr);
  CMetaTestRecord mtr;
  mtf_root.AddObject(&mtr);
  // The tree was bound to an empty root, so the first object is noticed by this read and not by
  // AddObject.
  EXPECT_TRUE(pmtc->ReadValue());
  CTreeGridNode *ptgnRoot = pmtc->GetFirstRootNode();
  ASSERT_NE(ptgnRoot, nullptr);
  EXPECT_EQ(pmtc->GetNextSibling(ptgnRoot), nullptr);
  EXPECT_TRUE(ptgnRoot->IsExpanded());
  EXPECT_EQ(Text(ptgnRoot, "Column meta name"), "CMetaTestRecord");
  // The children come in the order of the metadata, under their editor names. Empty arrays show a
  // count of 0, and mtr_iHidden is missing because it has no editor name.
  EXPECT_EQ(ChildNames(ptgnRoot),
            (std::vector<std::string>{"Count", "Scale", "Label", "Shade", "Target", "New only", "Values [0]",
                                      "Stack [0]", "Items [0]", "Solos [0]", "Nones [0]", "No clipboard", "Resource",
                                      "Other", "Fixed [0]", "Any", "Routed"}));
  // Nothing changed: no rebuild.
  EXPECT_FALSE(pmtc->ReadValue());
}

TEST_F(MetaTree, RowsFollowTheFirstObjectAndEditorsEditAll) {
  CMetaTestLeafA mtlTarget;
  mtlTarget.mtb_strName = "first";
  CMetaTestRecord mtrA, mtrB;
  mtrA.mtr_pmtbTarget = &mtlTarget;
  NewTree({&mtrA, &mtrB});
  CTreeGridNode *ptgnTarget = Row("Target");
  ASSERT_NE(ptgnTarget, nullptr);
  EXPECT_TRUE(ptgnTarget->HasChildrenOrIsExpandable());
  // The type is that of the object pointed to, CMetaTestLeafA, while the member is declared as a
  // pointer to CMetaTestBase. With a null pointer the declared type is shown instead.
  EXPECT_EQ(Text(ptgnTarget, "Column meta type"), "CMetaTestLeafA *");
  // The shade's editor is a drop-down over both records.
  CBaseControl *pbcShade = Editor(Row("Shade"));
  ASSERT_TRUE(guiIsObjectOfType(pbcShade, mdGetType<CDropDownControl>()));
  EXPECT_EQ(Text(Row("Shade"), "Column meta type"), "ENUM");
  // The choice is made by the enum value's code name and is written through the editor's data
  // path, which covers both records.
  guiSetDropDownSelection(pbcShade, Id("MTS_DARK"), TRUE);
  EXPECT_EQ(mtrA.mtr_eShade, MTS_DARK);
  EXPECT_EQ(mtrB.mtr_eShade, MTS_DARK);
  EXPECT_TRUE(guiIsObjectOfType(Editor(Row("Count")), mdGetType<CEditControl>()));
  EXPECT_EQ(Text(Row("Count"), "Column meta type"), "INDEX");
  // The target lives on the stack and is not the record's to keep, so the pointer is cleared
  // before both go out of scope.
  mtrA.mtr_pmtbTarget = nullptr;
}

TEST_F(MetaTree, ANamelessMemberShowsOnlyWithCodeNames) {
  CMetaTestRecord mtr;
  NewTree({&mtr});
  EXPECT_EQ(Row("mtr_iHidden"), nullptr);
  // Changing the preference does not touch rows that exist already. RefreshTree below builds them
  // again with the new names.
  ForceCodeNames(TRUE);
  mtf_pmtc->RefreshTree();
  EXPECT_NE(Row("mtr_iHidden"), nullptr);
  EXPECT_NE(Row("mtr_iCount"), nullptr);
  EXPECT_EQ(Row("Count"), nullptr);
  // Element names by kind, with and without code names.
  const struct {
    DataTypeKind dtk;
    const char *strEditorName;
    const char *strCodeName;
    BOOL bForce;
    const char *strExpected;
  } acase[] = {
      {DTT_STRUCT, "Count", "mtr_iCount", FALSE, "Count"},
      {DTT_STRUCT, "Count", "mtr_iCount", TRUE, "mtr_iCount"},
      {DTT_STRUCT, "Count", "", TRUE, "Error"},
      {DTT_POINTER, "", "", FALSE, "Pointer"},
      {DTT_SMARTPOINTER, "", "", FALSE, "Smart pointer"},
      {DTT_HANDLE, "", "", FALSE, "Handle"},
      {DTT_STATICARRAY, "", "x", FALSE, "Error"},
  };
  // Each case is a path with a single element. With code names forced, an empty code name gives
  // "Error" even though an editor name exists. The pointer and handle kinds have fixed names for
  // use when both names are empty.
  for (const auto &c : acase) {
    ForceCodeNames(c.bForce);
    CDataPath dp;
    CDataPathElement &dpe = dp.dp_adpeElements.Push();
    dpe.dpe_dtkKind = c.dtk;
    dpe.dpe_strEditorName = c.strEditorName;
    dpe.dpe_strCodeName = c.strCodeName;
    EXPECT_STREQ(guiMetaTreeElementName(dp, 0).Text(), c.strExpected) << c.strEditorName << c.dtk;
    // Index 1 lies one past the path's only element and gives an empty name.
    EXPECT_STREQ(guiMetaTreeElementName(dp, 1).Text(), "");
  }
}

TEST_F(MetaTree, ANullPointerHasNoExpandBoxAndItsDeclaredType) {
  CMetaTestRecord mtr;
  NewTree({&mtr});
  CTreeGridNode *ptgn = Row("Target");
  ASSERT_NE(ptgn, nullptr);
  EXPECT_FALSE(ptgn->HasChildrenOrIsExpandable());
  EXPECT_EQ(Text(ptgn, "Column meta type"), "CMetaTestBase *");
  // A null pointer still gets its editor, since that is where an object can be created for it.
  EXPECT_EQ(guiGetControlStyle(Editor(ptgn)), Id("Control.MetaPointer"));
  // The editor keys of pointers: a class with its own editor, else any pointer.
  EXPECT_EQ(guiMetaTreeEditorStyle("*CGraph"), Id("Control.GraphInvoker"));
  // The star marks the key of a pointer. A class without an editor of its own falls back to the
  // general pointer editor, but a plain class without the star gets no editor at all, as the next
  // check shows.
  EXPECT_EQ(guiMetaTreeEditorStyle("*CMetaTestBase"), Id("Control.MetaPointer"));
  EXPECT_EQ(guiMetaTreeEditorStyle("CMetaTestRecord"), IDENT());
  MetaTreeRowTexts mrt;
  CDataPath dp;
  // FindChild takes the code name of the member. The editor name "Target" is what the row shows.
  ASSERT_TRUE(mtf_pmtc->bc_pdpDataPath->FindChild(dp, "mtr_pmtbTarget"));
  guiMetaTreeRowTexts(dp, dp.ResolveFrom(0, 0), mrt);
  EXPECT_STREQ(mrt.mrt_strEditorKey.Text(), "*CMetaTestBase");
  // A row without editor shows the value text.
  CTreeGridNode *ptgnRoot = mtf_pmtc->GetFirstRootNode();
  EXPECT_EQ(Editor(ptgnRoot), nullptr);
}

TEST_F(MetaTree, AStaticArrayShowsItsCountTypeEditorAndElements) {
  CMetaTestRecord mtr;
  mtr.mtr_aiValues.New(3);
  NewTree({&mtr});
  CTreeGridNode *ptgn = Row("Values [3]");
  ASSERT_NE(ptgn, nullptr);
  EXPECT_EQ(Text(ptgn, "Column meta type"), "CStaticArray");
  EXPECT_TRUE(guiIsObjectOfType(Editor(ptgn), mdGetType<CMetaArrayControl>()));
  // A fresh array row is collapsed, so it is expanded before its element rows are compared.
  mtf_pmtc->ExpandNode(ptgn);
  EXPECT_EQ(ChildNames(ptgn), (std::vector<std::string>{"[0]", "[1]", "[2]"}));
}

TEST_F(MetaTree, AddingAnElementRebuildsKeepingExpansionSelectionAndScroll) {
  CMetaTestRecord mtr;
  mtr.mtr_aiValues.New(3);
  // The box is just 90 pixels high so that the rows overflow it and the tree can be scrolled by
  // 40.
  NewTree({&mtr}, {0, 0, 300, 90});
  mtf_pmtc->ExpandNode(Row("Values [3]"));
  mtf_pmtc->SelectNode(Row("[1]"));
  // Focus and selection are put on different rows, so that each must be restored for itself.
  mtf_pmtc->SetFocusedNode(Row("[2]"));
  guiRunResizePass();
  guiSetNodePhysicalOffset(mtf_pmtc, {0, 40});
  Vector2l vBefore;
  guiGetNodePhysicalOffset(vBefore, mtf_pmtc);
  // Makes sure that the offset was really taken and not cut to the scrollable range, or the
  // comparison after the rebuild would prove nothing.
  ASSERT_EQ(vBefore.y, 40);
  // One more element: the child count differs, the tree rebuilds.
  mtr.mtr_aiValues.Resize(4);
  EXPECT_TRUE(mtf_pmtc->ReadValue());
  CTreeGridNode *ptgnArray = Row("Values [4]");
  ASSERT_NE(ptgnArray, nullptr);
  EXPECT_TRUE(ptgnArray->IsExpanded());
  EXPECT_EQ(ChildNames(ptgnArray), (std::vector<std::string>{"[0]", "[1]", "[2]", "[3]"}));
  ASSERT_EQ(mtf_pmtc->tgc_atgnSelection.Count(), 1);
  // The row is looked up again rather than compared with a pointer from before, as the rebuild may
  // have replaced the node. What carries over is the path.
  EXPECT_EQ(mtf_pmtc->tgc_atgnSelection[0], Row("[1]"));
  EXPECT_EQ(mtf_pmtc->tgc_ptgnFocused, Row("[2]"));
  Vector2l vAfter;
  guiGetNodePhysicalOffset(vAfter, mtf_pmtc);
  EXPECT_EQ(vAfter.y, 40);
  // The selected paths, and the focused row's when none is selected.
  CDataPathArray adp;
  guiGetMetaTreeSelectedPaths(mtf_pmtc, adp);
  ASSERT_EQ(adp.Count(), 1);
  // The last element of a selected path names the row itself. For an array element this is its
  // index in brackets.
  EXPECT_STREQ(adp[0].dp_adpeElements[adp[0].dp_adpeElements.Count() - 1].dpe_strCodeName.Text(), "[1]");
  // A path that is gone is simply not selected after the next rebuild.
  mtr.mtr_aiValues.Clear();
  EXPECT_TRUE(mtf_pmtc->ReadValue());
  EXPECT_EQ(mtf_pmtc->tgc_atgnSelection.Count(), 0);
}

TEST_F(MetaTree, AnAutoRoutedRowShowsItsOnlyChild) {
  CMetaTestSolo mts;
  mts.mts_iValue = 12;
  CMetaTestRecord mtr;
  // The capture starts before NewTree because the warning comes from the first read, while the
  // pointer is still null.
  CConsoleCapture cc;
  NewTree({&mtr});
  // Nothing to route to: the row shows itself and says why.
  EXPECT_EQ(cc.Count(CMT_WARNING, "Auto rerouted node must have only one child"), 1u);
  EXPECT_EQ(Text(Row("Routed"), "Column meta type"), "CMetaTestSolo *");
  mtr.mtr_pmtsRouted = &mts;
  EXPECT_TRUE(mtf_pmtc->ReadValue());
  // The row is filled from the one member behind the pointer.
  EXPECT_EQ(Row("Routed"), nullptr);
  // The row now bears the name of mts_iValue, the single member of CMetaTestSolo, in place of
  // "Routed".
  CTreeGridNode *ptgn = Row("Value");
  ASSERT_NE(ptgn, nullptr);
  EXPECT_EQ(Text(ptgn, "Column meta type"), "INDEX");
  CBaseControl *pbcEditor = Editor(ptgn);
  ASSERT_TRUE(guiIsObjectOfType(pbcEditor, mdGetType<CEditControl>()));
  const MetaTreeNodeData *pmtnd = guiMetaTreeNodeData(ptgn);
  ASSERT_NE(pmtnd->mtnd_pdpValuePath, nullptr);
  // A routed row keeps two paths: its own, to the pointer, and the value path, to the member
  // behind it. The editor must be bound to the second, or it would edit the pointer.
  EXPECT_TRUE(pmtnd->mtnd_pdpValuePath->IsEqual(*pbcEditor->GetDataPath()));
  EXPECT_FALSE(pmtnd->mtnd_pdpValuePath->IsEqual(*pmtnd->mtnd_pdpPath));
  // The solo object is a local of this test, so the record stops pointing to it before the test
  // returns.
  mtr.mtr_pmtsRouted = nullptr;
}
