/*
 * Renders lens flares through a recording graphics table and checks which parts get drawn and in
 * what colour. A flare first draws a test square with colour writes off. The count of its visible
 * pixels is available one frame later, so the tests render twice and judge the second frame.
 * Distance, quality level, part offset and size on screen then decide about the parts. Further
 * tests cover the visibility formula, the value ranges of edited parts, and the view command that
 * receives a flare found in a nested view.
 */
#include "engine/render/lens_flares.h"

#include <new>

#include "engine/render/render_commands.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_state.h"
#include "platform/textures/static_texture.h"
#include "tests/engine/render/recording_gfx_table.h"
#include "tests/engine/render/renderer_core_support.h"

namespace {
// Flares drawn through a recording table with occlusion queries, into a
// draw port 100 pixels high that the table pretends is current.
class LensFlareTest : public RendererWorldTest {
protected:
  CDrawPort lft_dp;
  CDrawPort *lft_pdpSaved = nullptr;
  Ptr<CFlareConfiguration> lft_pfc;
  Ptr<CTexture> lft_ptx;

  void SetUp(void) override {
    RendererWorldTest::SetUp();
    lft_dp.dp_pixRight = lft_dp.dp_pixScissorRight = 100;
    lft_dp.dp_pixBottom = lft_dp.dp_pixScissorBottom = 100;
    lft_pdpSaved = gfx_pdpCurrent;
    // The current draw port is global, so the old one is remembered above and put back in
    // TearDown.
    gfx_pdpCurrent = &lft_dp;
    lft_pfc = new (mdGetType<CFlareConfiguration>()) CFlareConfiguration;
    lft_ptx = texCreateDefaultTexture();
  }
  void TearDown(void) override {
    // The world goes first, while the configuration and texture that its flares use are still held
    // here. The quality is a global that some tests change, so it is set back as well.
    RendererWorldTest::TearDown();
    gfx_pdpCurrent = lft_pdpSaved;
    lft_pfc.Reset();
    lft_ptx.Reset();
    efx_iLensFlareQuality = 3;
  }
  // Appends a part that uses the shared texture. Use the returned reference before the next call,
  // since resizing the array may move the parts.
  CFlarePart &AddPart(FLOAT fOffset, ULONG ulFlags, FLOAT fSize = 0.1f) {
    const INDEX ct = lft_pfc->fc_afpParts.Count();
    lft_pfc->fc_afpParts.Resize(ct + 1);
    CFlarePart &fp = lft_pfc->fc_afpParts[ct];
    fp.fp_ptxTexture = lft_ptx;
    fp.fp_fOffset = fOffset;
    fp.fp_ulFlags = FlareFlags(ulFlags);
    fp.fp_fSizeOverScreen = fSize;
    fp.fp_fLightDesaturation = 0.0f;
    return fp;
  }
  CFlareRenderable *NewFlare(const Vector3f &v) {
    CFlareRenderable *pfr = new (mdGetType<CFlareRenderable>()) CFlareRenderable;
    pfr->re_pfcConfig = lft_pfc;
    pfr->as_qvRelPlacement = {{0, 0, 0, 1}, v};
    // Initialize comes after the configuration and placement have been set. The list entry below
    // lets tests reach the flare again to delete it.
    pfr->Initialize();
    rwt_apasMade.push_back(pfr);
    return pfr;
  }
  static void Frame(void) { renRenderView(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 3); }
  // The colours of the parts drawn (textured quads with colour writes on).
  static std::vector<COLOR> PartColors(void) {
    std::vector<COLOR> acol;
    // The test squares are drawn with a colour mask of 0 and drop out here, which leaves only the
    // visible parts.
    for (const RecordedDraw &rd : Recorded().rgt_aDraws) {
      if (rd.rd_ePrimitive == GFX_QUADS && rd.rd_ulColorMask != 0) acol.push_back(rd.rd_colCurrent);
    }
    return acol;
  }
};
}  // namespace

TEST(LensFlare, VisibilityOfTheTestedSquare) {
  // d = sqrt(33): m = 1 - 1.1 x 6 / 33 = 0.8.
  const FLOAT d = std::sqrt(33.0f);
  EXPECT_NEAR(renFlareVisibility(33.0f, d), 1.0f, 1e-5f);
  // Half the pixels of the square over the threshold: 0.5 / 0.8 = 0.625. From 0.8 of the pixels
  // upwards the result stays at 1.
  EXPECT_NEAR(renFlareVisibility(16.5f, d), 0.625f, 1e-5f);
  EXPECT_NEAR(renFlareVisibility(33.0f * 0.8f, d), 1.0f, 1e-5f);
  // A large square needs all of it: m = 1 is never reached below 0.5.
  EXPECT_NEAR(renFlareVisibility(0.0f, 4.0f), 0.0f, 1e-6f);
  // NaN must become a defined byte, and infinity must saturate instead of overflowing the
  // conversion.
  EXPECT_EQ(renRoundToByte(NAN), 0);
  EXPECT_EQ(renRoundToByte(INFINITY), 255);
  EXPECT_EQ(renRoundToByte(127.5f), 128);
}

TEST_F(LensFlareTest, PartsByVisibilityDistanceQualityAndSizeAsATable) {
  const struct {
    const char *strName;
    Vector3f vPos;
    // Full brightness up to the hot spot, nothing from the fall-off on, linear in between. The 40
    // to 59 case comes out at half: 0.5 x 255 = 127.5, rounded to 128 or 0x80.
    FLOAT fHotSpot, fFallOff;
    // At quality 1 the offset must lie very close to 1: 1.0005 passes, while 1.002 and 0.5 do not.
    INDEX iQuality;
    std::vector<std::pair<FLOAT, ULONG>> aParts;  // offset, flags
    // A fraction of the 100-pixel draw port: 0.019 is 1.9 pixels, under the limit of 2. With
    // fading by size, 0.03 is 3 pixels times half the intensity, or 1.5, and is dropped too.
    FLOAT fSize;
    // Off for the light at x = 100, which lies outside the view and would otherwise be culled
    // before its parts are considered.
    BOOL bFrustumCulling;
    std::vector<COLOR> acolExpected;
  } aCases[] = {
      {"at the centre, fully visible",
       {0, 0, -50},
       100,
       160,
       3,
       {{1.0f, FLF_FADEOFFCENTER | FLF_FADEBYINTENSITY}},
       0.1f,
       TRUE,
       {0xFFFFFFFF}},
      {"normalised distance 2 hides off-centre parts",
       {100, 0, -50},
       200,
       300,
       3,
       {{1.0f, FLF_FADEOFFCENTER | FLF_FADEBYINTENSITY}, {0.5f, FLF_FADEBYINTENSITY}},
       0.1f,
       FALSE,
       {0xFFFFFFFF}},
      {"quality 1: only parts at the light",
       {0, 0, -50},
       100,
       160,
       1,
       {{1.0005f, FLF_FADEBYINTENSITY}, {1.002f, FLF_FADEBYINTENSITY}, {0.5f, FLF_FADEBYINTENSITY}},
       0.1f,
       TRUE,
       {0xFFFFFFFF}},
      {"1.9 pixels are skipped, 2 are drawn",
       {0, 0, -50},
       100,
       160,
       3,
       {{1.0f, FLF_FADEBYINTENSITY}},
       0.019f,
       TRUE,
       {}},
      {"linear fade between hot spot and fall-off",
       {0, 0, -50},
       40,
       59,
       3,
       {{1.0f, FLF_FADEBYINTENSITY}},
       0.1f,
       TRUE,
       {0xFF808080}},
      {"fade by size shrinks the part with the intensity",
       {0, 0, -50},
       40,
       59,
       3,
       {{1.0f, FLF_FADEBYSIZE}},
       0.03f,
       TRUE,
       {}},
      {"hot spot equal to fall-off: a hard cut", {0, 0, -50}, 49, 49, 3, {{1.0f, FLF_FADEBYINTENSITY}}, 0.1f, TRUE, {}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    ScopedRecordingGfxTable srgt;
    ScopedOcclusionQueries soq;
    // More pixels than the test square has, so visibility is full and the colours depend on the
    // case's own values alone.
    Recorded().rgt_pfPixels = [](const RecordedDraw &) { return 100000; };
    lft_pfc->fc_afpParts.Clear();
    for (const auto &part : c.aParts) AddPart(part.first, part.second, c.fSize);
    CFlareRenderable *pfr = NewFlare(c.vPos);
    pfr->re_fHotSpot = c.fHotSpot;
    pfr->re_fFallOff = c.fFallOff;
    efx_iLensFlareQuality = c.iQuality;
    ren_bFrustumCulling = c.bFrustumCulling;
    Frame();
    EXPECT_TRUE(PartColors().empty()) << "the first frame has no answer yet";
    // Forgets the draws of the first frame, so that only the one with a query answer is judged.
    Recorded().rgt_aDraws.clear();
    Frame();
    EXPECT_EQ(PartColors(), c.acolExpected);
    Delete(pfr);
    // Nothing in TearDown restores this global, so it is done here for the next case and the next
    // test.
    ren_bFrustumCulling = TRUE;
  }
}

TEST_F(LensFlareTest, TwoPixelPartsAreDrawn) {
  ScopedRecordingGfxTable srgt;
  ScopedOcclusionQueries soq;
  Recorded().rgt_pfPixels = [](const RecordedDraw &) { return 100000; };
  // 0.02 of 100 pixels is exactly the limit of 2, which still counts as large enough.
  AddPart(1.0f, FLF_FADEBYINTENSITY, 0.02f);
  NewFlare({0, 0, -50});
  Frame();
  Frame();
  EXPECT_EQ(PartColors().size(), 1u);
}

TEST_F(LensFlareTest, AHiddenFlareDrawsNoPartInTheNextFrame) {
  ScopedRecordingGfxTable srgt;
  ScopedOcclusionQueries soq;
  // An occluding box stands in front of everything left of x = 0.
  Recorded().rgt_pfPixels = [](const RecordedDraw &rd) {
    // Judges a draw by its first corner: left of zero no pixel passes. Draws without recorded
    // positions count as visible.
    return !rd.rd_avPositions.empty() && rd.rd_avPositions[0].x < 0.0f ? 0 : 100000;
  };
  AddPart(1.0f, FLF_FADEBYINTENSITY);
  NewFlare({-5, 0, -50});
  Frame();
  Frame();
  EXPECT_TRUE(PartColors().empty());
  Delete(rwt_apasMade.back());
  // The mirrored position is the counter-check: the same part does appear once its square is not
  // hidden.
  NewFlare({5, 0, -50});
  Frame();
  Recorded().rgt_aDraws.clear();
  Frame();
  EXPECT_EQ(PartColors().size(), 1u);
}

TEST_F(LensFlareTest, QualityIsClampedAndZeroCollectsNothing) {
  ScopedRecordingGfxTable srgt;
  AddPart(1.0f, FLF_FADEBYINTENSITY);
  NewFlare({0, 0, -50});
  efx_iLensFlareQuality = 7;
  Frame();
  // The render call writes the clamped value back to the global: 7 becomes 3, and -1 becomes 0
  // further down.
  EXPECT_EQ(efx_iLensFlareQuality, 3);
  efx_iLensFlareQuality = -1;
  Recorded().rgt_aDraws.clear();
  Frame();
  EXPECT_EQ(efx_iLensFlareQuality, 0);
  EXPECT_TRUE(Recorded().rgt_aDraws.empty()) << "not even the test square";
}

TEST_F(LensFlareTest, AFlareFoundInANestedViewGoesToTheOutermostView) {
  ScopedRecordingGfxTable srgt;
  AddPart(1.0f, FLF_FADEBYINTENSITY);
  CFlareRenderable *pfr = NewFlare({0, 0, -50});
  CViewRenCmd *pvrcOuter = new (renAllocateRenCmd(sizeof(CViewRenCmd))) CViewRenCmd;
  pvrcOuter->Setup(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 1);
  // Activating the outer and middle views before the inner one collects makes them its enclosing
  // views.
  pvrcOuter->Activate();
  CViewRenCmd *pvrcMiddle = new (renAllocateRenCmd(sizeof(CViewRenCmd))) CViewRenCmd;
  pvrcMiddle->Setup(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 2);
  pvrcMiddle->Activate();
  CViewRenCmd *pvrcInner = new (renAllocateRenCmd(sizeof(CViewRenCmd))) CViewRenCmd;
  pvrcInner->Setup(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 3);
  pvrcInner->Collect();
  // The inner view keeps nothing. The flare becomes the second command of the outermost view,
  // which is its parent, while the command still records the view that found it.
  EXPECT_EQ(pvrcInner->vrc_pacCommands->Count(), 0);
  ASSERT_EQ(pvrcOuter->vrc_pacCommands->Count(), 2);
  CFlareRenCmd *pfc = static_cast<CFlareRenCmd *>((*pvrcOuter->vrc_pacCommands)[1]);
  EXPECT_EQ(pfc->rrc_preRenderable, pfr);
  EXPECT_EQ(pfc->rc_pvrcParent, pvrcOuter);
  EXPECT_EQ(pfc->frc_pvrcCollecting, pvrcInner);
  EXPECT_EQ(pfc->GetSortKey(), 0x90000u);
  // The commands were built with placement new in pool memory, so the destructor is called by hand
  // and the memory comes back by rewinding the pools.
  pvrcOuter->~CViewRenCmd();
  renRewindRenderPools();
}

TEST(LensFlare, EditedPartsKeepTheirValuesInRange) {
  CFlarePart fp;
  fp.fp_fRotationFactor = 1000.0f;
  fp.fp_fOffset = -3.0f;
  fp.fp_fSizeOverScreen = NAN;
  fp.fp_fLightDesaturation = 2.0f;
  fp.fp_ulFlags = FLF_FADEOFFCENTER;
  // Brings edited values back into range: 1000 to 720, -3 to -2, 2 to 1, and a size that is not a
  // number to 0.01. A part that fades neither by intensity nor by size gets fading by intensity
  // added.
  fp.mdPostChange();
  EXPECT_EQ(fp.fp_fRotationFactor, 720.0f);
  EXPECT_EQ(fp.fp_fOffset, -2.0f);
  EXPECT_EQ(fp.fp_fSizeOverScreen, 0.01f);
  EXPECT_EQ(fp.fp_fLightDesaturation, 1.0f);
  EXPECT_EQ(ULONG(fp.fp_ulFlags), ULONG(FLF_FADEOFFCENTER | FLF_FADEBYINTENSITY));
}
