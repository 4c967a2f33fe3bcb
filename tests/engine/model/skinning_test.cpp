/*
 * Checks the weighted blending of positions, normals and tangents, first by calling the kernels
 * directly and then through the current surface. The surface tests fill the fixture's streams,
 * call Lock, adjust the surface or pass state, skin, read the result and end the surface, in that
 * order. The surface, the pass and the weight setting are globals, which the fixture's TearDown
 * puts back so that one test cannot affect the next.
 */
#include <gtest/gtest.h>

#include "platform/gfx/geometry_buffers.h"
#include "tests/engine/model/skinning_fixture.h"

namespace {
// clang-format off
const Matrix34f g_amBones[4] = {
  TranslationMatrix(10, 0, 0), TranslationMatrix(0, 20, 0), TranslationMatrix(0, 0, 30), TranslationMatrix(1, 1, 1),
};
// clang-format on

struct KernelCase {
  const char *kc_strName;
  INDEX kc_ctWeights;
  // With n weights only the first n - 1 bytes are read, as parts of 255, and the last bone takes
  // the rest. Bytes 51 and 102 with three bones give 0.2, 0.4 and 0.4, so (1, 2, 3) moves by 0.2 *
  // 10, 0.4 * 20 and 0.4 * 30 to (3, 10, 15).
  UBYTE kc_aubWeights[4];
  UBYTE kc_aubBones[4];
  Vector3f kc_vExpected;
};

void ExpectNear(const Vector3f &v, const Vector3f &vExpected, const char *strName) {
  EXPECT_NEAR(v.x, vExpected.x, 1e-5f) << strName;
  EXPECT_NEAR(v.y, vExpected.y, 1e-5f) << strName;
  EXPECT_NEAR(v.z, vExpected.z, 1e-5f) << strName;
}
}  // namespace

TEST(SkinningTest, BlendsBonesByWeightWithTheLastAsTheRest) {
  // The vertex (1, 2, 3); weight byte 51 is 0.2, 102 is 0.4.
  // clang-format off
  const KernelCase akc[] = {
    {"one weight ignores the weights",   1, {0, 0, 0, 0},       {1, 0, 0, 0},   {1, 22, 3}},
    {"255 follows the first bone only",  2, {255, 7, 7, 7},     {0, 1, 2, 3},   {11, 2, 3}},
    {"0 follows the second bone only",   2, {0, 99, 99, 99},    {0, 1, 2, 3},   {1, 22, 3}},
    {"two weights",                      2, {51, 0, 0, 0},      {0, 1, 2, 3},   {3, 18, 3}},
    {"three weights, last byte unread",  3, {51, 102, 200, 9},  {0, 1, 2, 3},   {3, 10, 15}},
    {"four weights, last byte unread",   4, {51, 51, 51, 0},    {0, 1, 2, 3},   {3.4f, 6.4f, 9.4f}},
    {"bone past the table: identity",    1, {0, 0, 0, 0},       {7, 0, 0, 0},   {1, 2, 3}},
    {"second bone past the table",       2, {51, 0, 0, 0},      {0, 200, 0, 0}, {3, 2, 3}},
  };
  // clang-format on
  for (const KernelCase &kc : akc) {
    const Vector3f vIn = {1, 2, 3};
    Vector3f vOut = {};
    // The table holds 4 matrices, so bones 7 and 200 lie past it and count as identity: with 0.2
    // on bone 0, x goes from 1 to 3 and the other 0.8 moves nothing.
    mdlSkinPositions(&vOut, &vIn, kc.kc_aubWeights, kc.kc_aubBones, 1, g_amBones, 4, kc.kc_ctWeights);
    ExpectNear(vOut, kc.kc_vExpected, kc.kc_strName);
  }
}

TEST(SkinningTest, DirectionsTurnWithoutMovingAndKeepTheirLength) {
  // The move (5, 6, 7) is there to show up in the results if a direction were wrongly translated.
  const Matrix34f m = QuarterTurnZ(5, 6, 7);
  // Each vertex owns four bytes, so the second one's weights start at byte 4. The 255 gives matrix
  // 0 the full weight.
  const UBYTE aubWeights[8] = {255, 0, 0, 0, 255, 0, 0, 0}, aubBones[8] = {};
  const Vector3f avNormals[2] = {{1, 0, 0}, {2, 0, 0}};
  const Vector4f avTangents[2] = {{1, 0, 0, -1}, {0, 0, 3, 1}};
  Vector3f avN[2];
  Vector4f avT[2];
  mdlSkinNormals(avN, avNormals, aubWeights, aubBones, 2, &m, 1, 2);
  mdlSkinTangents(avT, avTangents, aubWeights, aubBones, 2, &m, 1, 2);
  ExpectNear(avN[0], {0, 1, 0}, "normal");
  ExpectNear(avN[1], {0, 2, 0}, "normal not renormalised");
  ExpectNear({avT[0].x, avT[0].y, avT[0].z}, {0, 1, 0}, "tangent");
  EXPECT_EQ(avT[0].w, -1.0f);
  ExpectNear({avT[1].x, avT[1].y, avT[1].z}, {0, 0, 3}, "tangent along the axis");
  EXPECT_EQ(avT[1].w, 1.0f);
}

class SkinningSurfaceTest : public SurfaceDeformFixture {
protected:
  void SetUp(void) override {
    sdf_avPositions = {{1, 2, 3}};
    sdf_avNormals = {{0, 0, 1}};
    sdf_avTangents = {{1, 0, 0, 1}};
    sdf_aubWeights = {51, 51, 51, 0};
    sdf_aubBones = {0, 1, 2, 3};
    sdf_amWeightMaps.assign(g_amBones, g_amBones + 4);
  }
};

TEST_F(SkinningSurfaceTest, WeightCountIsClampedAndLimitedByThePass) {
  struct Case {
    // The count used is the smaller of the clamped setting and the pass's own. Clamping is written
    // back to the setting, so 0 reads back as 1 and 9 as 4, but the pass's limit is not: the last
    // case skins with one weight and still reads back 4.
    INDEX iSetting, ctPassWeights, iReadBack;
    Vector3f vExpected;
  };
  // clang-format off
  const Case ac[] = {
    {0, 4, 1, {11, 2, 3}},           // clamped up to one weight
    {9, 4, 4, {3.4f, 6.4f, 9.4f}},   // clamped down to four
    {2, 4, 2, {3, 18, 3}},           // the default
    {4, 1, 4, {11, 2, 3}},           // the shadow image's pass uses one
  };
  // clang-format on
  for (const Case &c : ac) {
    Lock();
    mdl_iMaxWeightsPerVertex = c.iSetting;
    mdl_mpsPass.mps_ctWeightsPerVertex = c.ctPassWeights;
    SkinSurface();
    EXPECT_EQ(mdl_iMaxWeightsPerVertex, c.iReadBack) << c.iSetting;
    ExpectNear(mdlGetCurrentPositions()[0], c.vExpected, "skinned");
    mdlEndSurface();
  }
}

TEST_F(SkinningSurfaceTest, TemporaryBuffersOnlyForChangedStreams) {
  // Skinned on the processor: all three streams change.
  Lock();
  mdl_csCurrent.cs_ctBoneMatrixLimit = 4;  // four maps do not fit: the processor skins
  mdlDeformSurface();
  // This points into the current surface, so it must be read before mdlEndSurface, which sets the
  // entries back to zero.
  const ULONG *aul = mdl_csCurrent.cs_aulTempBuffers;
  ASSERT_NE(aul[STB_POSITIONS], 0u);
  ASSERT_NE(aul[STB_NORMALS], 0u);
  ASSERT_NE(aul[STB_TANGENTS], 0u);
  EXPECT_EQ(gfxGetBufferLength(aul[STB_POSITIONS]), 12);
  EXPECT_EQ(gfxGetBufferLength(aul[STB_TANGENTS]), 16);
  // Two weights are in force, 0.2 on bone 0 and 0.8 on bone 1: x is 1 + 2 and y is 2 + 16.
  ExpectNear(*static_cast<const Vector3f *>(gfxGetBufferMemory(aul[STB_POSITIONS])), {3, 18, 3}, "buffer");
  mdlEndSurface();
  EXPECT_EQ(mdl_csCurrent.cs_aulTempBuffers[STB_POSITIONS], 0u);

  // The graphics layer skins it when the material has room for more
  // matrices than there are weight maps; or it has no weight maps at all.
  for (INDEX iCase = 0; iCase < 2; iCase++) {
    Lock();
    if (iCase == 0) mdl_csCurrent.cs_ctBoneMatrixLimit = 5;
    if (iCase == 1) mdl_csCurrent.cs_ctWeightMaps = 0;
    mdlDeformSurface();
    for (ULONG ul : mdl_csCurrent.cs_aulTempBuffers) EXPECT_EQ(ul, 0u) << iCase;
    // The same address means the positions are still the locked stream and not a skinned copy.
    EXPECT_EQ(mdlGetCurrentPositions(), sdf_avPositions.data()) << iCase;
    mdlEndSurface();
  }

  // Without hardware skinning in the pass, the processor skins whatever the
  // material allows.
  Lock();
  // A limit of 100 has ample room for four maps, so only the pass's flag can be what sends the
  // work to the processor.
  mdl_csCurrent.cs_ctBoneMatrixLimit = 100;
  mdl_mpsPass.mps_bHardwareSkinning = FALSE;
  mdlDeformSurface();
  EXPECT_NE(mdl_csCurrent.cs_aulTempBuffers[STB_POSITIONS], 0u);
}
