/*
 * Tests the drop-down that shows and changes the selection of a source, and the notifier between
 * the two. A click reaches the control as a message with an object index; the control changes the
 * source, whose notifier counts the change. On an idle pass the control acts on moved counts by
 * renewing its caption or menu, so a test that writes the source's vectors directly must notify
 * and idle before it looks. Source and control know each other, and either may go first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/format/print.h"
#include "core/text/compare.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/selection_drop_down_control.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
constexpr ULONG MOD_SHIFT = 0x20000000u;

// Named objects, some selected; every change counts as change A.
class CTestSource : public CSelectionSource {
public:
  // Index i means the same object in both vectors, so they must keep the same length and grow or
  // shrink together.
  std::vector<std::string> ts_astrNames;
  std::vector<bool> ts_abSelected;

  // The size is read from the member, which is declared first and so already filled; the parameter
  // has been moved from by then.
  explicit CTestSource(std::vector<std::string> astrNames)
      : ts_astrNames(std::move(astrNames)), ts_abSelected(ts_astrNames.size(), false) {}
  INDEX GetObjectCount(void) override { return INDEX(ts_astrNames.size()); }
  INDEX GetSelectedCount(void) override {
    INDEX ct = 0;
    for (bool b : ts_abSelected) ct += b ? 1 : 0;
    return ct;
  }
  // The counts belong to the notifier. A direct write to the vectors leaves them alone and goes
  // unnoticed until NotifyA or NotifyB.
  INDEX GetChangeCountB(void) override { return ss_scnNotifier.scn_ctChangesB; }
  INDEX GetChangeCountA(void) override { return ss_scnNotifier.scn_ctChangesA; }
  IDENT GetObjectName(INDEX i) override {
    return ts_astrNames[size_t(i)].empty() ? IDENT() : IDENT::FromText(ts_astrNames[size_t(i)].c_str());
  }
  INDEX GetSelectedObject(INDEX iSelected) override {
    for (size_t i = 0; i < ts_abSelected.size(); i++) {
      // iSelected counts down at selected objects only, as && skips the decrement for the others.
      // With the flags true, false, true, asking for 1 passes object 0 and returns 2; asking for 2
      // finds none and returns -1.
      if (ts_abSelected[i] && iSelected-- == 0) return INDEX(i);
    }
    return -1;
  }
  void Select(INDEX i) override { Set(i, true); }
  void Deselect(INDEX i) override { Set(i, false); }
  void ClearSelection(void) override {
    ts_abSelected.assign(ts_abSelected.size(), false);
    ss_scnNotifier.NotifyA();
  }
  BOOL IsSelected(INDEX i) override { return ts_abSelected[size_t(i)]; }

private:
  void Set(INDEX i, bool b) {
    ts_abSelected[size_t(i)] = b;
    ss_scnNotifier.NotifyA();
  }
};

class SelectionDropDown : public ControlFixture {
protected:
  CSelectionDropDownControl *NewDropDown(const char *strType) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id(strType), {0, 0, 150, 20}, IDENT());
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CSelectionDropDownControl>())) << strType;
    return static_cast<CSelectionDropDownControl *>(pbc);
  }
  static std::string Caption(CSelectionDropDownControl *psdd) {
    return ICaptionAugment::GetText(guiGetCaptionAugment(psdd)).Text();
  }
  // What a check item of the menu sends when clicked.
  static void Click(CSelectionDropDownControl *psdd, INDEX iObject, BOOL bShift) {
    HoldModifiers(MOD_SHIFT, bShift);
    // The index travels in an argument frame of its own, pushed before the message and popped
    // after it.
    guiPushArguments();
    guiPushArgumentIndex(iObject);
    guiSendMessage(psdd, Id("Message.SelectOrToggleObject"));
    guiPopArguments();
    HoldModifiers(MOD_SHIFT, FALSE);
  }
};
}  // namespace

TEST_F(SelectionDropDown, TheCaptionFollowsTheSourceOnIdle) {
  CSelectionDropDownControl *psdd = NewDropDown("Control.SelectionDropDown_MS");
  EXPECT_EQ(psdd->sdd_ulFlags & SDDF_MULTI_SELECT, ULONG(SDDF_MULTI_SELECT));
  psdd->SetSource(nullptr);
  EXPECT_EQ(Caption(psdd), "uninitialized");
  CTestSource ts({"alpha", "", "gamma"});
  psdd->SetSource(&ts);
  const struct {
    std::vector<bool> abSelected;
    const char *strCaption;
  } acase[] = {
      {{false, false, false}, "(none)"},
      {{false, false, true}, "gamma"},
      {{false, true, false}, "<unnamed>"},
      {{true, false, true}, "2 object(s)"},
  };
  for (const auto &c : acase) {
    ts.ts_abSelected = c.abSelected;
    ts.ss_scnNotifier.NotifyB();
    Idle();
    EXPECT_EQ(Caption(psdd), c.strCaption);
  }
  // Unchanged counts leave the caption as it is.
  ts.ts_abSelected = {false, false, false};
  Idle();
  EXPECT_EQ(Caption(psdd), "2 object(s)");
  psdd->SetSource(nullptr);
}

TEST_F(SelectionDropDown, AShiftClickOnTheSelectedItemOfThePlainStyleLeavesNothingSelected) {
  CSelectionDropDownControl *psdd = NewDropDown("Control.SelectionDropDown");
  EXPECT_EQ(psdd->sdd_ulFlags & SDDF_MULTI_SELECT, 0u);
  CTestSource ts({"a", "b", "c"});
  psdd->SetSource(&ts);
  const struct {
    INDEX iObject;
    BOOL bShift;
    std::vector<bool> abAfter;
  } acase[] = {
      {1, FALSE, {false, true, false}},
      {2, FALSE, {false, false, true}},
      {0, TRUE, {true, false, false}},
      {0, TRUE, {false, false, false}},
  };
  // The cases build on one another's result. Shift on object 0 first replaces "c", as a plain
  // click would; only the second Shift click, on the object now selected, clears it.
  for (const auto &c : acase) {
    // ClearSelection and Select each call NotifyA, so a click that uses both adds a single change
    // only inside a BeginChange and EndChange bracket.
    const INDEX ctChanges = ts.ss_scnNotifier.scn_ctChangesA;
    Click(psdd, c.iObject, c.bShift);
    EXPECT_EQ(ts.ts_abSelected, c.abAfter) << c.iObject << " " << c.bShift;
    // One change reaches the listeners, however many steps it took.
    EXPECT_EQ(ts.ss_scnNotifier.scn_ctChangesA, ctChanges + 1);
  }
  psdd->SetSource(nullptr);
}

TEST_F(SelectionDropDown, TheManyObjectStyleTogglesWithShift) {
  CSelectionDropDownControl *psdd = NewDropDown("Control.SelectionDropDown_MS");
  CTestSource ts({"a", "b", "c"});
  psdd->SetSource(&ts);
  Click(psdd, 0, FALSE);
  Click(psdd, 2, TRUE);
  EXPECT_EQ(ts.ts_abSelected, (std::vector<bool>{true, false, true}));
  Click(psdd, 0, TRUE);
  EXPECT_EQ(ts.ts_abSelected, (std::vector<bool>{false, false, true}));
  Click(psdd, 1, FALSE);
  EXPECT_EQ(ts.ts_abSelected, (std::vector<bool>{false, true, false}));
  // A message without its index is refused.
  CCodeGuardCounter cgc;
  guiPushArguments();
  // The frame is empty, so there is no index to act on: the message returns FALSE and the
  // selection stays. Up to one report is accepted.
  EXPECT_FALSE(guiSendMessage(psdd, Id("Message.SelectOrToggleObject")));
  guiPopArguments();
  EXPECT_LE(cgc.Count(), 1);
  EXPECT_EQ(ts.ts_abSelected, (std::vector<bool>{false, true, false}));
  psdd->SetSource(nullptr);
}

TEST_F(SelectionDropDown, EqualNamesSitTogetherAndAnEmptyOneIsUnnamed) {
  CSelectionDropDownControl *psdd = NewDropDown("Control.SelectionDropDown_MS");
  CTestSource ts({"beta", "Alpha", "", "beta", "alpha"});
  ts.ts_abSelected[3] = true;
  psdd->SetSource(&ts);
  std::vector<SelectionMenuRow> arows;
  psdd->ListObjects(arows);
  ASSERT_EQ(arows.size(), 5u);
  std::vector<std::string> astrNames;
  for (const SelectionMenuRow &row : arows) {
    astrNames.push_back(row.smr_strName.Text());
    // Item names come from the source index, not the text, so the two "beta" rows stay distinct
    // and the selection flag goes to object 3 rather than object 0.
    EXPECT_STREQ(row.smr_strItem.Text(), strPrintF("Object %1", row.smr_iObject).Text());
    EXPECT_EQ(row.smr_bSelected, row.smr_iObject == 3);
  }
  EXPECT_EQ(astrNames[0], "<unnamed>");
  EXPECT_EQ(strCompareNoCase(astrNames[1].c_str(), "alpha"), 0);
  EXPECT_EQ(strCompareNoCase(astrNames[2].c_str(), "alpha"), 0);
  EXPECT_EQ(astrNames[3], "beta");
  EXPECT_EQ(astrNames[4], "beta");
  psdd->SetSource(nullptr);
}

TEST_F(SelectionDropDown, TheOpenMenuClosesAtTheNextIdlePassWhenTheSourceGainsOrDropsAnObject) {
  for (const bool bDrop : {true, false}) {
    SCOPED_TRACE(bDrop ? "drops" : "gains");
    CSelectionDropDownControl *psdd = NewDropDown("Control.SelectionDropDown_MS");
    CTestSource ts({"a", "b", "c"});
    psdd->SetSource(&ts);
    IMenuAugment *pma = guiGetMenuAugment(psdd);
    IMenuAugment::SpawnMenu(pma, Id("Menu.Default"), nullptr);
    CGuiNode *pgnMenu = IMenuAugment::GetSpawnedMenu(pma);
    ASSERT_NE(pgnMenu, nullptr);
    // A change of selection only moves the check marks.
    ts.Select(1);
    Idle();
    ASSERT_EQ(IMenuAugment::GetSpawnedMenu(pma), pgnMenu);
    EXPECT_TRUE(IMenuCheck::IsChecked(guiFindMenuCheck(pgnMenu, Id("Object 1"))));
    if (bDrop) {
      ts.ts_astrNames.pop_back();
      ts.ts_abSelected.pop_back();
    } else {
      ts.ts_astrNames.push_back("d");
      ts.ts_abSelected.push_back(false);
    }
    // A changed number of objects is reported as change B, while Select counts as change A. The
    // rows of the open menu no longer match the source, so it must close.
    ts.ss_scnNotifier.NotifyB();
    Idle();
    EXPECT_EQ(IMenuAugment::GetSpawnedMenu(pma), nullptr);
    psdd->SetSource(nullptr);
    guiTerminateNode(psdd);
  }
}

TEST_F(SelectionDropDown, AChangeBracketTellsTheListenersOnceAtItsEnd) {
  CSelectionChangeNotifier scn;
  INDEX ctHeard = 0;
  scn.scn_alrA.Push() = {[](void *pv) { (*static_cast<INDEX *>(pv))++; }, &ctHeard};
  scn.NotifyA();
  EXPECT_EQ(ctHeard, 1);
  scn.BeginChange();
  // Inside the bracket changes are held back: two calls give one listener call and one count at
  // its end, so scn_ctChangesA goes from 1 to 2, not 3.
  scn.NotifyA();
  scn.NotifyA();
  EXPECT_EQ(ctHeard, 1);
  scn.EndChange();
  EXPECT_EQ(ctHeard, 2);
  EXPECT_EQ(scn.scn_ctChangesA, 2);
  EXPECT_EQ(scn.scn_ctChangesB, 0);
  // Out of order, a report and nothing else.
  CCodeGuardCounter cgc;
  scn.EndChange();
  // An EndChange without a beginning and a second BeginChange are the two reports allowed for. The
  // last EndChange has no change to pass on, so ctHeard stays at 2.
  scn.BeginChange();
  scn.BeginChange();
  scn.EndChange();
  EXPECT_LE(cgc.Count(), 2);
  EXPECT_EQ(ctHeard, 2);
}

namespace {
class SelectionDropDownSource : public SelectionDropDown {};
}  // namespace

TEST_F(SelectionDropDownSource, ASourceThatGoesDetachesItsControls) {
  CSelectionDropDownControl *psddMany = NewDropDown("Control.SelectionDropDown_MS");
  CSelectionDropDownControl *psddOne = NewDropDown("Control.SelectionDropDown");
  CTestSource *pts = new CTestSource({"a", "b"});
  psddMany->SetSource(pts);
  psddOne->SetSource(pts);
  Idle();
  // Changed and gone before the next idle pass, which would read it.
  pts->Select(1);
  delete pts;
  // ASSERT, not EXPECT: with a pointer left over, the idle pass below would read a deleted source.
  ASSERT_EQ(psddMany->sdd_pssSource, nullptr);
  ASSERT_EQ(psddOne->sdd_pssSource, nullptr);
  Idle();
  EXPECT_EQ(Caption(psddMany), "uninitialized");
  EXPECT_EQ(Caption(psddOne), "uninitialized");
}

TEST_F(SelectionDropDownSource, AControlThatGoesIsForgottenByItsSource) {
  CTestSource ts({"a"});
  CSelectionDropDownControl *psdd = NewDropDown("Control.SelectionDropDown_MS");
  psdd->SetSource(&ts);
  // Moving to another source leaves the first.
  CTestSource tsOther({"b"});
  psdd->SetSource(&tsOther);
  // SetSource takes the control out of the old source's list as well as entering it in the new
  // one.
  EXPECT_EQ(ts.ss_apsddShownIn.Count(), 0);
  ASSERT_EQ(tsOther.ss_apsddShownIn.Count(), 1);
  guiTerminateNode(psdd);
  // Termination may leave the object waiting to be freed, so the list is checked only after the
  // deferred destruction has run.
  guiRunDeferredDestruction();
  EXPECT_EQ(tsOther.ss_apsddShownIn.Count(), 0);
}  // the sources go last: neither may touch the freed control
