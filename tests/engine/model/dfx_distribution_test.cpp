/*
 * Checks where effect distributions put their placements, which way these face and how many random
 * numbers each call uses. The fixture seeds the shared generator with fixed values and restores
 * the former state afterwards, and DrawsOf measures a call by comparing states. The number of
 * draws is tested beside the geometry because a change in it shifts every later value taken from
 * the same generator.
 */
#include "engine/model/dfx_distribution.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/math/quaternion.h"
#include "core/modules/random.h"
#include "tests/engine/model/model_test_support.h"

namespace {
class DFXDistributionTest : public ::testing::Test {
protected:
  ULONG dt_ulSavedA = 0, dt_ulSavedB = 0;
  void SetUp() override {
    RegisterModelTestTypes();
    // The state has to be saved before the seeding below, or TearDown would put back the test's
    // own seed.
    rndGetState(dt_ulSavedA, dt_ulSavedB);
    rndSetState(0x1234567u, 0x89ABCDEu);
  }
  void TearDown() override { rndSetState(dt_ulSavedA, dt_ulSavedB); }

  // How many steps of the shared generator the call took.
  template <class F> static INDEX DrawsOf(F fn) {
    // Steps a copy of the starting state until it equals the state after the call. A call that
    // draws nothing matches at once and gives 0, one that draws six gives 6. Counts up to 99 can
    // be found; beyond that the answer is -1.
    ULONG ulA = 0, ulB = 0;
    rndGetState(ulA, ulB);
    fn();
    ULONG ulEndA = 0, ulEndB = 0;
    rndGetState(ulEndA, ulEndB);
    for (INDEX ct = 0; ct < 100; ct++) {
      if (ulA == ulEndA && ulB == ulEndB) return ct;
      rndStepState(ulA, ulB);
    }
    return -1;
  }
  static Vector3f Forward(const Quaternion4f &q) { return mthQuatToMatrix(q) * Vector3f{0.0f, 0.0f, -1.0f}; }
};
}  // namespace

TEST_F(DFXDistributionTest, ALinePlacesEvenlyAndOnePlacementInTheMiddle) {
  CDFXDistributionLine *pdl = NewObject<CDFXDistributionLine>();
  // Five placements over a line from -5 to 5 lie 2.5 apart, so index 3 gives -5 + 3 × 2.5 = 2.5.
  const FLOAT afX[] = {-5.0f, -2.5f, 0.0f, 2.5f, 5.0f};
  for (INDEX i = 0; i < 5; i++) {
    QuatVect qv;
    EXPECT_EQ(DrawsOf([&] { pdl->GetPlacement(i, qv); }), 1 + 2 + 3);  // offset, angle and radius, disturbance
    EXPECT_NEAR(qv.v.x, afX[i], 1e-5f);
    EXPECT_NEAR(qv.v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(qv.v.z, 0.0f, 1e-6f);
    EXPECT_EQ(qv.q, MTH_IDENTITYQUAT);  // reset orientation, no disturbance
  }
  pdl->dfxdl_ctPlacements = 1;
  pdl->dfxdl_fRndOffsetRatio = 0.5f;
  QuatVect qv;
  // A lone placement stays in the middle despite the offset ratio of 0.5, and the draws fall from
  // 6 to 5.
  EXPECT_EQ(DrawsOf([&] { pdl->GetPlacement(0, qv); }), 5);  // no offset number
  EXPECT_NEAR(qv.v.x, 0.0f, 1e-6f);
  // The direction goes across the line.
  Vector3f vDir;
  EXPECT_EQ(DrawsOf([&] { pdl->GetDirection(vDir, {9, 9, 9}, qv); }), 1);
  // The point {9, 9, 9} has no say here: a direction away from it would have a clearly negative x.
  EXPECT_NEAR(vDir.x, 0.0f, 1e-6f);
  EXPECT_NEAR(mthLength(vDir), 1.0f, 1e-5f);
  memDeleteObject(pdl);
}

TEST_F(DFXDistributionTest, ASphereShellFacesOutwardUnlessReset) {
  CDFXDistributionSphere *pds = NewObject<CDFXDistributionSphere>();
  // Equal radii leave a shell with no thickness, so each length must be 2 whatever was drawn.
  pds->dfxds_fRMin = pds->dfxds_fRMax = 2.0f;
  pds->dfxds_bResetOrientation = FALSE;
  EXPECT_EQ(pds->GetPlacementCount(), 5);
  for (INDEX i = 0; i < 8; i++) {
    QuatVect qv;
    EXPECT_EQ(DrawsOf([&] { pds->GetPlacement(i, qv); }), 6);
    EXPECT_NEAR(mthLength(qv.v), 2.0f, 1e-4f);
    // Halving a vector of length 2 makes it a unit vector, so a dot product of 1 below means the
    // same direction.
    const Vector3f vOut = qv.v * 0.5f;
    const Vector3f vForward = Forward(qv.q);
    EXPECT_NEAR(mthDot(vOut, vForward), 1.0f, 1e-4f) << i;
    // The direction from the centre agrees.
    Vector3f vDir;
    pds->GetDirection(vDir, {0, 0, 0}, qv);
    EXPECT_NEAR(mthDot(vDir, vOut), 1.0f, 1e-4f);
  }
  memDeleteObject(pds);
}

TEST_F(DFXDistributionTest, BoxPlacementsFaceAwayFromTheCentre) {
  CDFXDistributionBox *pdb = NewObject<CDFXDistributionBox>();
  pdb->dfxdl_bResetOrientation = FALSE;
  for (INDEX i = 0; i < 8; i++) {
    QuatVect qv;
    EXPECT_EQ(DrawsOf([&] { pdb->GetPlacement(i, qv); }), 6);
    EXPECT_LE(std::fabs(qv.v.x), 5.0f);
    const Vector3f vAway = mthNormalize(qv.v);
    // Directions within about 8 degrees of vertical are left out of the facing check.
    if (std::fabs(vAway.y) <= 0.99f) {
      EXPECT_NEAR(mthDot(Forward(qv.q), vAway), 1.0f, 1e-4f) << i;
    }
  }
  // A placement at the centre keeps the identity.
  pdb->dfxdb_vSize = {0.0f, 0.0f, 0.0f};
  QuatVect qv;
  pdb->GetPlacement(0, qv);
  EXPECT_EQ(qv.q, MTH_IDENTITYQUAT);
  // With no offset from the centre the direction is the forward axis.
  Vector3f vDir;
  // The placement's own position serves as the centre, so the difference is zero and has no
  // direction to normalise.
  pdb->GetDirection(vDir, qv.v, qv);
  EXPECT_NEAR(vDir.z, -1.0f, 1e-6f);
  memDeleteObject(pdb);
}

TEST_F(DFXDistributionTest, TheBaseIsOneIdentityPlacementAndDisturbanceAlwaysDraws) {
  CDFXDistribution *pd = NewObject<CDFXDistribution>();
  EXPECT_EQ(pd->GetPlacementCount(), 1);
  // Starts from odd values so that the comparison proves both rotation and position are
  // overwritten.
  QuatVect qv = {{1, 2, 3, 4}, {5, 6, 7}};
  EXPECT_EQ(DrawsOf([&] { pd->GetPlacement(0, qv); }), 0);
  EXPECT_EQ(qv, (QuatVect{MTH_IDENTITYQUAT, {0, 0, 0}}));
  Quaternion4f q;
  // Three numbers are drawn even though the rotation comes out as the identity.
  EXPECT_EQ(DrawsOf([&] { pd->dfxd_doDisturbOrientation.GetRotation(q); }), 3);
  EXPECT_EQ(q, MTH_IDENTITYQUAT);
  memDeleteObject(pd);
}
