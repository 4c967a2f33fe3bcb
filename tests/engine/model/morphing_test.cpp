#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/model/skinning_fixture.h"

namespace {
// One map over vertex 1 of two.
CSurfaceMorphMap MakeMap(BOOL bRelative, Vector3f vPosition, Vector3f vNormal, Vector4f vTangent) {
  CSurfaceMorphMap smm;
  smm.smm_bRelative = bRelative;
  smm.smm_aulIndices.New(1);
  smm.smm_aulIndices[0] = 1;
  smm.smm_avPositions.New(1);
  smm.smm_avPositions[0] = vPosition;
  smm.smm_avNormals.New(1);
  smm.smm_avNormals[0] = vNormal;
  smm.smm_avTangents.New(1);
  smm.smm_avTangents[0] = vTangent;
  return smm;
}

FLOAT Length(const FLOAT *pf) { return std::sqrt(pf[0] * pf[0] + pf[1] * pf[1] + pf[2] * pf[2]); }
}  // namespace

class MorphingTest : public SurfaceDeformFixture {
protected:
  void SetUp(void) override {
    sdf_avPositions = {{9, 9, 9}, {1, 1, 1}};
    sdf_avNormals = {{0, 0, 1}, {0, 1, 0}};
    sdf_avTangents = {{1, 0, 0, 1}, {1, 0, 0, -1}};
  }
  void Morph(const CSurfaceMorphMap &smm, FLOAT fWeight) {
    Lock();
    mdl_csCurrent.cs_bMorph = TRUE;
    mdl_csCurrent.cs_asmMorphs.Push() = {fWeight, &smm};
    mdlDeformSurface();
  }
};

TEST_F(MorphingTest, WeightsMoveTowardsTargetsOrByOffsets) {
  struct Case {
    BOOL bRelative;
    FLOAT fWeight;
    Vector3f vExpected;
  };
  // clang-format off
  const Case ac[] = {
    {TRUE,  0.5f,    {2, 3, 4}},   // half the offset (2, 4, 6)
    {TRUE,  0.0005f, {1, 1, 1}},   // too light to count
    {FALSE, 1.0f,    {3, 5, 7}},   // onto the target
    {FALSE, 0.5f,    {2, 3, 4}},   // half way to it
    {FALSE, 0.0005f, {1, 1, 1}},
  };
  // clang-format on
  for (const Case &c : ac) {
    const Vector3f v = c.bRelative ? Vector3f{2, 4, 6} : Vector3f{3, 5, 7};
    const CSurfaceMorphMap smm = MakeMap(c.bRelative, v, {0, 0, 0}, {0, 0, 0, 0});
    Morph(smm, c.fWeight);
    const Vector3f *pv = mdlGetCurrentPositions();
    EXPECT_NEAR(pv[1].x, c.vExpected.x, 1e-6f) << c.fWeight;
    EXPECT_NEAR(pv[1].y, c.vExpected.y, 1e-6f) << c.fWeight;
    EXPECT_NEAR(pv[1].z, c.vExpected.z, 1e-6f) << c.fWeight;
    EXPECT_EQ(pv[0], (Vector3f{9, 9, 9}));               // not in the map
    EXPECT_EQ(sdf_avPositions[1], (Vector3f{1, 1, 1}));  // the locked data is only read
    mdlEndSurface();
  }
}

TEST_F(MorphingTest, NormalsComeOutUnitAndTangentSignsExact) {
  sdf_avNormals[0] = {0, 0, 0};                   // stays zero
  sdf_avTangents[0] = {0.3f, 0.4f, 0.0f, -0.0f};  // the sign bit counts
  const CSurfaceMorphMap smm = MakeMap(TRUE, {0, 0, 0}, {3, 0, 4}, {0, 5, 0, 0.25f});
  Morph(smm, 0.75f);
  const CurrentSurface &cs = mdl_csCurrent;
  // One Newton step from the bit-level guess is off by at most 0.175 %.
  const FLOAT fBound = 1.8e-3f;
  EXPECT_EQ(cs.cs_pvNormals[0], (Vector3f{0, 0, 0}));
  EXPECT_NEAR(Length(&cs.cs_pvNormals[1].x), 1.0f, fBound);
  for (INDEX i = 0; i < 2; i++) EXPECT_NEAR(Length(&cs.cs_pvTangents[i].x), 1.0f, fBound) << i;
  EXPECT_EQ(cs.cs_pvTangents[0].w, -1.0f);
  EXPECT_EQ(cs.cs_pvTangents[1].w, -1.0f);  // -1 + 0.1875 keeps its sign
  for (ULONG ul : cs.cs_aulTempBuffers) EXPECT_NE(ul, 0u);

  // The approximation itself, across magnitudes.
  for (FLOAT s : {1e-6f, 0.01f, 0.5f, 1.0f, 2.0f, 3.0f, 100.0f, 1e6f}) {
    EXPECT_NEAR(mdlApproxRecipSqrt(s) * std::sqrt(s), 1.0f, fBound) << s;
  }
}

TEST_F(MorphingTest, UnanimatedModelsAndMorphlessStepsChangeNothing) {
  const CSurfaceMorphMap smm = MakeMap(FALSE, {3, 5, 7}, {1, 0, 0}, {0, 1, 0, 1});
  Lock();
  mdl_csCurrent.cs_asmMorphs.Push() = {1.0f, &smm};  // a weight, but the model is not animated
  mdlDeformSurface();
  EXPECT_EQ(mdlGetCurrentPositions(), sdf_avPositions.data());
  for (ULONG ul : mdl_csCurrent.cs_aulTempBuffers) EXPECT_EQ(ul, 0u);
  mdlEndSurface();

  // Morphing comes before skinning: the bone moves the morphed vertex.
  sdf_aubWeights = {255, 0, 0, 0, 255, 0, 0, 0};
  sdf_aubBones = {0, 0, 0, 0, 0, 0, 0, 0};
  sdf_amWeightMaps = {TranslationMatrix(0, 0, 10)};
  Morph(smm, 1.0f);
  EXPECT_EQ(mdlGetCurrentPositions()[1], (Vector3f{3, 5, 17}));
}
