#pragma once
// A meta tree by control type over a list root of test records, with
// helpers that find its rows by name and their editors.

#include <string>

#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/meta_tree_control.h"
#include "gui/core/settings/gui_preferences.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/gui/controls/meta/meta_test_types.h"

class MetaTreeFixture : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    mtf_root.dpol_pdtElement = mdGetType<CMetaTestRecord>();
    CGuiPreferences *pgp = guiGetGuiPreferences();
    ASSERT_NE(pgp, nullptr);
    mtf_bForceCodeNames = pgp->gp_bForceMDCodeNames;
  }
  void TearDown(void) override {
    MetaTestCloseMenus();
    if (mtf_pmtc != nullptr) guiClearControlDataPath(mtf_pmtc);
    guiGetGuiPreferences()->gp_bForceMDCodeNames = mtf_bForceCodeNames;
    ControlFixture::TearDown();
  }
  static void ForceCodeNames(BOOL bForce) { guiGetGuiPreferences()->gp_bForceMDCodeNames = bForce; }
  // The tree bound to the records, read once.
  CMetaTreeControl *NewTree(std::initializer_list<CMetaTestRecord *> apmtr, const Box2l &box = {0, 0, 400, 600}) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.MetaTree"), box, IDENT());
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CMetaTreeControl>()));
    mtf_pmtc = static_cast<CMetaTreeControl *>(pbc);
    for (CMetaTestRecord *pmtr : apmtr) mtf_root.AddObject(pmtr);
    CDataPath dp;
    dp.InitWithRoot(&mtf_root);
    guiSetControlDataPath(mtf_pmtc, dp, "");
    mtf_pmtc->ReadValue();
    return mtf_pmtc;
  }
  std::string Text(CTreeGridNode *ptgn, const char *strColumn) {
    return guiGetTreeGridNodeText(mtf_pmtc, ptgn, Id(strColumn)).Text();
  }
  // The first row, depth first, whose name cell has the text; null if none.
  CTreeGridNode *Row(const char *strName) {
    CTreeGridNode *ptgnFound = nullptr;
    mtf_pmtc->WalkForward([&](CTreeGridNode *ptgn) -> INDEX {
      if (Text(ptgn, "Column meta name") != strName) return 1;
      ptgnFound = ptgn;
      return -1;
    });
    return ptgnFound;
  }
  // The control in the row's value cell, or null.
  static CBaseControl *Editor(CTreeGridNode *ptgn) {
    if (ptgn == nullptr) return nullptr;
    const ITreeGridValue *ptgv = ptgn->Cell(1)->tgv_ptgvValue;
    if (ptgv == nullptr || ptgv->tgv_tgvtValueType != TGVT_CONTROL) return nullptr;
    return static_cast<const CTreeGridControlValue *>(ptgv)->tgcv_pbcControl;
  }
  // The names of the row's children in order.
  std::vector<std::string> ChildNames(CTreeGridNode *ptgn) {
    CStaticStackArray<CTreeGridNode *> aptgn;
    mtf_pmtc->CollectChildren(ptgn, aptgn);
    std::vector<std::string> astr;
    for (INDEX i = 0; i < aptgn.Count(); i++) astr.push_back(Text(aptgn[i], "Column meta name"));
    return astr;
  }

  CMetaTestFileRoot mtf_root;
  CMetaTreeControl *mtf_pmtc = nullptr;
  BOOL mtf_bForceCodeNames = FALSE;
};
