// How point, spot and directional lights set up their light-map bakes: the
// views from the light, the depth-map sizes and clamps, and what the bake
// writes back into the baker's settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/projection.h"
#include "core/memory/memory.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/render/cube_gi.h"
#include "engine/render/directional_light.h"
#include "engine/render/light_source.h"
#include "engine/render/texture_baker.h"
#include "engine/render/texture_baker_light_map.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/gfx/software_shaders.h"
#include "platform/swr/pixel_functions.h"
#include "platform/swr/rasterizer.h"
#include "platform/textures/base_texture.h"
#include "tests/engine/render/renderer_core_support.h"

namespace {
// A light map of the size for a model instance of a 2 m cube at the origin.
// Maps larger than 1024 a side get no texels: only their size is baked with.
class LightMapTarget {
public:
  Ptr<CModelConfiguration> lmt_pmc;
  CModelInstance *lmt_pmi;
  std::vector<COLOR> lmt_acolTexels;
  CBakeTarget lmt_bt;

  LightMapTarget(PIX pixWidth, PIX pixHeight, const Box3f &box = {-1, -1, -1, 1, 1, 1}) {
    lmt_pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
    lmt_pmc->mc_boxBoundingBox = box;
    lmt_pmi = mdlNewModelInstance();
    lmt_pmi->mi_pmcConfiguration = lmt_pmc;
    // The fill value is a marker that lets a test see whether a bake touched the texels. At 4096 a
    // side the texels alone would take 64 MB, so such maps stay empty.
    if (pixWidth <= 1024 && pixHeight <= 1024) lmt_acolTexels.assign(size_t(pixWidth) * size_t(pixHeight), 0x12345678);
    lmt_bt.bt_pixWidth = pixWidth;
    lmt_bt.bt_pixHeight = pixHeight;
    // Points into the vector above, so the vector must not be resized while the target is in use.
    // Maps without texels pass null.
    lmt_bt.bt_pcolTexels = lmt_acolTexels.empty() ? nullptr : lmt_acolTexels.data();
    lmt_bt.bt_pmiInstance = lmt_pmi;
  }
  ~LightMapTarget() { mdlDeleteModelInstance(lmt_pmi); }
  // A copy would share the texel pointer with the original and delete the same model instance a
  // second time.
  LightMapTarget(const LightMapTarget &) = delete;
  LightMapTarget &operator=(const LightMapTarget &) = delete;
};

class LightBakeFixture : public RendererWorldTest {
protected:
  CTextureBakerLightMap *lmb_ptblm = nullptr;
  void SetUp(void) override {
    RendererWorldTest::SetUp();
    lmb_ptblm = new (mdGetType<CTextureBakerLightMap>()) CTextureBakerLightMap;
    // Off by default, so that a bake sets up only the light itself. The one test that checks the
    // occlusion mask turns it on.
    lmb_ptblm->tb_bAmbientOcclusion = FALSE;
  }
  void TearDown(void) override {
    // The depth buffer and the light view are globals that a bake leaves set, so they are cleared
    // before the next test can see them.
    swrFreeDepthBuffer();
    swr_mLightView = MTH_IDENTITY34;
    memDeleteObject(lmb_ptblm);
    lmb_ptblm = nullptr;
    RendererWorldTest::TearDown();
  }
  CTextureBakerLightMap &Settings(void) { return *lmb_ptblm; }
};

class PointLightBakeTest : public LightBakeFixture {};
class DirectionalLightBakeTest : public LightBakeFixture {};

// The half width of the projection's view at the near plane, over near.
FLOAT TanOfHalfAngle(const Matrix44f &m) { return 1.0f / m(0, 0); }

// Quaternion of a turn about the x axis.
QuatVect TurnedAboutX(FLOAT fAngle, const Vector3f &v) {
  // A quaternion holds half the angle: a turn by pi gives sin(pi / 2) = 1 in x and 0 in w, which
  // makes a light that looked along -z look along +z.
  return {{std::sin(fAngle / 2), 0.0f, 0.0f, std::cos(fAngle / 2)}, v};
}
}  // namespace

// An omni light that has the whole object in front of it gets by with one view. Inside the box, or
// as close as 0.05 to its face, it needs six, one for each direction of a cube. The number of
// views is read from the layers of the depth buffer.
TEST_F(PointLightBakeTest, ViewsAndDepthMapSizes) {
  struct Case {
    const char *strName;
    Vector3f vLight;
    FLOAT fConeAngle;
    PIX pixMap;
    FLOAT fPrecision;
    INDEX ctViews;
    // Filled in only where a limit decides: a map of 1 texel is raised to 32, and 4096 at
    // precision 2 is cut to 2048.
    PIX pixDepth;  // 0: not checked
  };
  // clang-format off
  const Case acase[] = {
    {"omni seeing the whole object",  {0, 0, 5},    REN_FULL_CIRCLE, 64,   0.5f, 1, 0},
    {"omni inside the object's box",  {0.5f, 0, 0}, REN_FULL_CIRCLE, 64,   0.5f, 6, 0},
    {"omni at the box's edge",        {0, 0, 1.05f}, REN_FULL_CIRCLE, 64,  0.5f, 6, 0},
    {"a tiny map",                    {0.5f, 0, 0}, REN_FULL_CIRCLE, 1,    0.5f, 6, 32},
    {"a huge map at precision 2",     {0, 0, 5},    REN_FULL_CIRCLE, 4096, 2.0f, 1, 2048},
    {"a spot",                        {0, 0, 5},    1.0f,            64,   0.5f, 1, 0},
  };
  // clang-format on
  for (const Case &c : acase) {
    LightMapTarget lmt(c.pixMap, c.pixMap);
    CPointLightSource *ppl = NewPlaced<CPointLightSource>(At(c.vLight.x, c.vLight.y, c.vLight.z));
    ppl->ls_fConeAngle = c.fConeAngle;
    // With soft and cone angle equal, the spot has no soft border, and the omni cases keep a full
    // circle for both.
    ppl->ls_fSoftAngle = c.fConeAngle;
    Settings().tb_fDepthPrecision = c.fPrecision;
    EXPECT_TRUE(ppl->BakeLightMap(lmt.lmt_bt, Settings())) << c.strName;
    EXPECT_EQ(swr_dbDepthBuffer.db_ctLayers, c.ctViews) << c.strName;
    EXPECT_EQ(swr_dbDepthBuffer.db_pixWidth, swr_dbDepthBuffer.db_pixHeight) << c.strName;
    EXPECT_GE(swr_dbDepthBuffer.db_pixWidth, 32) << c.strName;
    EXPECT_LE(swr_dbDepthBuffer.db_pixWidth, 2048) << c.strName;
    if (c.pixDepth != 0) {
      EXPECT_EQ(swr_dbDepthBuffer.db_pixWidth, c.pixDepth) << c.strName;
    }
    // The light view looks from the light; the light pass leaves it there.
    const Vector3f vEye = mthInvertMatrix34(swr_mLightView).Column(3);
    EXPECT_NEAR(mthLength(vEye - c.vLight), 0.0f, 1e-4f) << c.strName;
    Delete(ppl);
    // Frees the buffer between the cases, so the next one cannot pass on the layers and size of
    // this one.
    swrFreeDepthBuffer();
  }
}

TEST_F(PointLightBakeTest, AimsAtTheObjectAndCapsTheSpotFrustum) {
  LightMapTarget lmt(64, 64);
  // An omni light beside the object turns its one view towards it.
  CPointLightSource *ppl = NewPlaced<CPointLightSource>(At(6, 0, 0));
  ppl->BakeLightMap(lmt.lmt_bt, Settings());
  EXPECT_EQ(swr_dbDepthBuffer.db_ctLayers, 1);
  // A view looks along its negative z axis, hence the minus sign. From x = 6 the way to the origin
  // is -x.
  const Vector3f vAxis = -mthInvertMatrix34(swr_mLightView).Column(2);
  EXPECT_NEAR(vAxis.x, -1.0f, 1e-5f);
  Delete(ppl);

  // A spot light's frustum never opens to a half angle of 90 degrees or
  // more, however wide its outer cone; narrow cones keep their angle.
  struct Case {
    // The frustum follows the soft angle, which is the outer cone. The cone angle stays at 0.5
    // throughout.
    FLOAT fSoftAngle;
    FLOAT fTanHalf;
  };
  const Case acase[] = {
      {1.0f, std::tan(0.5f)}, {6.0f, std::tan(3.1101768f * 0.5f)}, {6.2f, std::tan(3.1101768f * 0.5f)}};
  // The cap is 0.99 of pi: 3.1101768 / 2 stays just below a quarter turn and its tangent is about
  // 64. At 6.0 the half angle would be 3 radians, where the tangent no longer describes a view.
  for (const Case &c : acase) {
    CPointLightSource *pps = NewPlaced<CPointLightSource>(At(0, 0, 5));
    pps->ls_fConeAngle = 0.5f;
    pps->ls_fSoftAngle = c.fSoftAngle;
    pps->BakeLightMap(lmt.lmt_bt, Settings());
    EXPECT_NEAR(TanOfHalfAngle(swr_mLightProjection), c.fTanHalf, c.fTanHalf * 1e-4f) << c.fSoftAngle;
    Delete(pps);
  }
}

TEST_F(PointLightBakeTest, PrecisionIsClampedAndStored) {
  struct Case {
    FLOAT fPrecision, fStored;
  };
  // The range is 0.1 to 2, and a value inside it stays as it is.
  const Case acase[] = {{0.0f, 0.1f}, {5.0f, 2.0f}, {0.7f, 0.7f}};
  for (const Case &c : acase) {
    LightMapTarget lmt(64, 64);
    CPointLightSource *ppl = NewPlaced<CPointLightSource>(At(0, 0, 5));
    Settings().tb_fDepthPrecision = c.fPrecision;
    ppl->BakeLightMap(lmt.lmt_bt, Settings());
    // The bake writes the clamped value back into the settings it was given, so a caller finds it
    // changed afterwards.
    EXPECT_EQ(Settings().tb_fDepthPrecision, c.fStored) << c.fPrecision;
    Delete(ppl);
  }
}

TEST_F(PointLightBakeTest, LightsOutOfTheBakeLeaveTheMapUntouched) {
  struct Case {
    const char *strName;
    BOOL bLightMap;
    QuatVect qv;
    FLOAT fSoftAngle;
    // FALSE means only that the light takes no part in light maps. A light that takes part but has
    // nothing to light still returns TRUE.
    BOOL bResult;
  };
  // A spot at z = 5 turned half a circle points up, away from the object.
  // clang-format off
  const Case acase[] = {
    {"not in light maps",      FALSE, At(0, 0, 5),                             1.0f, FALSE},
    {"object behind the spot", TRUE,  TurnedAboutX(3.14159265f, {0, 0, 5}),    1.0f, TRUE},
    {"angle not a number",     TRUE,  At(0, 0, 5),                             NAN,  TRUE},
  };
  // clang-format on
  NewCaster(At(0, 0, 3), 1.0f);
  for (const Case &c : acase) {
    LightMapTarget lmt(8, 8);
    CPointLightSource *pps = NewPlaced<CPointLightSource>(c.qv);
    pps->ls_fConeAngle = 1.0f;
    // The cone angle is valid in all cases. Only the outer angle goes bad, and no view can be
    // built from it.
    pps->ls_fSoftAngle = c.fSoftAngle;
    pps->ls_bLightMap = c.bLightMap;
    EXPECT_EQ(pps->BakeLightMap(lmt.lmt_bt, Settings()), c.bResult) << c.strName;
    // No depth buffer may exist: these lights have to drop out before any depth map is allocated,
    // even though a caster stands in the scene.
    EXPECT_EQ(swr_dbDepthBuffer.db_pfValues, nullptr) << c.strName;
    // The marker value must still be in all 64 texels.
    for (COLOR col : lmt.lmt_acolTexels) ASSERT_EQ(col, 0x12345678u) << c.strName;
    Delete(pps);
  }
}

// The depth map's size is the light map's size times the clamped precision, within limits: 256 x 2
// = 512, while 256 x 0.1 = 25.6 is raised to 64 and 4096 x 2 = 8192 is cut to 4096. The shorter
// side follows the aspect: 4 units by 2 gives 256 by 128.
TEST_F(DirectionalLightBakeTest, DepthMapAndPrecision) {
  struct Case {
    const char *strName;
    PIX pixMap;
    Box3f boxObject;
    FLOAT fPrecision, fStored;
    PIX pixWidth, pixHeight;
  };
  // The object's part of the influence box sets the depth map's aspect.
  // clang-format off
  const Case acase[] = {
    {"square",                256, {-1, -1, -1, 1, 1, 1},      1.0f,  1.0f, 256, 256},
    {"twice as wide as high", 256, {-2, -1, -1, 2, 1, 1},      1.0f,  1.0f, 256, 128},
    {"precision 5",           256, {-1, -1, -1, 1, 1, 1},      5.0f,  2.0f, 512, 512},
    {"precision 0.01",        256, {-1, -1, -1, 1, 1, 1},      0.01f, 0.1f, 64,  64},
    {"a huge map",            4096, {-1, -1, -1, 1, 1, 1},     2.0f,  2.0f, 4096, 4096},
  };
  // clang-format on
  for (const Case &c : acase) {
    LightMapTarget lmt(c.pixMap, c.pixMap, c.boxObject);
    CDirectionalLightSource *pdl = NewPlaced<CDirectionalLightSource>(At(0, 0, 10));
    // The box is relative to the light, which looks along its negative z axis from z = 10. It
    // reaches 50 units ahead, far enough to hold the object at the origin.
    pdl->ls_boxInfluence = {-50, -50, -50, 50, 50, 0};
    Settings().tb_fDepthPrecision = c.fPrecision;
    EXPECT_TRUE(pdl->BakeLightMap(lmt.lmt_bt, Settings())) << c.strName;
    EXPECT_EQ(Settings().tb_fDepthPrecision, c.fStored) << c.strName;
    EXPECT_EQ(swr_dbDepthBuffer.db_pixWidth, c.pixWidth) << c.strName;
    // The height comes out of a ratio of floats and may be off by one pixel from rounding.
    EXPECT_NEAR(swr_dbDepthBuffer.db_pixHeight, c.pixHeight, 1) << c.strName;
    Delete(pdl);
    swrFreeDepthBuffer();
  }
}

TEST_F(DirectionalLightBakeTest, RecomputesHarmonicsOnlyWhenTheCubeChanges) {
  CStaticTexture *ptexCube = new (mdGetType<CStaticTexture>()) CStaticTexture;
  // Keeps the cube alive for the whole test, next to the pointer the light is given below.
  Ptr<CResource> pHoldCube = ptexCube;
  ptexCube->Create(4, 4, TXF_RGBA8, TXF_CUBEMAP);
  // Six faces of 4 x 4 texels in one even grey, so the harmonics must come out greater than zero.
  std::vector<ULONG> aulGrey(6 * 16, 0xFF808080);
  ptexCube->SetPixels(aulGrey.data());
  CDirectionalLightSource *pdl = NewPlaced<CDirectionalLightSource>(At(0, 0, 10));
  pdl->ls_boxInfluence = {-50, -50, -50, 50, 50, 0};
  pdl->ls_ptxGICube = ptexCube;
  pdl->ls_pcgiSHC = new (mdGetType<CCubeGISHC>()) CCubeGISHC;
  // A reference into the light's own coefficients. Clearing it and looking again after a bake
  // tells whether they were computed anew.
  Vector4f &v0 = pdl->ls_pcgiSHC->gi_avSHC[0];
  LightMapTarget lmt(8, 8);

  pdl->BakeLightMap(lmt.lmt_bt, Settings());
  EXPECT_GT(v0.x, 0.1f) << "never computed before";
  // The light remembers the change count of the cube it last used. Later bakes compare against it.
  EXPECT_EQ(pdl->ls_sqCubeChanges, ptexCube->GetChangeCount());
  // Zero serves as a marker here: it survives only if the next bake skips the computation.
  v0 = {0, 0, 0, 0};
  pdl->BakeLightMap(lmt.lmt_bt, Settings());
  EXPECT_EQ(v0.x, 0.0f) << "the cube did not change";
  // Raises the count without touching a pixel, which shows that the count decides and not the
  // content.
  ptexCube->AddChangeCount(1);
  pdl->BakeLightMap(lmt.lmt_bt, Settings());
  EXPECT_GT(v0.x, 0.1f);
  EXPECT_EQ(pdl->ls_sqCubeChanges, ptexCube->GetChangeCount());

  pdl->ls_bLightMap = FALSE;
  v0 = {0, 0, 0, 0};
  // The cube counts as changed again, so only the light map flag can be what keeps the
  // coefficients at zero.
  ptexCube->AddChangeCount(1);
  EXPECT_FALSE(pdl->BakeLightMap(lmt.lmt_bt, Settings()));
  EXPECT_EQ(v0.x, 0.0f) << "lights outside light maps bake nothing";
}

// Reads back the constants that a bake leaves for the pixel routine of point lights: colours in
// 11, range in 12, and cone with squared range in 13.
TEST_F(PointLightBakeTest, ConstantsOfThePixelRoutine) {
  struct Case {
    const char *strName;
    Vector3f vLight;
    FLOAT fCone, fSoft;
    Vector4f v13xyz;  // w is the squared range
  };
  // Cosines of half the cone angle 1.0 and half the soft angle 1.5. The wider angle has the
  // smaller cosine, so 1 / (s - c) is negative, about -6.85.
  const FLOAT c = std::cos(0.5f), s = std::cos(0.75f);
  // clang-format off
  const Case acase[] = {
    {"omni, six views", {0.5f, 0, 0}, REN_FULL_CIRCLE, REN_FULL_CIRCLE, {-1, -1, 0, 0}},
    {"omni, one view",  {0, 0, 5},    7.0f,            7.0f,            {1, -1, 0, 0}},
    {"spot",            {0, 0, 5},    1.0f,            1.5f,            {c, s, 1 / (s - c), 0}},
  };
  // clang-format on
  for (const Case &cs : acase) {
    LightMapTarget lmt(16, 16);
    // In the omni rows, x of constant 13 tells the views apart: -1 for six, 1 for one. A cone of 7
    // radians exceeds a full circle and therefore counts as omni.
    CPointLightSource *ppl = NewPlaced<CPointLightSource>(At(cs.vLight.x, cs.vLight.y, cs.vLight.z));
    ppl->ls_colDiffuse = 0x00102030;
    ppl->ls_colAmbient = 0x00405060;
    ppl->ls_bDarkLight = TRUE;
    ppl->ls_fHotSpot = -1.0f;  // taken as 0
    ppl->ls_fFallOff = 8.0f;
    ppl->ls_fConeAngle = cs.fCone;
    ppl->ls_fSoftAngle = cs.fSoft;
    ppl->BakeLightMap(lmt.lmt_bt, Settings());
    // Points at the rasterizer's live constants, so the values have to be read before the next
    // bake replaces them.
    const Vector4f *pv = ras_rs.rs_avConstants;
    // The colour is stored as raw bits in a float, so it has to be compared as bits and not as a
    // number.
    EXPECT_EQ(rasFloatBits(pv[11].x), 0x00102030u) << cs.strName;
    EXPECT_EQ(rasFloatBits(pv[11].y), 0x00405060u) << cs.strName;
    EXPECT_NE(pv[11].z, 0.0f) << cs.strName;
    // Hot spot, fall-off and one over their distance. With the negative hot spot taken as 0, that
    // is 1 / (8 - 0).
    EXPECT_EQ(pv[12], (Vector4f{0, 8, 1.0f / 8, 0})) << cs.strName;
    EXPECT_FLOAT_EQ(pv[13].x, cs.v13xyz.x) << cs.strName;
    EXPECT_FLOAT_EQ(pv[13].y, cs.v13xyz.y) << cs.strName;
    EXPECT_FLOAT_EQ(pv[13].z, cs.v13xyz.z) << cs.strName;
    // The square of the fall-off, 8 x 8.
    EXPECT_EQ(pv[13].w, 64.0f) << cs.strName;
    Delete(ppl);
    swrFreeDepthBuffer();
  }
}

TEST_F(DirectionalLightBakeTest, ConstantsOfThePixelRoutine) {
  LightMapTarget lmt(16, 8);
  // Mirrors the instance along z. Directions handed to the pixel routine have to be mirrored with
  // it.
  lmt.lmt_pmi->mi_vStretch = {1, 1, -1};
  lmt.lmt_bt.bt_mPlacement.SetColumn(3, {1, 2, 3});
  CDirectionalLightSource *pdl = NewPlaced<CDirectionalLightSource>(At(0, 0, 10));
  pdl->ls_boxInfluence = {-50, -50, -50, 50, 50, 0};
  pdl->ls_colDiffuse = 0x00102030;
  pdl->ls_colAmbient = 0x80404040;
  pdl->ls_fDiffuseBias = 2.0f;
  pdl->ls_fGINormalSkew = 0.5f;
  pdl->ls_pcgiSHC = new (mdGetType<CCubeGISHC>()) CCubeGISHC;
  // The last of the nine coefficients. They occupy constants 14 to 22, so this one is found at 14
  // + 8 = 22.
  pdl->ls_pcgiSHC->gi_avSHC[8] = {0.25f, 0.5f, 0.75f, 0.0f};
  // At this brightness the ambient colour and the coefficients are both doubled: 0x40 becomes
  // 0x80, and 0.25 becomes 0.5.
  Settings().tb_fAmbientBrightness = 1.0f;
  Settings().tb_bAmbientOcclusion = TRUE;
  Settings().tb_bAntiAliasing = FALSE;
  // The mask is sized from the 16 x 8 map: 16 x 0.5 = 8 by 8 x 0.5 = 4.
  Settings().tb_fMaskPrecision = 0.5f;
  pdl->BakeLightMap(lmt.lmt_bt, Settings());

  const Vector4f *pv = ras_rs.rs_avConstants;
  // Towards the light, mirrored as the instance mirrors its z axis.
  EXPECT_EQ(pv[11], (Vector4f{0, 0, -1, 2.0f}));
  EXPECT_EQ(rasFloatBits(pv[12].x), 0x00102030u);
  EXPECT_EQ(rasFloatBits(pv[12].y), 0x80808080u) << "the ambient's value doubled, alpha kept";
  EXPECT_EQ(pv[12].z, 0.0f);
  EXPECT_EQ(pv[12].w, 0.5f);
  // The mask is half the map's size a side.
  EXPECT_EQ(pv[13].x, 0.5f);
  EXPECT_EQ(pv[13].y, 0.5f);
  // The mask's width and height are integers stored as raw bits, unlike the two factors before
  // them, which are plain floats.
  EXPECT_EQ(rasFloatBits(pv[13].z), 8u);
  EXPECT_EQ(rasFloatBits(pv[13].w), 4u);
  EXPECT_EQ(pv[14], (Vector4f{0, 0, 0, 1.0f})) << "sky light on";
  EXPECT_EQ(pv[22], (Vector4f{0.5f, 1.0f, 1.5f, 0.0f}));
  // Constants 23 to 25 hold the rows of the placement, so the translation (1, 2, 3) appears in
  // their w components. Only the first and last row are checked.
  EXPECT_EQ(pv[23], (Vector4f{1, 0, 0, 1}));
  EXPECT_EQ(pv[25], (Vector4f{0, 0, 1, 3}));
}

namespace {
// Draws a 4 x 4 plane in the xy plane at the placement into the target's
// texels in its UV space, as the inverse shader draws a model's surface
// once the bake has set its light up: models are drawn by their own code,
// so this stands in for it with the same streams and constants.
void DrawPlaneInUVSpace(CBakeTarget &bt, const Matrix34f &mModelInLight, RasPixelFunction pfnPixel) {
  const FLOAT afPositions[] = {-2, -2, 0, 2, -2, 0, 2, 2, 0, -2, 2, 0};
  const FLOAT afNormals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  // v runs against y: the corner at y = 2 has v = 0, so row 0 of the light map is the upper edge
  // of the plane.
  const FLOAT afUVs[] = {0, 1, 1, 1, 1, 0, 0, 0};
  const UWORD auwIndices[] = {0, 1, 2, 0, 2, 3};
  const Matrix44f mProjectionModel = gfxMultiplyProjective(swr_mLightProjection, mModelInLight);
  // Fills constants 0 to 10 only. From 11 on they belong to the light and were set by the bake, so
  // they must not be overwritten here.
  rasSetConstants(0, 4, mProjectionModel.m);
  rasSetConstants(4, 4, swr_mLightProjection.m);
  rasSetConstants(8, 3, mModelInLight.m);
  for (INDEX i = 0; i < 4; i++) rasClearStream(i);
  // The UVs go into stream 0 in place of the positions, so the surface is laid out flat over the
  // light map. The real positions travel in stream 2, for the lookup in the depth map.
  rasSetStream(0, sizeof(afUVs), GFX_FLOAT2, 8, afUVs);
  rasSetStream(1, sizeof(afNormals), GFX_FLOAT3, 12, afNormals);
  rasSetStream(2, sizeof(afPositions), GFX_FLOAT3, 12, afPositions);
  rasSetColorBuffer(reinterpret_cast<ULONG *>(bt.bt_pcolTexels), nullptr, bt.bt_pixWidth, bt.bt_pixHeight);
  rasSetViewport(0, 0, bt.bt_pixWidth, bt.bt_pixHeight);
  ras_rs.rs_mModel = MTH_IDENTITY34;
  ras_rs.rs_mView = MTH_IDENTITY34;
  // Maps the unit square of UVs to clip space: x = 2u - 1 and y = 1 - 2v, so u = 0 is the left
  // edge and v = 0 the top.
  ras_rs.rs_mProjection = {{2, 0, 0, -1, 0, -2, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1}};
  // Draws the triangles whichever way they face. Culling is set back to back faces after the draw.
  ras_rs.rs_eCullFace = GFX_NONE;
  rasSetPixelFunction(pfnPixel);
  rasDrawTriangles(2, auwIndices, TRUE, 4, 0);
  ras_rs.rs_eCullFace = GFX_BACK;
  // The streams point at arrays on this function's stack and must be let go before it returns.
  for (INDEX i = 0; i < 4; i++) rasClearStream(i);
}
}  // namespace

TEST_F(PointLightBakeTest, TexelsBehindACasterStayDarkerThanOpenOnes) {
  // A plane under a square that shades its centre from a light above both.
  NewCaster(At(0, 0, 2), 0.8f);
  LightMapTarget lmt(64, 64, {-2, -2, -0.01f, 2, 2, 0.01f});
  // The upper limit of the precision, for the finest depth map and the narrowest soft edge to the
  // shadow.
  Settings().tb_fDepthPrecision = 2.0f;
  struct Case {
    const char *strName;
    FLOAT fCone;
  };
  const Case acase[] = {{"omni", REN_FULL_CIRCLE}, {"spot", 2.5f}};
  for (const Case &c : acase) {
    // Both cases share one map, so the texels of the previous light are wiped first.
    std::fill(lmt.lmt_acolTexels.begin(), lmt.lmt_acolTexels.end(), 0);
    CPointLightSource *ppl = NewPlaced<CPointLightSource>(At(0, 0, 5));
    ppl->ls_colDiffuse = 0x00FFFFFF;
    // The farthest corner of the plane is about 5.7 from the light, well inside the hot spot, so
    // distance dims nothing and the difference must come from the shadow.
    ppl->ls_fHotSpot = 20.0f;
    ppl->ls_fFallOff = 30.0f;
    ppl->ls_fConeAngle = c.fCone;
    ppl->ls_fSoftAngle = c.fCone;
    // Has to come before the draw: it leaves the depth map, the light view, the light projection
    // and the constants that the draw uses.
    ppl->BakeLightMap(lmt.lmt_bt, Settings());
    // The pixel routine reads the depth map as texture 0, so its float values are passed on as
    // 32-bit texels without conversion.
    rasSetTexture(0, reinterpret_cast<const ULONG *>(swr_dbDepthBuffer.db_pfValues), swr_dbDepthBuffer.db_pixWidth,
                  swr_dbDepthBuffer.db_pixHeight);
    // The plane lies at the origin without a turn, so the light view alone already takes the model
    // into light space.
    DrawPlaneInUVSpace(lmt.lmt_bt, swr_mLightView, &rasPixelBakePointLight);
    // Unbinds the depth map before its memory is freed at the end of the case.
    rasSetTexture(0, nullptr, 1, 1);
    // Texel (32, 32) lies at the centre under the caster. Texel (4, 4) lies at about (-1.7, 1.7),
    // out in the open.
    const COLOR colShadowed = lmt.lmt_acolTexels[32 * 64 + 32], colOpen = lmt.lmt_acolTexels[4 * 64 + 4];
    // Covered texels carry alpha 255; the depth map's resolution leaves the
    // shadow's edges soft, its centre dark.
    EXPECT_EQ(colAlpha(colShadowed), 255) << c.strName;
    EXPECT_LT(colRed(colShadowed), 32) << c.strName;
    EXPECT_GT(colRed(colOpen), 100) << c.strName;
    Delete(ppl);
    swrFreeDepthBuffer();
  }
}

TEST_F(DirectionalLightBakeTest, TexelsBehindACasterStayDarkerThanOpenOnes) {
  NewCaster(At(0, 0, 2), 0.8f);
  LightMapTarget lmt(64, 64, {-2, -2, -0.01f, 2, 2, 0.01f});
  std::fill(lmt.lmt_acolTexels.begin(), lmt.lmt_acolTexels.end(), 0);
  CDirectionalLightSource *pdl = NewPlaced<CDirectionalLightSource>(At(0, 0, 10));
  pdl->ls_boxInfluence = {-50, -50, -50, 50, 50, 0};
  pdl->ls_colDiffuse = 0x00FFFFFF;
  // Without ambient light a shadowed texel gets nothing at all, which allows the exact comparison
  // with black below.
  pdl->ls_colAmbient = 0;
  pdl->BakeLightMap(lmt.lmt_bt, Settings());
  rasSetTexture(0, reinterpret_cast<const ULONG *>(swr_dbDepthBuffer.db_pfValues), swr_dbDepthBuffer.db_pixWidth,
                swr_dbDepthBuffer.db_pixHeight);
  DrawPlaneInUVSpace(lmt.lmt_bt, swr_mLightView, &rasPixelBakeDirectional);
  rasSetTexture(0, nullptr, 1, 1);
  const COLOR colShadowed = lmt.lmt_acolTexels[32 * 64 + 32], colOpen = lmt.lmt_acolTexels[4 * 64 + 4];
  // Black with full alpha: the texel was covered by the draw but received no light. An uncovered
  // one would have kept alpha 0 from the fill.
  EXPECT_EQ(colShadowed, 0xFF000000u);
  // The light falls straight onto the plane and does not fade with distance, so an open texel
  // comes out nearly white.
  EXPECT_GT(colRed(colOpen), 200);
}
