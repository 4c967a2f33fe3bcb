/*
 * Tests how the list control sorts, lays out, hides and paints its items. The block below declares
 * the cell and item classes of the fixture to the type system, since they are created through
 * mdGetType. A test makes a list, adds columns and then items, and often sets column or item
 * fields directly. Results are read from the list's item array, the boxes or canvas pixels; an
 * idle pass renews the boxes, so Idle or SizeClient comes before one is read.
 */
#include <gtest/gtest.h>

#include "core/meta/types/declare.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/text_measure.h"
#include "tests/gui/controls/lists/list_control_fixture.h"

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CListTestCell, CListControlSubItem, 1)
  MD_END_CLASS()
  MD_CLASS(CListTestItemA, CListControlItem, 1)
  MD_END_CLASS()
  MD_CLASS(CListTestItemB, CListControlItem, 1)
  MD_END_CLASS()
}  // clang-format on

namespace {
class ListControl : public ListFixture {};
}  // namespace

// GetSortKeys gives the columns by falling priority and, among equals, from the last to the first.
// A priority of -1 takes a column out: priorities 1, -1 and 0 give the keys 0 and 2.
TEST_F(ListControl, SortKeysPutTheLastOfEqualPrioritiesFirst) {
  CListControl *plc = NewList();
  AddColumns(plc, 3);
  CStaticStackArray<INDEX> aiKeys;
  plc->GetSortKeys(aiKeys);
  ASSERT_EQ(aiKeys.Count(), 3);
  EXPECT_EQ(aiKeys[0], 2);
  EXPECT_EQ(aiKeys[1], 1);
  EXPECT_EQ(aiKeys[2], 0);
  // The last column decides first: column 0 would give "ab".
  AddTexts(plc, {"a", "x", "2"});
  AddTexts(plc, {"b", "x", "1"});
  plc->Sort(TRUE);
  EXPECT_EQ(Shown(plc), "ba");
  plc->lc_alccColumns[1].lcc_iSortPriority = -1;
  plc->lc_alccColumns[0].lcc_iSortPriority = 1;
  plc->GetSortKeys(aiKeys);
  ASSERT_EQ(aiKeys.Count(), 2);
  EXPECT_EQ(aiKeys[0], 0);
  EXPECT_EQ(aiKeys[1], 2);
  plc->Sort(TRUE);
  EXPECT_EQ(Shown(plc), "ab");
  // The name matches without regard to case. Column 0 is already the first key and ascending, so
  // asking for it again turns it to descending.
  EXPECT_TRUE(plc->SortByColumn("COLUMN0"));
  EXPECT_EQ(Shown(plc), "ba");
  EXPECT_FALSE(plc->SortByColumn("Missing"));
}

// The class name outranks the column text: the one CListTestItemA comes first although its "z" is
// last, and the two B items follow by text. Descending turns the whole order round, classes
// included, so "zab" becomes "baz".
TEST_F(ListControl, ItemsOfTwoClassesSortByClassName) {
  CListControl *plc = NewList();
  AddColumns(plc, 1);
  AddTexts(plc, {"a"}, new (mdGetType<CListTestItemB>()) CListTestItemB);
  AddTexts(plc, {"z"}, new (mdGetType<CListTestItemA>()) CListTestItemA);
  AddTexts(plc, {"b"}, new (mdGetType<CListTestItemB>()) CListTestItemB);
  plc->Sort(TRUE);
  EXPECT_EQ(Shown(plc), "zab");
  plc->lc_alccColumns[0].lcc_bAscending = FALSE;
  plc->Sort(TRUE);
  EXPECT_EQ(Shown(plc), "baz");
}

TEST_F(ListControl, RelativeColumnTakesItsShareOfTheClientWidth) {
  CListControl *plc = NewList();
  plc->AddColumn("Name", 0.25f, TRUE, TRUE, TRUE, 0, TRUE, TRUE);
  plc->AddColumn("Size", 30.0f, TRUE, TRUE, TRUE, 0, TRUE, FALSE);
  CListControlItem *plci = AddTexts(plc, {"a", "b"});
  plc->SetViewMode(0);
  // A quarter of the 200 pixel client width is 50, so the first cell spans 0 to 50. The fixed 30
  // pixels follow from 50 to 80, where the item's box ends too.
  SizeClient(plc, 200, 100);
  ASSERT_EQ(guiGetClientBox(plc).x1 - guiGetClientBox(plc).x0, 200);
  EXPECT_EQ(plci->lci_aplcsiSubItems[0]->lcsi_boxBox.x0, 0);
  EXPECT_EQ(plci->lci_aplcsiSubItems[0]->lcsi_boxBox.x1, 50);
  EXPECT_EQ(plci->lci_aplcsiSubItems[1]->lcsi_boxBox.x0, 50);
  EXPECT_EQ(plci->lci_aplcsiSubItems[1]->lcsi_boxBox.x1, 80);
  EXPECT_EQ(plci->lci_boxBox.x1, 80);
  // The header buttons: the relative one by ratio, the fixed one by pixels,
  // above the client box and inside the scroll bars.
  CGuiNode *pgnName = guiFindChild(plc, Id("Name"), GFC_RECURSIVE);
  CGuiNode *pgnSize = guiFindChild(plc, Id("Size"), GFC_RECURSIVE);
  ASSERT_NE(pgnName, nullptr);
  ASSERT_NE(pgnSize, nullptr);
  EXPECT_EQ(guiGetControlStyle(guiAsControl(pgnName)), Id("Control.Button"));
  EXPECT_EQ(guiAsControl(pgnName)->GetCaption(), CString("Name"));
  const CGNodeRect &rc = guiGetNodePlacement(pgnName);
  ASSERT_TRUE(guiIsObjectOfType(rc.px0, mdGetType<CGNCRatio>()));
  ASSERT_TRUE(guiIsObjectOfType(rc.px1, mdGetType<CGNCRatio>()));
  EXPECT_FLOAT_EQ(static_cast<CGNCRatio *>(rc.px1)->gncr_fRatio, 0.25f);
  EXPECT_EQ(guiGetAbsoluteBox(pgnName).x0, 0);
  EXPECT_EQ(guiGetAbsoluteBox(pgnName).x1, 50);
  EXPECT_EQ(guiGetAbsoluteBox(pgnSize).y1 - guiGetAbsoluteBox(pgnSize).y0, 18);
  // The scroll bars stay outermost.
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(plc, apgn);
  ASSERT_GT(apgn.Count(), 0);
  EXPECT_EQ(guiGetNodeIdentifier(apgn[apgn.Count() - 1]), Id("Ident.ListControlScrollBar"));
  // A click on a header sorts by its column.
  plc->lc_alccColumns[1].lcc_iSortPriority = -1;
  AddTexts(plc, {"c", "d"});
  AddTexts(plc, {"b", "e"});
  // With Size at -1, Name is the only sort key and already ascending, so the click reverses it:
  // the rows "a", "c", "b" end as "cba".
  EXPECT_TRUE(guiExecuteControl(guiAsControl(pgnName)));
  EXPECT_EQ(Shown(plc), "cba");
  // No headers outside the details view.
  plc->SetViewMode(2);
  Idle();
  EXPECT_EQ(guiFindChild(plc, Id("Name"), GFC_RECURSIVE), nullptr);
}

TEST_F(ListControl, FlowingItemsWrapUnlessAtTheLineStart) {
  CListControl *plc = NewList();
  AddColumns(plc, 1);
  plc->SetViewMode(2);
  AddCell(plc, 150, 20);
  AddCell(plc, 50, 30);
  AddCell(plc, 50, 10);
  AddCell(plc, 50, 10);
  SizeClient(plc, 120, 100);
  // The 150 wide cell exceeds the 120 pixels but stays, being first on its line. The next two
  // reach 100; the fourth would end at 150 and wraps. Its line starts at 20 + 30 = 50, below the
  // taller cell of the line before.
  const Box2l abox[] = {{0, 0, 150, 20}, {0, 20, 50, 50}, {50, 20, 100, 30}, {0, 50, 50, 60}};
  for (INDEX i = 0; i < 4; i++) EXPECT_EQ(plc->lc_aplciItems[i]->lci_boxBox, abox[i]) << i;
  // The details view gives every item a line of its own.
  plc->SetViewMode(0);
  Idle();
  // The heights 20 and 30 lie above it, and its width is the 60 pixel column, not the cell.
  EXPECT_EQ(plc->lc_aplciItems[2]->lci_boxBox, (Box2l{0, 50, 60, 60}));
}

TEST_F(ListControl, ColumnMaskChangesOnlyTheColumnsItCovers) {
  CListControl *plc = NewList();
  AddColumns(plc, 3);
  plc->lc_alccColumns[0].lcc_bShownInDetails = FALSE;
  plc->lc_alccColumns[2].lcc_bShownInDetails = FALSE;
  // Character i of the mask stands for column i, and the BOOL picks the details or the icon flags.
  // "10" shows column 0, hides column 1 and ends before column 2, which stays hidden.
  plc->SetColumnVisibility("10", TRUE);
  EXPECT_TRUE(plc->lc_alccColumns[0].lcc_bShownInDetails);
  EXPECT_FALSE(plc->lc_alccColumns[1].lcc_bShownInDetails);
  EXPECT_FALSE(plc->lc_alccColumns[2].lcc_bShownInDetails);
  for (INDEX i = 0; i < 3; i++) EXPECT_TRUE(plc->lc_alccColumns[i].lcc_bShownInIcons) << i;
  // Read by position, not as a number: "1" shows its column, while "0" and "x" hide theirs.
  plc->SetColumnVisibility("0x1", FALSE);
  EXPECT_FALSE(plc->lc_alccColumns[0].lcc_bShownInIcons);
  EXPECT_FALSE(plc->lc_alccColumns[1].lcc_bShownInIcons);
  EXPECT_TRUE(plc->lc_alccColumns[2].lcc_bShownInIcons);
}

TEST_F(ListControl, HidingRulesKeepUnhideableItems) {
  const struct {
    INDEX iRule;
    const char *strShown;
  } acase[] = {
      {1, "ab"}, {2, "abc"}, {3, "ac"}, {4, "ab"}, {5, "ab"}, {6, "ac"}, {7, "abc"},
  };
  CListControl *plc = NewList();
  AddColumns(plc, 1);
  // "a" never hides; "c" is the selected one.
  AddTexts(plc, {"a"})->lci_bHideable = FALSE;
  CListControlItem *plciClicked = AddTexts(plc, {"b"});
  AddTexts(plc, {"c"})->lci_bSelected = TRUE;
  for (const auto &c : acase) {
    // Rules 3 and 6 drop the clicked "b", rules 1, 4 and 5 drop "c", and 2 and 7 leave all three
    // in view. Restoring after each rule gives the next one the full list.
    plc->HideItemsByColumn(0, plciClicked->lci_aplcsiSubItems[0], c.iRule);
    EXPECT_EQ(Shown(plc), c.strShown) << c.iRule;
    plc->RestoreAllItems();
    EXPECT_EQ(Shown(plc), "abc");
  }
  // Every item equal to the clicked one: rule 4 hides nothing.
  CListControl *plcSame = NewList();
  AddColumns(plcSame, 1);
  for (INDEX i = 0; i < 3; i++) AddTexts(plcSame, {"x"});
  plcSame->HideItemsByColumn(0, plcSame->lc_aplciItems[1]->lci_aplcsiSubItems[0], 4);
  EXPECT_EQ(plcSame->lc_aplciItems.Count(), 3);
  EXPECT_EQ(plcSame->lc_aplciHidden.Count(), 0);
}

TEST_F(ListControl, ClicksWithModifiersHideAndTheMiddleButtonRestores) {
  CListControl *plc = NewList();
  AddColumns(plc, 1);
  AddTexts(plc, {"a"});
  AddTexts(plc, {"b"});
  AddTexts(plc, {"c"});
  Idle();
  // Ctrl+Alt and the left button keep only the items equal to the clicked one.
  HoldModifiers(WND_MOD_CONTROL | WND_MOD_ALT);
  Mouse(ItemPoint(plc, 1), MET_LMOUSE_DOWN);
  HoldModifiers(WND_MOD_CONTROL | WND_MOD_ALT, FALSE);
  EXPECT_EQ(Shown(plc), "b");
  // Hiding moved "b" from index 1 to 0, and ItemPoint reads its box, so the list is laid out again
  // before the next click.
  Idle();
  Mouse(ItemPoint(plc, 0), MET_MMOUSE_DOWN);
  EXPECT_EQ(Shown(plc), "abc");
}

TEST_F(ListControl, PaintShowsStateColoursFocusFrameAndCellBorders) {
  CListControl *plc = NewList({0, 0, 120, 100});
  AddColumns(plc, 1, 100.0f);
  for (const char *str : {"a", "b", "c"}) AddTexts(plc, {str});
  plc->lc_aplciItems[0]->lci_bSelected = TRUE;
  plc->lc_aplciItems[1]->lci_bSelected = TRUE;
  plc->SetFocusedItem(0, FALSE, TRUE);
  Focus(plc);
  ASSERT_EQ(guiGetFocusedControl(), plc);
  OpenCanvas(120, 100);
  plc->PaintContent(cf_pdp);
  const Box2l abox[] = {plc->lc_aplciItems[0]->lci_boxBox, plc->lc_aplciItems[1]->lci_boxBox,
                        plc->lc_aplciItems[2]->lci_boxBox};
  ASSERT_GT(abox[0].y1 - abox[0].y0, 4);
  // Inside the 100 pixel column but away from x = 0, where the frame is sampled; 110, used below,
  // is past the column's end.
  const PIX x = 90;
  const auto Middle = [&](INDEX i) { return (abox[i].y0 + abox[i].y1) / 2; };
  EXPECT_EQ(At(x, Middle(0)), 0xFFF0F0F0u);
  EXPECT_EQ(At(x, Middle(1)), 0xFFFFFAE6u);
  EXPECT_EQ(At(x, Middle(2)), 0xFFFFFFFFu);
  EXPECT_EQ(At(0, Middle(0)), 0xFFFF0000u);
  EXPECT_EQ(At(x, abox[0].y0), 0xFFFF0000u);
  EXPECT_EQ(At(0, Middle(2)), 0xFFDFDFDFu);
  EXPECT_EQ(At(x, abox[2].y0), 0xFFDFDFDFu);
  EXPECT_EQ(At(110, Middle(2)), 0xFFFFFFFFu);
  // Without the input: the pale frame, the pale colours.
  guiSetFocusedControl(nullptr);
  Idle();
  ClearCanvas();
  plc->PaintContent(cf_pdp);
  EXPECT_EQ(At(x, Middle(0)), 0xFFFCFCFCu);
  EXPECT_EQ(At(x, Middle(1)), 0xFFFFFFF5u);
  EXPECT_EQ(At(0, Middle(0)), 0xFFFFBFBFu);
  // Losing the selection changes the frame as well as the fill: it goes from pale red to grey, and
  // the fill still differs from the white of an item without focus.
  plc->lc_aplciItems[0]->lci_bSelected = FALSE;
  ClearCanvas();
  plc->PaintContent(cf_pdp);
  EXPECT_EQ(At(0, Middle(0)), 0xFFBFBFBFu);
  EXPECT_EQ(At(x, Middle(0)), 0xFFFAFAFAu);
}
