/*
 * Checks the control that edits an array inside a meta tree, driving it through its buttons as a
 * user would. The fixture builds the tree over test records, finds the array's row and counts the
 * writes an observer is told about. The tests select element rows, press a button and compare the
 * array, the selection and the write count with what should follow. The last test uses a tree over
 * an owner, where removing an element must also delete the object behind it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "gui/controls/meta/meta_array_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "tests/gui/controls/meta/meta_tree_fixture.h"
#include "tests/support/console_capture.h"

namespace {
// The observer is a plain function registered without user data, so its count lives at namespace
// scope. SetUp resets it for each test.
INDEX _ctArrayWrites = 0;
void CountArrayWrite(void *, CDataType *, void *, CDataType *, void *) { _ctArrayWrites++; }

class MetaArray : public MetaTreeFixture {
protected:
  void SetUp(void) override {
    MetaTreeFixture::SetUp();
    _ctArrayWrites = 0;
    // The observer is added once the base fixture is ready and removed before that fixture is torn
    // down, so it is registered only while a complete fixture exists.
    guiAddDataPathObserver(&CountArrayWrite, nullptr);
  }
  void TearDown(void) override {
    guiRemoveDataPathObserver(&CountArrayWrite, nullptr);
    MetaTreeFixture::TearDown();
  }
  // The array control of the row, its tree expanded.
  CMetaArrayControl *ArrayOf(const char *strRow) {
    // An array row's text includes its element count, such as "Values [5]", so callers pass the
    // text that fits the array at that moment.
    CTreeGridNode *ptgn = Row(strRow);
    EXPECT_NE(ptgn, nullptr) << strRow;
    // EXPECT_NE does not leave the function, and ASSERT_NE cannot be used in one that returns a
    // value. The null case therefore needs its own return before the node is used.
    if (ptgn == nullptr) return nullptr;
    // The element rows "[0]", "[1]" and so on are looked up by Select(), so the array's row is
    // expanded first.
    mtf_pmtc->ExpandNode(ptgn);
    CBaseControl *pbc = Editor(ptgn);
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CMetaArrayControl>()));
    return static_cast<CMetaArrayControl *>(pbc);
  }
  void Select(std::initializer_list<const char *> astrRows) {
    // Select() replaces the selection instead of adding to it.
    mtf_pmtc->DeselectAll();
    for (const char *str : astrRows) mtf_pmtc->SelectNode(Row(str));
  }
  static BOOL Press(CMetaArrayControl *pmac, const char *strButton) {
    CBaseControl *pbc = guiFindControl(pmac, Id(strButton), GFC_RECURSIVE);
    // FALSE means that the control has no such button at the moment. TRUE means only that it was
    // pressed, not that the press changed anything.
    if (pbc == nullptr) return FALSE;
    guiExecuteControl(pbc);
    return TRUE;
  }
  // The buttons' identifiers with their edges' distances from the control's
  // right edge, left to right.
  static std::vector<std::string> Buttons(CMetaArrayControl *pmac) {
    // The boxes are read from the layout, so pending resizing has to be done first.
    guiRunResizePass();
    const Box2l boxControl = guiGetAbsoluteBox(pmac);  // in the parent's space
    const SLONG slWidth = boxControl.x1 - boxControl.x0;
    std::vector<std::string> astr;
    for (const char *str : {"Ident.Add_MAC", "Ident.MoveDown_MAC", "Ident.MoveUp_MAC", "Ident.Delete_MAC"}) {
      CBaseControl *pbc = guiFindControl(pmac, Id(str), GFC_RECURSIVE);
      // A button that is absent leaves no entry, so one comparison checks both which buttons exist
      // and where they are.
      if (pbc == nullptr) continue;
      const Box2l box = guiGetAbsoluteBox(pbc);
      // Measuring from the right edge makes the text independent of the control's width. In a
      // control 100 wide, a button from 88 to 100 gives "12..0".
      astr.push_back(std::string(str) + " " + std::to_string(slWidth - box.x0) + ".." +
                     std::to_string(slWidth - box.x1));
    }
    return astr;
  }
  static std::vector<INDEX> Values(const CStaticArray<INDEX> &ai) {
    std::vector<INDEX> a;
    for (INDEX i = 0; i < ai.Count(); i++) a.push_back(ai[i]);
    return a;
  }
};

void Fill(CStaticArray<INDEX> &ai, std::initializer_list<INDEX> aiValues) {
  ai.New(INDEX(aiValues.size()));
  INDEX i = 0;
  for (INDEX iValue : aiValues) ai[i++] = iValue;
}
}  // namespace

TEST_F(MetaArray, ButtonsFollowTheFlags) {
  CMetaTestRecord mtr;
  NewTree({&mtr});
  // Buttons are 12 wide and placed every 11 units from the right edge, so neighbours overlap by
  // one. A missing button leaves no gap: Add is at 45..33 beside three others but at 23..11 beside
  // Delete alone.
  const struct {
    const char *strRow;
    std::vector<std::string> astrButtons;
  } acase[] = {
      {"Values [0]",
       {"Ident.Add_MAC 45..33", "Ident.MoveDown_MAC 34..22", "Ident.MoveUp_MAC 23..11", "Ident.Delete_MAC 12..0"}},
      {"Stack [0]", {"Ident.Add_MAC 23..11", "Ident.Delete_MAC 12..0"}},
      {"Fixed [0]", {"Ident.MoveDown_MAC 23..11", "Ident.MoveUp_MAC 12..0"}},
  };
  for (const auto &c : acase) EXPECT_EQ(Buttons(ArrayOf(c.strRow)), c.astrButtons) << c.strRow;
}

TEST_F(MetaArray, TwoObjectsShowOnlyTheirCommonAbilities) {
  CMetaTestRecord mtr;
  CDataPath dpValues;
  CDataPath dpRecord;
  dpRecord.InitWithRoot(&mtf_root);
  mtf_root.AddObject(&mtr);
  // The search serves only to get the type of the array member, which the root below needs as its
  // element type.
  ASSERT_TRUE(dpRecord.FindChild(dpValues, "mtr_aiValues"));
  // A root offering two arrays themselves, with their own flags.
  CMetaTestFileRoot root(dpValues.ResolveFrom(0, 0).mp_pdtType);
  CStaticArray<INDEX> aiA, aiB;
  root.AddObject(&aiA);
  root.AddObject(&aiB);
  root.mtfr_aulFlags.Push() = SMF_RESIZE | SMF_REARRANGE;
  root.mtfr_aulFlags.Push() = SMF_RESIZE;
  CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.MetaArray"), {0, 0, 100, 16}, IDENT());
  CMetaArrayControl *pmac = static_cast<CMetaArrayControl *>(pbc);
  guiBindControlToObject(pmac, &root);
  // The first array may be resized and rearranged, the second only resized. What they share is
  // resizing, so Add and Delete appear and the two move buttons do not.
  EXPECT_EQ(Buttons(pmac), (std::vector<std::string>{"Ident.Add_MAC 23..11", "Ident.Delete_MAC 12..0"}));
  root.mtfr_aulFlags[1] = SMF_REARRANGE | SMF_RESIZE;
  // Both arrays now allow both operations. OnDataChanged makes the control take up the new flags,
  // and all four buttons appear.
  pmac->OnDataChanged();
  EXPECT_EQ(Buttons(pmac).size(), 4u);
  // Outside a meta tree, Delete and the moves only warn; Add still works.
  CConsoleCapture cc;
  EXPECT_TRUE(Press(pmac, "Ident.Delete_MAC"));
  EXPECT_TRUE(Press(pmac, "Ident.MoveUp_MAC"));
  EXPECT_EQ(cc.Count(CMT_WARNING, "Meta array control must be parented to meta tree control"), 2u);
  EXPECT_TRUE(Press(pmac, "Ident.Add_MAC"));
  // One press acts on every object of the path, so each array grows by one.
  EXPECT_EQ(aiA.Count(), 1);
  EXPECT_EQ(aiB.Count(), 1);
  // The control outlives the local root, so it is unbound before the root goes.
  guiClearControlDataPath(pmac);
}

TEST_F(MetaArray, DeleteRemovesTheSelectedElements) {
  CMetaTestRecord mtr;
  Fill(mtr.mtr_aiValues, {10, 11, 12, 13, 14});
  NewTree({&mtr});
  CMetaArrayControl *pmac = ArrayOf("Values [5]");
  // The values 11 and 13 must go. Removing [1] first would shift 13 to index 2, and a later
  // removal at index 3 would then hit 14, so the order of removal matters.
  Select({"[1]", "[3]"});
  EXPECT_TRUE(Press(pmac, "Ident.Delete_MAC"));
  EXPECT_EQ(Values(mtr.mtr_aiValues), (std::vector<INDEX>{10, 12, 14}));
}

TEST_F(MetaArray, MovingUpPassesTheSelectionOn) {
  CMetaTestRecord mtr;
  Fill(mtr.mtr_aiValues, {10, 11, 12});
  NewTree({&mtr});
  CMetaArrayControl *pmac = ArrayOf("Values [3]");
  // The first element cannot go up: nothing moves, yet it is written and
  // loses its selection.
  Select({"[0]"});
  // The count is reset after the tree is built and the row selected, so that it covers the press
  // alone.
  _ctArrayWrites = 0;
  EXPECT_TRUE(Press(pmac, "Ident.MoveUp_MAC"));
  EXPECT_EQ(Values(mtr.mtr_aiValues), (std::vector<INDEX>{10, 11, 12}));
  EXPECT_EQ(_ctArrayWrites, 1);
  EXPECT_EQ(mtf_pmtc->tgc_atgnSelection.Count(), 0);
  // The third goes up and the selection follows it.
  pmac = ArrayOf("Values [3]");
  Select({"[2]"});
  EXPECT_TRUE(Press(pmac, "Ident.MoveUp_MAC"));
  EXPECT_EQ(Values(mtr.mtr_aiValues), (std::vector<INDEX>{10, 12, 11}));
  ASSERT_EQ(mtf_pmtc->tgc_atgnSelection.Count(), 1);
  EXPECT_EQ(mtf_pmtc->tgc_atgnSelection[0], Row("[1]"));
  // And down again.
  pmac = ArrayOf("Values [3]");
  // Nothing is selected anew here. The press works on the selection that the move up passed on,
  // and so moves 11 from index 1 back to 2.
  EXPECT_TRUE(Press(pmac, "Ident.MoveDown_MAC"));
  EXPECT_EQ(Values(mtr.mtr_aiValues), (std::vector<INDEX>{10, 11, 12}));
  EXPECT_EQ(mtf_pmtc->tgc_atgnSelection[0], Row("[2]"));
}

TEST_F(MetaArray, AddAsksForTheClassOnlyWhenThereIsAChoice) {
  CMetaTestRecord mtr;
  NewTree({&mtr});
  // Two concrete classes: the menu.
  EXPECT_TRUE(Press(ArrayOf("Items [0]"), "Ident.Add_MAC"));
  EXPECT_EQ(MetaTestMenuCaptions(), (std::vector<std::string>{"Leaf of kind A", "CMetaTestLeafB"}));
  // Opening the menu must not create anything yet. The element appears only once a class has been
  // chosen.
  EXPECT_EQ(mtr.mtr_cmtbItems.Count(), 0);
  guiSendMessage(MetaTestMenuControl("Leaf of kind A"), Id("Message.Execute"));
  // The chosen item's effect is there by the time this call returns, so the array is checked only
  // afterwards.
  RunAfterDispatch();
  ASSERT_EQ(mtr.mtr_cmtbItems.Count(), 1);
  EXPECT_EQ(mtr.mtr_cmtbItems[0]->mdGetDataType(), mdGetType<CMetaTestLeafA>());
  MetaTestCloseMenus();
  // One: made at once. None: nothing.
  EXPECT_TRUE(Press(ArrayOf("Solos [0]"), "Ident.Add_MAC"));
  ASSERT_EQ(mtr.mtr_cmtsSolos.Count(), 1);
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
  EXPECT_TRUE(Press(ArrayOf("Nones [0]"), "Ident.Add_MAC"));
  EXPECT_EQ(mtr.mtr_cmtnNones.Count(), 0);
  EXPECT_EQ(guiGetRootMenuPanel(), nullptr);
  // A stack array grows by one.
  EXPECT_TRUE(Press(ArrayOf("Stack [0]"), "Ident.Add_MAC"));
  EXPECT_EQ(mtr.mtr_aiStack.Count(), 1);
  // The test deletes the created objects itself. Each is deleted by the type it reports, because
  // the array's declared element type may be only a base of it.
  mdDeleteObject(mtr.mtr_cmtbItems[0]->mdGetDataType(), mtr.mtr_cmtbItems[0]);
  mdDeleteObject(mtr.mtr_cmtsSolos[0]->mdGetDataType(), mtr.mtr_cmtsSolos[0]);
}

namespace {
class MetaEditorOwnershipArray : public MetaArray {
protected:
  // The tree over one owner instead of the records.
  void NewOwnerTree(CMetaTestOwner *pmto) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.MetaTree"), {0, 0, 400, 600}, IDENT());
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(guiIsObjectOfType(pbc, mdGetType<CMetaTreeControl>()));
    mtf_pmtc = static_cast<CMetaTreeControl *>(pbc);
    // The root must have its element type and its object before the tree is bound and reads its
    // value.
    mtf_root.dpol_pdtElement = mdGetType<CMetaTestOwner>();
    mtf_root.AddObject(pmto);
    CDataPath dp;
    dp.InitWithRoot(&mtf_root);
    guiSetControlDataPath(mtf_pmtc, dp, "");
    mtf_pmtc->ReadValue();
  }
};
}  // namespace

TEST_F(MetaEditorOwnershipArray, DeletingAnOwnedElementDeletesItsObject) {
  // The list of deleted names is static and outlives a test, so entries from earlier tests are
  // cleared first.
  CMetaTestLeafB::mtl_astrDeleted.clear();
  CMetaTestOwner mto;
  for (const char *str : {"a", "b", "c"}) {
    CMetaTestBase *pmtb = MetaTestNew<CMetaTestLeafB>();
    pmtb->mtb_strName = str;
    mto.mto_cmtbOwned.Push() = pmtb;
  }
  NewOwnerTree(&mto);
  CMetaArrayControl *pmac = ArrayOf("Owned items [3]");
  Select({"[0]", "[2]"});
  EXPECT_TRUE(Press(pmac, "Ident.Delete_MAC"));
  // Each removed element took its object along, the last selected first.
  EXPECT_EQ(CMetaTestLeafB::mtl_astrDeleted, (std::vector<std::string>{"c", "a"}));
  ASSERT_EQ(mto.mto_cmtbOwned.Count(), 1);
  EXPECT_STREQ(mto.mto_cmtbOwned[0]->mtb_strName.Text(), "b");
}
