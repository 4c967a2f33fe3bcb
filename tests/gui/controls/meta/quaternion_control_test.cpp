/*
 * Tests the quaternion control alone, bound straight to a member of one or more records. An edit
 * takes two steps: ApplyText stores the typed degrees in the box's cell, and the control's next
 * ReadValue converts the cells to a quaternion and writes it to the record. A further read
 * rebuilds the cells from what was written. Tests that skip the middle read would still see the
 * old rotation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/math/euler.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/meta/quaternion_control.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/gui/controls/meta/property_test_types.h"

namespace {
class Quaternion : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    qf_root.dpol_pdtElement = mdGetType<CPropertyTestRecord>();
  }
  void TearDown(void) override {
    // The path leads to qf_root, a member of this fixture, so the control lets go of it first. The
    // pointer is null when a test never called Bound.
    if (qf_pqc != nullptr) guiClearControlDataPath(qf_pqc);
    ControlFixture::TearDown();
  }
  CQuaternionControl *Bound(const char *strMember, std::initializer_list<CPropertyTestRecord *> aptr) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.Quaternion"), {0, 0, 300, 20}, IDENT());
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CQuaternionControl>()));
    qf_pqc = static_cast<CQuaternionControl *>(pbc);
    for (CPropertyTestRecord *ptr : aptr) qf_root.AddObject(ptr);
    CDataPath dpRoot;
    dpRoot.InitWithRoot(&qf_root);
    CDataPath dp;
    EXPECT_TRUE(dpRoot.FindChild(dp, strMember));
    guiSetControlDataPath(qf_pqc, dp, "");
    qf_pqc->ReadValue();
    return qf_pqc;
  }
  // The heading, pitch and bank boxes, left to right.
  CEditControl *Box(INDEX i) {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(qf_pqc, apgn);
    EXPECT_EQ(apgn.Count(), 3);
    CStaticStackArray<CEditControl *> apec;
    for (INDEX j = 0; j < apgn.Count(); j++) apec.Push() = static_cast<CEditControl *>(apgn[j]);
    // The boxes are ordered by their left edge on screen, so the index means a place and does not
    // depend on the order in which the children were created.
    std::sort(&apec[0], &apec[0] + apec.Count(), [](CEditControl *a, CEditControl *b) {
      Box2l boxA, boxB;
      guiGetNodeAbsoluteBox(boxA, a);
      guiGetNodeAbsoluteBox(boxB, b);
      return boxA.x0 < boxB.x0;
    });
    CEditControl *pec = apec[i];
    // The box is read again on each call, so its text follows the cell's present value. Text typed
    // earlier must have been applied before the box is fetched again.
    pec->ReadValue();
    return pec;
  }
  static std::string Text(CEditControl *pec) { return pec->GetText().Text(); }
  static Vector3f Degrees(const Quaternion4f &q) {
    const Vector3f v = mthQuatToEuler(q);
    return {v.x * 57.295776f, v.y * 57.295776f, v.z * 57.295776f};
  }

  CDataPathObjectList qf_root;
  CQuaternionControl *qf_pqc = nullptr;
};
}  // namespace

TEST_F(Quaternion, TypedHeadingTurnsTheIdentityAndShowsTheConvertedAngle) {
  CPropertyTestRecord ptr;
  Bound("ptr_qRotation", {&ptr});
  EXPECT_EQ(Text(Box(0)), "0");
  Box(0)->SetText("90");
  Box(0)->ApplyText();
  qf_pqc->ReadValue();  // carries the edited cell into the quaternion
  // 0.017453292 is pi divided by 180, so 90 degrees become about 1.5708 radians. Heading is the
  // first Euler component.
  const Quaternion4f qExpected = mthEulerToQuat({90.0f * 0.017453292f, 0.0f, 0.0f});
  EXPECT_NEAR(ptr.ptr_qRotation.y, qExpected.y, 1e-6f);
  EXPECT_NEAR(ptr.ptr_qRotation.w, qExpected.w, 1e-6f);
  EXPECT_NEAR(Degrees(ptr.ptr_qRotation).x, 90.0f, 1e-3f);
  EXPECT_TRUE(qf_pqc->ReadValue());  // the written value is rebuilt from
  const Vector3f v = Degrees(ptr.ptr_qRotation);
  // The cell holds the angle converted back from the stored quaternion, which may differ from the
  // typed 90 by a rounding error. It is therefore compared exactly with the same conversion and
  // not with 90.
  EXPECT_EQ(*qf_pqc->qc_apfHeading[0], v.x);
  EXPECT_FLOAT_EQ(std::stof(Text(Box(0))), v.x);
}

TEST_F(Quaternion, TwoObjectsKeepTheirOwnPitchAndBank) {
  CPropertyTestRecord ptrA, ptrB;
  // The two records differ in pitch and bank: 0.5 radians is about 28.65 degrees of pitch, and
  // -0.25 about -14.32 degrees of bank. A control that wrote the first record's angles to both
  // would fail below.
  ptrA.ptr_qRotation = mthEulerToQuat({0.0f, 0.5f, 0.0f});
  ptrB.ptr_qRotation = mthEulerToQuat({0.0f, 0.0f, -0.25f});
  Bound("ptr_qRotation", {&ptrA, &ptrB});
  Box(0)->SetText("30");
  Box(0)->ApplyText();
  qf_pqc->ReadValue();
  const Vector3f vA = Degrees(ptrA.ptr_qRotation);
  const Vector3f vB = Degrees(ptrB.ptr_qRotation);
  EXPECT_NEAR(vA.x, 30.0f, 1e-3f);
  EXPECT_NEAR(vB.x, 30.0f, 1e-3f);
  EXPECT_NEAR(vA.y, 0.5f * 57.295776f, 1e-3f);
  EXPECT_NEAR(vA.z, 0.0f, 1e-3f);
  EXPECT_NEAR(vB.y, 0.0f, 1e-3f);
  EXPECT_NEAR(vB.z, -0.25f * 57.295776f, 1e-3f);
}

TEST_F(Quaternion, AnotherTypeLeavesTheBoxesEmptyAndWritesNothing) {
  CPropertyTestRecord ptr;
  ptr.ptr_vOffset = {1.0f, 2.0f, 3.0f};
  Bound("ptr_vOffset", {&ptr});
  // The member is a Vector3f, so no cells are set up for the boxes to edit, and they stay empty
  // instead of showing 0.
  EXPECT_EQ(qf_pqc->qc_dpolHeading.GetObjectCount(), 0);
  for (INDEX i = 0; i < 3; i++) EXPECT_EQ(Text(Box(i)), "") << i;
  EXPECT_EQ(ptr.ptr_vOffset.x, 1.0f);
  IDENT idStyle;
  qf_pqc->GetStyleIdent(idStyle);
  EXPECT_EQ(idStyle, Id("Quaternion4f control"));
}
