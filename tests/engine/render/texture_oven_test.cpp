#include "engine/render/texture_oven.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/render/modifier_stack.h"
#include "engine/render/texture_baker_light_map.h"
#include "platform/textures/base_texture.h"
#include "platform/textures/static_texture.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/engine/render/renderer_core_support.h"
#include "tests/support/console_capture.h"

namespace {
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
    bkrDeleteBaker(tot_psm->sm_ptbBaker);
    tot_psm->sm_ptbBaker = ptb;
  }
};
}  // namespace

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
  ULONG *pulHeld = ptex->GetPixels(FALSE);
  ASSERT_TRUE(ptex->HasFlag(TXF_MODIFIED));
  tot_psm->sm_valTex.value = ptex.Get();
  SetBaker(0xFF0000FF);
  tot_psm->UpdateInstance(nullptr, MTH_IDENTITY34);
  EXPECT_EQ(ptex->tx_pulPixels, pulHeld);
  EXPECT_EQ(pulHeld[15], 0xFF0000FFu);
  EXPECT_TRUE(ptex->HasFlag(TXF_MODIFIED));
}

TEST_F(TextureOvenTest, NothingToBakeLeavesTheTexture) {
  // No baker; then a texture of a derived class.
  Ptr<CBaseTexture> ptex = new (mdGetType<CBaseTexture>()) CBaseTexture;
  tot_psm->sm_valTex.value = ptex.Get();
  tot_psm->UpdateInstance(nullptr, MTH_IDENTITY34);
  EXPECT_EQ(ptex->GetWidth(), 0);
  Ptr<CStaticTexture> ptexStatic = new (mdGetType<CStaticTexture>()) CStaticTexture;
  tot_psm->sm_valTex.value = ptexStatic.Get();
  SetBaker(0xFF336699);
  tot_psm->UpdateInstance(nullptr, MTH_IDENTITY34);
  EXPECT_EQ(ptexStatic->GetWidth(), 0);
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

  shaPushShaderModifiers(nullptr);
  tot_psm->Apply();
  const ShaderModifierLevel &sml = shaGetModifierStack()[shaGetModifierStack().Count() - 1];
  ASSERT_EQ(sml.Count(), 2);
  EXPECT_TRUE(sml[0].smb_idName == IDENT::FromText("LightMapUV"));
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
    lmt_fThreshold = bkr_fLowLightMapCoverageReportThreshold;
    lmt_ptb = new (mdGetType<CTextureBakerLightMap>()) CTextureBakerLightMap;
    lmt_pmi = mdlNewModelInstance();
    CModelConfiguration *pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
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
    CConsoleCapture cc;
    lmt_ptb->Bake(bt);
    EXPECT_EQ(lmt_acol[9], c.colExpected) << c.fContrast;
    EXPECT_EQ(bkr_fLowLightMapCoverageReportThreshold, c.fThresholdAfter);
    EXPECT_EQ(cc.Count(CMT_WARNING, "\"Lighting\" UV-map has too low lightmap texture coverage in model"), c.ctWarnings)
        << cc.Text();
  }
}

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
