/*
 * Checks how textures are filled by baking. The first tests drive an oven modifier, whose
 * UpdateInstance has its baker fill the texture it refers to. The light map tests call the baker
 * directly on a hand-made bake target, with test lights placed in a current world, and look at
 * texels, console warnings and the baker's own settings. The last one bakes a height map of the
 * world through the software depth buffer.
 */
#include "engine/render/texture_oven.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/render/modifier_stack.h"
#include "engine/render/texture_baker_light_map.h"
#include "engine/world/height_map.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/textures/base_texture.h"
#include "platform/textures/static_texture.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/engine/render/renderer_core_support.h"
#include "tests/support/console_capture.h"

namespace {
// Owns one modifier per test. A baker given to it through SetBaker belongs to the modifier from
// then on, so tests do not delete bakers themselves.
class TextureOvenTest : public ::testing::Test {
protected:
  CTextureOvenShaderModifier *tot_psm = nullptr;
  void SetUp(void) override {
    RegisterRenderTestTypes();
    tot_psm = new (mdGetType<CTextureOvenShaderModifier>()) CTextureOvenShaderModifier;
  }
  void TearDown(void) override { memDeleteObject(tot_psm); }

  void SetBaker(COLOR col) {
    CTextureBakerSimpleColor *ptb = new (mdGetType<CTextureBakerSimpleColor>()) CTextureBakerSimpleColor;
    ptb->tb_colColor = col;
    // The modifier keeps a plain pointer, so the previous baker has to be freed before it is
    // overwritten. Tests that call SetBaker twice would leak it otherwise.
    bkrDeleteBaker(tot_psm->sm_ptbBaker);
    tot_psm->sm_ptbBaker = ptb;
  }
};
}  // namespace

// The texture starts without a size, so the modifier has to create it before it can bake. The
// first and the last texel, 256 x 256 - 1 = 65535, are read to show that the colour reached both
// ends.
TEST_F(TextureOvenTest, AnEmptyTextureIsMade256Square) {
  Ptr<CBaseTexture> ptex = new (mdGetType<CBaseTexture>()) CBaseTexture;
  tot_psm->sm_valTex.value = ptex.Get();
  SetBaker(0xFF336699);
  tot_psm->UpdateInstance(nullptr, MTH_IDENTITY34);
  ASSERT_EQ(ptex->GetWidth(), 256);
  ASSERT_EQ(ptex->GetHeight(), 256);
  EXPECT_EQ(ptex->GetWrapU(), GFX_CLAMP);
  EXPECT_EQ(ptex->GetWrapV(), GFX_CLAMP);
  EXPECT_FALSE(ptex->HasFlag(TXF_MODIFIED));
  const ULONG *pul = ptex->GetPixels(TRUE);
  ASSERT_NE(pul, nullptr);
  EXPECT_EQ(pul[0], 0xFF336699u);
  EXPECT_EQ(pul[256 * 256 - 1], 0xFF336699u);

  // Every update bakes again.
  SetBaker(0xFF000000);
  tot_psm->UpdateInstance(nullptr, MTH_IDENTITY34);
  EXPECT_EQ(ptex->GetPixels(TRUE)[100], 0xFF000000u);
}

TEST_F(TextureOvenTest, AnEditorsPixelsReceiveTheBake) {
  Ptr<CBaseTexture> ptex = new (mdGetType<CBaseTexture>()) CBaseTexture;
  ptex->Create(4, 4, TXF_RGBA8, 0);
  const std::vector<COLOR> acol(16, 0xFF010101);
  ptex->SetPixels(acol.data());
  // Asking for the pixels with FALSE leaves the texture marked as modified, which the next line
  // confirms. That mark is what sets this case apart from the freshly made texture above.
  ULONG *pulHeld = ptex->GetPixels(FALSE);
  ASSERT_TRUE(ptex->HasFlag(TXF_MODIFIED));
  tot_psm->sm_valTex.value = ptex.Get();
  SetBaker(0xFF0000FF);
  tot_psm->UpdateInstance(nullptr, MTH_IDENTITY34);
  // The bake has to write into the existing memory. If it allocated new pixels, whoever holds this
  // pointer would go on looking at the old ones. Index 15 is the last of the 4 x 4 texels, and the
  // size stays as it was instead of becoming 256.
  EXPECT_EQ(ptex->tx_pulPixels, pulHeld);
  EXPECT_EQ(pulHeld[15], 0xFF0000FFu);
  EXPECT_TRUE(ptex->HasFlag(TXF_MODIFIED));
}

TEST_F(TextureOvenTest, NothingToBakeLeavesTheTexture) {
  // No baker; then a texture of a derived class.
  Ptr<CBaseTexture> ptex = new (mdGetType<CBaseTexture>()) CBaseTexture;
  tot_psm->sm_valTex.value = ptex.Get();
  tot_psm->UpdateInstance(nullptr, MTH_IDENTITY34);
  // Still no size: without a baker the texture is not even created at 256 x 256.
  EXPECT_EQ(ptex->GetWidth(), 0);
  Ptr<CStaticTexture> ptexStatic = new (mdGetType<CStaticTexture>()) CStaticTexture;
  tot_psm->sm_valTex.value = ptexStatic.Get();
  // A baker is present now, so the class of the texture is the only thing left that can stop the
  // bake.
  SetBaker(0xFF336699);
  tot_psm->UpdateInstance(nullptr, MTH_IDENTITY34);
  EXPECT_EQ(ptexStatic->GetWidth(), 0);
  // With the texture gone as well, the update only has to return; there is nothing to compare
  // afterwards.
  tot_psm->sm_valTex.value.Reset();
  tot_psm->UpdateInstance(nullptr, MTH_IDENTITY34);
}

TEST_F(TextureOvenTest, BindsTheMapThenTheTextureAndCopiesOwnTheBaker) {
  Ptr<CBaseTexture> ptex = new (mdGetType<CBaseTexture>()) CBaseTexture;
  tot_psm->sm_valTex.value = ptex.Get();
  tot_psm->sm_idDstTex = IDENT::FromText("LightMap");
  tot_psm->sm_valMap.value = IDENT::FromText("Lighting");
  tot_psm->sm_idDstMap = IDENT::FromText("LightMapUV");
  SetBaker(0xFF336699);

  // Opens a level of its own for Apply to add to, which is then the last one on the stack.
  shaPushShaderModifiers(nullptr);
  tot_psm->Apply();
  const ShaderModifierLevel &sml = shaGetModifierStack()[shaGetModifierStack().Count() - 1];
  ASSERT_EQ(sml.Count(), 2);
  EXPECT_TRUE(sml[0].smb_idName == IDENT::FromText("LightMapUV"));
  // The level points at the modifier's own value members and holds no copies. The modifier must
  // therefore outlive the level, which is popped before TearDown deletes it.
  EXPECT_EQ(sml[0].smb_psav, &tot_psm->sm_valMap);
  EXPECT_TRUE(sml[1].smb_idName == IDENT::FromText("LightMap"));
  EXPECT_EQ(sml[1].smb_psav, &tot_psm->sm_valTex);
  shaPopShaderModifiers();

  CTextureOvenShaderModifier *psmCopy = static_cast<CTextureOvenShaderModifier *>(tot_psm->Clone());
  EXPECT_EQ(psmCopy->sm_valTex.value.Get(), ptex.Get());
  EXPECT_TRUE(psmCopy->sm_valMap.value == IDENT::FromText("Lighting"));
  EXPECT_TRUE(psmCopy->sm_idDstMap == IDENT::FromText("LightMapUV"));
  EXPECT_TRUE(psmCopy->sm_idDstTex == IDENT::FromText("LightMap"));
  ASSERT_NE(psmCopy->sm_ptbBaker, nullptr);
  // The texture is shared between the copies but the baker is not. Each modifier deletes its own
  // baker, so a shared pointer would be freed twice, once with the copy here and once in TearDown.
  EXPECT_NE(psmCopy->sm_ptbBaker, tot_psm->sm_ptbBaker);
  EXPECT_EQ(static_cast<CTextureBakerSimpleColor *>(psmCopy->sm_ptbBaker)->tb_colColor, 0xFF336699u);
  memDeleteObject(psmCopy);
}

namespace {
// A world is current; the instance has a configuration, so that coverage
// is reported against its file.
class TextureBakerLightMapTest : public RendererWorldTest {
protected:
  CTextureBakerLightMap *lmt_ptb = nullptr;
  CModelInstance *lmt_pmi = nullptr;
  Ptr<CBaseTexture> lmt_ptex;
  std::vector<COLOR> lmt_acol;
  FLOAT lmt_fThreshold = 0.0f;

  void SetUp(void) override {
    RendererWorldTest::SetUp();
    // Saved because the threshold is global and changes in two ways: a test sets it, and Bake
    // itself writes back a limited value.
    lmt_fThreshold = bkr_fLowLightMapCoverageReportThreshold;
    lmt_ptb = new (mdGetType<CTextureBakerLightMap>()) CTextureBakerLightMap;
    lmt_pmi = mdlNewModelInstance();
    CModelConfiguration *pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
    // The box reaches from -1 to 1 on each axis. The light tests choose positions and reaches
    // against these bounds.
    pmc->mc_boxBoundingBox = {-1, -1, -1, 1, 1, 1};
    lmt_pmi->mi_pmcConfiguration = pmc;
    lmt_ptex = new (mdGetType<CBaseTexture>()) CBaseTexture;
  }
  void TearDown(void) override {
    mdlDeleteModelInstance(lmt_pmi);
    memDeleteObject(lmt_ptb);
    bkr_fLowLightMapCoverageReportThreshold = lmt_fThreshold;
    RendererWorldTest::TearDown();
  }

  CBakeTarget Target(INDEX w, INDEX h) {
    // Filled with a value that no test expects from a bake, so texels left untouched stand out.
    // The target points into this vector, so a later call of Target can invalidate an earlier
    // target.
    lmt_acol.assign(size_t(w) * size_t(h), 0x12345678);
    CBakeTarget bt;
    bt.bt_pixWidth = w;
    bt.bt_pixHeight = h;
    bt.bt_pcolTexels = lmt_acol.data();
    bt.bt_pmiInstance = lmt_pmi;
    bt.bt_ptexTexture = lmt_ptex.Get();
    bt.bt_idUVMap = IDENT::FromText("Lighting");
    return bt;
  }
};
}  // namespace

TEST_F(TextureBakerLightMapTest, LargeMapsBakeWithoutAntiAliasing) {
  struct Case {
    INDEX w, h;
    BOOL bAntiAliasedAfter;
  };
  const Case acases[] = {{2048, 1024, FALSE}, {1024, 1024, TRUE}, {16, 8, TRUE}};
  for (const Case &c : acases) {
    // Bake can switch this off on the baker itself and leave it off, so each case sets it again.
    lmt_ptb->tb_bAntiAliasing = TRUE;
    CBakeTarget bt = Target(c.w, c.h);
    lmt_ptb->Bake(bt);
    EXPECT_EQ(lmt_ptb->tb_bAntiAliasing, c.bAntiAliasedAfter) << c.w << " x " << c.h;
    // No light reaches the instance: every texel is the uncovered grey.
    EXPECT_EQ(lmt_acol[0], 0x7F7F7Fu);
    EXPECT_EQ(lmt_acol.back(), 0x7F7F7Fu);
    EXPECT_TRUE(lmt_ptex->HasFlag(TXF_LIGHTMAP));
  }
}

TEST_F(TextureBakerLightMapTest, ContrastAndCoverage) {
  struct Case {
    FLOAT fContrast;
    FLOAT fThreshold, fThresholdAfter;
    COLOR colExpected;
    size_t ctWarnings;
  };
  // The grey 0x7F is 127, and contrast scales its distance from 128: x 2 gives 126 (0x7E), x 10
  // gives 118 (0x76). Thresholds are limited to 0..1, so 1.5 becomes 1 and -1 becomes 0. Nothing
  // is lit, so the uncovered share is 1, and the warnings match a report when that share exceeds
  // the threshold: 1 > 0.2 and 1 > 0 warn, 1 > 1 does not.
  const Case acases[] = {
      {1.0f, 0.2f, 0.2f, 0x7F7F7F, 1},
      {2.0f, 1.0f, 1.0f, 0x7E7E7E, 0},    // (127 - 128) x 2 + 128
      {0.5f, 1.5f, 1.0f, 0x7F7F7F, 0},    // -0.5 rounds down to -1
      {10.0f, -1.0f, 0.0f, 0x767676, 1},  // (127 - 128) x 10 + 128
  };
  for (const Case &c : acases) {
    lmt_ptb->tb_fContrast = c.fContrast;
    bkr_fLowLightMapCoverageReportThreshold = c.fThreshold;
    CBakeTarget bt = Target(8, 8);
    // Made anew for each case, so that warnings from the case before are not counted again.
    CConsoleCapture cc;
    lmt_ptb->Bake(bt);
    EXPECT_EQ(lmt_acol[9], c.colExpected) << c.fContrast;
    EXPECT_EQ(bkr_fLowLightMapCoverageReportThreshold, c.fThresholdAfter);
    EXPECT_EQ(cc.Count(CMT_WARNING, "\"Lighting\" UV-map has too low lightmap texture coverage in model"), c.ctWarnings)
        << cc.Text();
  }
}

// Uses no fixture, so no world is current and the types have to be registered here. The target has
// texels but neither instance nor texture, and Bake must leave the sentinel colour in place.
TEST(TextureBakerLightMapWithoutWorld, BakesNothing) {
  RegisterRenderTestTypes();
  CTextureBakerLightMap *ptb = new (mdGetType<CTextureBakerLightMap>()) CTextureBakerLightMap;
  std::vector<COLOR> acol(16, 0x12345678);
  CBakeTarget bt;
  bt.bt_pixWidth = 4;
  bt.bt_pixHeight = 4;
  bt.bt_pcolTexels = acol.data();
  ptb->Bake(bt);
  EXPECT_EQ(acol[7], 0x12345678u);
  memDeleteObject(ptb);
}

namespace {
// A light that covers the first rows of every light map it bakes into and
// remembers the order it was asked in.
class CCoverageLight : public CTestBoxLight {
public:
  MD_DECLARE_TYPE()
  INDEX cl_ctRows = 0;
  COLOR cl_col = 0xFF102030;
  INDEX cl_pixSeenWidth = 0;
  BOOL BakeLightMap(CBakeTarget &bt, CTextureBakerLightMap &) override {
    BakeOrder().push_back(this);
    cl_pixSeenWidth = bt.bt_pixWidth;
    // Limited to the height of the map, so a light told to cover more rows than there are does not
    // write past the texels.
    const INDEX ctRows = std::min(cl_ctRows, bt.bt_pixHeight);
    // The product is formed in the wider type, so that rows times width cannot overflow INDEX on a
    // large map.
    for (SQUAD i = 0; i < SQUAD(ctRows) * bt.bt_pixWidth; i++) bt.bt_pcolTexels[i] = cl_col;
    return TRUE;
  }
  // One list for all lights, created on first use. It holds plain pointers that do not keep the
  // lights alive, which is why the fixture empties it before and after each test.
  static std::vector<CLightSource *> &BakeOrder(void) {
    static std::vector<CLightSource *> s_apls;
    return s_apls;
  }
};

class TextureBakerLightMapLightsTest : public TextureBakerLightMapTest {
protected:
  void SetUp(void) override {
    TextureBakerLightMapTest::SetUp();
    CCoverageLight::BakeOrder().clear();
  }
  void TearDown(void) override {
    CCoverageLight::BakeOrder().clear();
    TextureBakerLightMapTest::TearDown();
  }
  // Reach, darkness and placement are filled in before Initialize, so the light is complete when
  // it is initialized. It is then put on the list of made aspects, through which
  // LowCoverageIsReportedOnce also deletes it.
  CCoverageLight *NewCoverageLight(const QuatVect &qv, FLOAT fReach, INDEX ctRows, BOOL bDark = FALSE) {
    CCoverageLight *pls = new (mdGetType<CCoverageLight>()) CCoverageLight;
    pls->tbl_fReach = fReach;
    pls->cl_ctRows = ctRows;
    pls->ls_bDarkLight = bDark;
    pls->as_qvRelPlacement = qv;
    pls->Initialize();
    rwt_apasMade.push_back(pls);
    return pls;
  }
};
}  // namespace

// clang-format off
MD_DECLARATIONS(RendererCoreTest) {
  MD_CLASS(CCoverageLight, CTestBoxLight, 1)
  MD_END_CLASS()
}  // clang-format on

TEST_F(TextureBakerLightMapLightsTest, LightsThatReachTheInstanceBakeDarkOnesLast) {
  // Made first but expected last, so baking in the order of creation would fail.
  CCoverageLight *plsDark = NewCoverageLight(At(0, 0, 0), 1.0f, 0, TRUE);
  CCoverageLight *plsNear = NewCoverageLight(At(0, 0.5f, 0), 1.0f, 0);
  // The ranges share only the plane x = 1, so touching counts as reaching.
  CCoverageLight *plsTouching = NewCoverageLight(At(2, 0, 0), 1.0f, 0);  // [1, 3] meets [-1, 1]
  NewCoverageLight(At(2.6f, 0, 0), 0.5f, 0);                             // [2.1, 3.1] does not
  CBakeTarget bt = Target(8, 8);
  lmt_ptb->Bake(bt);
  const std::vector<CLightSource *> &apls = CCoverageLight::BakeOrder();
  ASSERT_EQ(apls.size(), 3u);
  EXPECT_EQ(apls[2], plsDark);
  // Either order is accepted for the two ordinary lights; only the dark one has a fixed place.
  EXPECT_TRUE((apls[0] == plsNear && apls[1] == plsTouching) || (apls[0] == plsTouching && apls[1] == plsNear));
}

TEST_F(TextureBakerLightMapLightsTest, LowCoverageIsReportedOnce) {
  struct Case {
    INDEX ctRows;  // of 64
    size_t ctWarnings;
  };
  const Case acases[] = {{45, 1}, {64, 0}};  // 70 % and all of the texels
  for (const Case &c : acases) {
    CCoverageLight::BakeOrder().clear();
    // The light of the previous case would bake into this map too, so it is deleted. The list is
    // cleared with it, or its pointers would dangle.
    for (CAspect *pas : rwt_apasMade) memDeleteObject(pas);
    rwt_apasMade.clear();
    NewCoverageLight(At(0, 0, 0), 1.0f, c.ctRows);
    // Keeps the light's rows equal to the rows of the map: 45 x 64 = 2880 of 4096 texels, 70 %.
    // With anti-aliasing the map would be 128 high and 45 rows only 35 %. Without blur, no colour
    // spreads over the edge.
    lmt_ptb->tb_bAntiAliasing = FALSE;
    lmt_ptb->tb_fBlurStrength = 0.0f;
    CBakeTarget bt = Target(64, 64);
    CConsoleCapture cc;
    lmt_ptb->Bake(bt);
    EXPECT_EQ(cc.Count(CMT_WARNING, "lightmap texture coverage"), c.ctWarnings) << c.ctRows;
    EXPECT_EQ(lmt_acol[0], 0xFF102030u) << "covered texels keep what the lights gave them";
    if (c.ctRows < 64) {
      EXPECT_EQ(lmt_acol.back(), 0x7F7F7Fu);
    }
  }
}

TEST_F(TextureBakerLightMapLightsTest, AntiAliasingBakesAtTwiceTheSize) {
  // The light covers the top half of the large map: after the 2 x 2 average
  // the top rows have its colour and the bottom ones the uncovered grey.
  CCoverageLight *pls = NewCoverageLight(At(0, 0, 0), 1.0f, 16);
  pls->cl_col = 0xFF4080C0;
  lmt_ptb->tb_fBlurStrength = 0.0f;
  CBakeTarget bt = Target(16, 16);
  lmt_ptb->Bake(bt);
  EXPECT_EQ(pls->cl_pixSeenWidth, 32);
  EXPECT_TRUE(lmt_ptb->tb_bAntiAliasing);
  EXPECT_EQ(lmt_acol[0], 0xFF4080C0u);
  EXPECT_EQ(lmt_acol[4 * 16 + 7], 0xFF4080C0u);
  EXPECT_EQ(lmt_acol[15 * 16 + 15], 0x7F7F7Fu);
}

namespace {
using TextureBakerHeightMapTest = RendererWorldTest;
}  // namespace

TEST_F(TextureBakerHeightMapTest, TheWorldSeenFromAboveTheBox) {
  // A horizontal square half-way up a 2 m box, over the middle of it.
  const FLOAT s = std::sqrt(0.5f);
  NewCaster({{s, 0.0f, 0.0f, s}, {0.0f, 0.5f, 0.0f}}, 0.5f);
  // Starts at -1, which is neither of the expected results, so a value that was never written
  // cannot pass.
  std::vector<FLOAT> af(64, -1.0f);
  // Heights count down from the top of the box as a share of its size: (1 - 0.5) / 2 = 0.25, and 1
  // where nothing is hit. Each of the 8 cells is 2 / 8 = 0.25 m wide, so cell 4 spans 0 to 0.25
  // and lies over the square, while cell 0 starts at -1, outside it.
  terBakeHeightMap(MTH_IDENTITY34, 8, 8, {-1, -1, -1, 1, 1, 1}, af.data());
  EXPECT_NEAR(af[4 * 8 + 4], 0.25f, 0.01f) << "a quarter of the way down";
  EXPECT_NEAR(af[3 * 8 + 3], 0.25f, 0.01f);
  EXPECT_EQ(af[0], 1.0f) << "nothing under the corner";
  EXPECT_EQ(af[7 * 8 + 7], 1.0f);
  // Shifted by the placement, the square lies under another part of the map.
  Matrix34f mShifted = MTH_IDENTITY34;
  // The box moves by 1 m in x and z while the square stays. Cell 1 now spans 0.25 to 0.5 in the
  // world, still over the square, and cell 4 spans 1 to 1.25, past its edge.
  mShifted.SetColumn(3, {1.0f, 0.0f, 1.0f});
  terBakeHeightMap(mShifted, 8, 8, {-1, -1, -1, 1, 1, 1}, af.data());
  EXPECT_NEAR(af[1 * 8 + 1], 0.25f, 0.01f);
  EXPECT_EQ(af[4 * 8 + 4], 1.0f);
  EXPECT_EQ(swr_dbDepthBuffer.db_pfValues, nullptr) << "the depth buffer is freed";
}
