/*
 * Tests view commands on two back ends. With a recording table they check the query key, the
 * parent link, the fog and the projection that Apply sends; with the software renderer they draw
 * into a small window and read its pixels. Views live in the render pools: they are built in
 * place, set up, activated if others are to nest in them, and destroyed by hand before the pools
 * are rewound. Occlusion tests and lens flares are checked on the software side, where queries are
 * not available.
 */
#include "engine/render/render_commands.h"

#include <new>

#include "core/math/projection.h"
#include "engine/render/lens_flares.h"
#include "engine/render/view_settings.h"
#include "platform/textures/static_texture.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/occlusion_queries.h"
#include "platform/gfx/shader_streams.h"
#include "platform/window/window.h"
#include "tests/engine/render/recording_gfx_table.h"
#include "tests/engine/render/renderer_core_support.h"

namespace {
class ViewRenCmdTest : public RendererWorldTest {
protected:
  CViewRenCmd *NewView(ULONG ulSeed, const Matrix44f &mProjection = TestProjection()) {
    // Built in place in pool memory, so it must never be passed to delete; Destroy is its
    // counterpart. Setup links the view to the one that is current at that moment, so a parent has
    // to be activated before this is called for its child.
    CViewRenCmd *pvrc = new (renAllocateRenCmd(sizeof(CViewRenCmd))) CViewRenCmd;
    pvrc->Setup(MTH_IDENTITY34, mProjection, 0.0f, 1.0f, ulSeed);
    return pvrc;
  }
  void Destroy(CViewRenCmd *pvrc) {
    pvrc->~CViewRenCmd();
    // Gives back the pool memory as a whole, so no other command taken from the pools may be used
    // after this.
    renRewindRenderPools();
  }
};

// The same on the software back end, drawing into a 64 x 64 window canvas.
class SoftwareViewTest : public RendererWorldTest {
protected:
  COSWindow *svt_pwnd = nullptr;
  CCanvas *svt_pcv = nullptr;
  void SetUp(void) override {
    RendererWorldTest::SetUp();
    wndInitialize();
    svt_pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 64, 64}, WCF_APPWINDOW, WRM_CLIENT);
    wndSetMainWindow(svt_pwnd);
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    svt_pcv = gfxCreateCanvas(svt_pwnd, GFX_DMAIN);
    ASSERT_NE(svt_pcv, nullptr);
    gfxBeginDrawPort(svt_pcv->cv_pdpDrawPort, FALSE);
  }
  void TearDown(void) override {
    // The world goes first, while window, canvas and back end still exist. The draw port is then
    // let go before its canvas is destroyed, and the window goes last.
    RendererWorldTest::TearDown();
    gfxEmptyDrawPortStack();
    gfxSetDrawPort(nullptr);
    gfxDestroyCanvas(svt_pcv);
    gfxShutdown();
    wndDestroyWindow(svt_pwnd);
  }
  // Rows follow each other without a gap, 64 pixels each, so x and y must both lie in 0..63.
  ULONG PixelAt(PIX x, PIX y) const { return svt_pcv->cv_pcbBuffer->cb_pulPixels[y * 64 + x]; }
};
class OcclusionCullingSoftwareTest : public SoftwareViewTest {};
class ViewRenCmdSoftwareTest : public SoftwareViewTest {};
class LensFlareSoftwareTest : public SoftwareViewTest {};
}  // namespace

TEST_F(ViewRenCmdTest, SetupNamesTheViewAndMeasuresItsField) {
  CViewRenCmd *pvrc = NewView(1);
  EXPECT_EQ(pvrc->vrc_ulQueryKey, 0x5643EF8Au);  // the CRC-32 of 00 00 00 01
  // A half angle of 45 degrees has tangent and cotangent 1, so the test projection has a field of
  // 90 degrees.
  EXPECT_NEAR(pvrc->vrc_fTanHalfFOV, 1.0f, 1e-5f);
  EXPECT_NEAR(pvrc->vrc_fCotHalfFOV, 1.0f, 1e-5f);
  EXPECT_EQ(pvrc->vrc_ulClearFlags, 7u);
  pvrc->Activate();
  // A nested view's key goes on with its parent's, most significant first.
  CViewRenCmd *pvrcInner = NewView(0x12345678);
  EXPECT_EQ(pvrcInner->rc_pvrcParent, pvrc);
  // The key now covers eight bytes, 00 00 00 01 12 34 56 78, so the same seed under another parent
  // gives another key.
  EXPECT_EQ(pvrcInner->vrc_ulQueryKey, 0x5CD4CE60u);
  ASSERT_EQ(pvrc->vrc_pacCommands->Count(), 1);
  EXPECT_EQ((*pvrc->vrc_pacCommands)[0], pvrcInner);
  EXPECT_NE(pvrcInner->vrc_pacCommands, pvrc->vrc_pacCommands);
  Destroy(pvrc);
  EXPECT_EQ(renGetCurrentViewCommand(), nullptr);
}

TEST_F(ViewRenCmdTest, FogOfOneContributionAndTheShortenedFarPlane) {
  ScopedRecordingGfxTable srgt;
  const struct {
    const char *strName;
    FLOAT fProjectionFar;
    BOOL bCut;
  } aCases[] = {{"far plane beyond 400: cut", 1000.0f, TRUE}, {"far plane within 400: kept", 300.0f, FALSE}};
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    // Emptied for each case, so that exactly one projection has to come from this Apply.
    Recorded().rgt_aProjections.clear();
    CViewRenCmd *pvrc = NewView(1, mthFrustumProjection(-1, 1, 1, -1, 1, c.fProjectionFar));
    CFogContribution &fc = pvrc->vrc_afcFog.Push();
    fc = {255, 0, 0, 128, 10.0f, 100.0f, 200.0f, 0.5f, 3.0f};
    pvrc->Apply();
    EXPECT_FLOAT_EQ(shaGetFogStart(), 5.0f);
    EXPECT_FLOAT_EQ(shaGetFogEnd(), 200.0f);
    // Each step of a channel's sum is truncated: 0.5 x 255 counts 127.
    EXPECT_EQ(pvrc->vrc_colFog, 0x80FE0000u);
    EXPECT_EQ(shaGetFogColor(), 0x80FE0000u);
    ASSERT_EQ(Recorded().rgt_aProjections.size(), 1u);
    EXPECT_NEAR(mthGetFarDistance(Recorded().rgt_aProjections[0]), c.bCut ? 400.0f : c.fProjectionFar, 0.5f);
    EXPECT_NEAR(mthGetNearDistance(Recorded().rgt_aProjections[0]), 1.0f, 1e-4f);
    // The fog settings are shared state that outlives the view, so they are reset before the next
    // case.
    renResetViewState();
    Destroy(pvrc);
  }
}

TEST_F(ViewRenCmdTest, ContributionsOfNoStrengthMakeNoFog) {
  ScopedRecordingGfxTable srgt;
  renResetViewState();
  CViewRenCmd *pvrc = NewView(1);
  // The strengths add up to 0, so there is nothing to average over. The colour has to come out as
  // 0, and the far plane stays at the projection's own 1000 instead of being shortened.
  pvrc->vrc_afcFog.Push() = {255, 255, 255, 255, 10.0f, 100.0f, 200.0f, 0.0f, 3.0f};
  pvrc->vrc_afcFog.Push() = {255, 255, 255, 255, 10.0f, 100.0f, 200.0f, 0.0f, 0.0f};
  pvrc->Apply();
  EXPECT_EQ(pvrc->vrc_colFog, 0u);
  EXPECT_FALSE(shaIsFogEnabled());
  ASSERT_EQ(Recorded().rgt_aProjections.size(), 1u);
  EXPECT_NEAR(mthGetFarDistance(Recorded().rgt_aProjections[0]), 1000.0f, 0.5f);
  Destroy(pvrc);
}

TEST_F(ViewRenCmdSoftwareTest, ANestedViewIsTintedByTheFogAroundIt) {
  CViewRenCmd *pvrcOuter = new (renAllocateRenCmd(sizeof(CViewRenCmd))) CViewRenCmd;
  pvrcOuter->Setup(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 1);
  pvrcOuter->vrc_afcFog.Push() = {255, 0, 0, 128, 10.0f, 100.0f, 200.0f, 1.0f, 1.0f};
  pvrcOuter->Activate();
  CViewRenCmd *pvrcInner = new (renAllocateRenCmd(sizeof(CViewRenCmd))) CViewRenCmd;
  pvrcInner->Setup(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 2);
  pvrcInner->vrc_ulClearFlags = 0;  // draws over the parent's picture
  pvrcInner->rc_ulKey = 0x60000;
  // Running the outer view also runs the inner one, which is on its command list.
  pvrcOuter->Execute();
  EXPECT_EQ(pvrcOuter->vrc_colFog, 0x80FF0000u);
  // Black, then red at half opacity over it.
  const ULONG ulPixel = PixelAt(32, 32);
  // 255 x 128 / 255 = 128 over black, with a tolerance of 2 for rounding. The corner pixel below
  // must match exactly, as the tint covers the canvas evenly.
  EXPECT_NEAR(INDEX(ulPixel >> 16 & 0xFF), 128, 2);
  EXPECT_EQ(ulPixel & 0xFFFF, 0u);
  EXPECT_EQ(PixelAt(0, 63), ulPixel);
  pvrcOuter->~CViewRenCmd();
  renRewindRenderPools();
  EXPECT_FALSE(shaIsFogEnabled());
}

TEST_F(OcclusionCullingSoftwareTest, WithoutQueriesEveryObjectIsDrawnUnqueried) {
  EXPECT_EQ(gfx_ulCapabilities & GFX_CAP_OCCLUSIONQUERIES, 0u);
  CTestBoxRenderable *preA = NewBox(At(-5, 0, -50));
  CTestBoxRenderable *preB = NewBox(At(5, 0, -50));
  preA->tbr_bOcclusionTest = preB->tbr_bOcclusionTest = TRUE;
  // Two frames, so that a visibility result carried over from the first would show in the second.
  // Both boxes have to be drawn in each, which makes two.
  for (INDEX i = 0; i < 2; i++) renRenderView(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 1);
  EXPECT_EQ(preA->tbr_ctRendered, 2);
  EXPECT_EQ(preB->tbr_ctRendered, 2);
  EXPECT_EQ(gfxCountOcclusionQueries(), 0);
}

TEST_F(LensFlareSoftwareTest, WithoutQueriesFlaresDrawNothing) {
  Ptr<CFlareConfiguration> pfc = new (mdGetType<CFlareConfiguration>()) CFlareConfiguration;
  // The part has a texture and half the screen's size, so an empty picture cannot be put down to
  // an empty configuration.
  pfc->fc_afpParts.New(1);
  pfc->fc_afpParts[0].fp_ptxTexture = texCreateDefaultTexture();
  pfc->fc_afpParts[0].fp_fSizeOverScreen = 0.5f;
  CFlareRenderable *pfr = new (mdGetType<CFlareRenderable>()) CFlareRenderable;
  pfr->re_pfcConfig = pfc;
  pfr->as_qvRelPlacement = At(0, 0, -50);
  pfr->Initialize();
  rwt_apasMade.push_back(pfr);
  for (INDEX i = 0; i < 2; i++) renRenderView(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 1);
  // Samples every eighth pixel. A flare of half the screen, 32 pixels, could not fall between
  // them. The mask leaves out alpha, so only the colour has to be black.
  for (PIX y = 0; y < 64; y += 8) {
    for (PIX x = 0; x < 64; x += 8) EXPECT_EQ(PixelAt(x, y) & 0xFFFFFF, 0u) << x << "," << y;
  }
  Delete(pfr);
  pfc.Reset();
}
