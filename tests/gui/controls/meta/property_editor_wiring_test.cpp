/*
 * Binds a meta tree to one CPropertyTestRecord and checks that the rotation and tint rows carry
 * the matching editors in their value cells. The editors are then used through the tree: a typed
 * heading must reach the record, and a stored colour must reach the control.
 */
#include <gtest/gtest.h>

#include "core/math/euler.h"
#include "gui/controls/colors/color_control.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/meta/quaternion_control.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/controls/meta/meta_tree_fixture.h"
#include "tests/gui/controls/meta/property_test_types.h"

namespace {
// The meta tree puts the editors of this change in the value cells of a
// record's rows.
class QuaternionInTree : public MetaTreeFixture {
protected:
  CMetaTreeControl *TreeOver(CPropertyTestRecord *ptr) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.MetaTree"), {0, 0, 400, 600}, IDENT());
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CMetaTreeControl>()));
    mtf_pmtc = static_cast<CMetaTreeControl *>(pbc);
    // The fixture's SetUp chose CMetaTestRecord as the element type. It must be replaced before
    // the path is bound, since the rows are described by this type.
    mtf_root.dpol_pdtElement = mdGetType<CPropertyTestRecord>();
    mtf_root.AddObject(ptr);
    CDataPath dp;
    dp.InitWithRoot(&mtf_root);
    guiSetControlDataPath(mtf_pmtc, dp, "");
    mtf_pmtc->ReadValue();
    return mtf_pmtc;
  }
};
using ColorControlInTree = QuaternionInTree;
}  // namespace

TEST_F(QuaternionInTree, TheRotationRowEditsThroughItsHeadingBox) {
  CPropertyTestRecord ptr;
  TreeOver(&ptr);
  CBaseControl *pbc = Editor(Row("Rotation"));
  ASSERT_NE(pbc, nullptr);
  ASSERT_TRUE(guiIsObjectOfType(pbc, mdGetType<CQuaternionControl>()));
  CQuaternionControl *pqc = static_cast<CQuaternionControl *>(pbc);
  pqc->ReadValue();
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pqc, apgn);
  ASSERT_EQ(apgn.Count(), 3);
  CEditControl *pecHeading = static_cast<CEditControl *>(apgn[0]);
  pecHeading->ReadValue();
  pecHeading->SetText("45");
  pecHeading->ApplyText();
  // ApplyText changes just the heading cell. This read lets the quaternion control carry the cell
  // into the record.
  pqc->ReadValue();
  // The Euler angles are in radians; 57.295776 is 180 divided by pi.
  EXPECT_NEAR(mthQuatToEuler(ptr.ptr_qRotation).x * 57.295776f, 45.0f, 1e-3f);
}

TEST_F(ColorControlInTree, TheTintRowShowsTheColour) {
  CPropertyTestRecord ptr;
  // Differs from the member's default of 0xFFFFFFFF, so a control that was never filled cannot
  // pass by chance.
  ptr.ptr_colTint = 0xFF204060u;
  TreeOver(&ptr);
  CBaseControl *pbc = Editor(Row("Tint"));
  ASSERT_NE(pbc, nullptr);
  ASSERT_TRUE(guiIsObjectOfType(pbc, mdGetType<CColorControl>()));
  pbc->ReadValue();
  EXPECT_EQ(static_cast<CColorControl *>(pbc)->GetColor(), 0xFF204060u);
}
