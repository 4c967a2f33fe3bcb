/*
 * Places simple renderables in a small test world and follows them through collecting, drawing and
 * ray testing. A renderable is created at a placement, asked to collect itself into a scoped view,
 * and the resulting command is checked for its sort key before being rendered into the recording
 * table. Ray tests go through the global ray query, which keeps its last hit until it is reset.
 * Visibility also depends on the global rendering settings, so tests switch the needed flags on
 * before they collect.
 */
#include "engine/render/simple_renderables.h"

#include "core/math/projection.h"
#include "engine/physics/ray_query.h"
#include "engine/render/background_viewer.h"
#include "engine/physics/ball_joint.h"
#include "engine/render/haze.h"
#include "engine/render/joint_renderable.h"
#include "engine/render/object_culling.h"
#include "engine/render/shader.h"
#include "engine/render/sky_cube.h"
#include "engine/render/view_settings.h"
#include "platform/textures/static_texture.h"
#include "tests/engine/render/recording_gfx_table.h"
#include "tests/engine/render/renderer_core_support.h"

namespace {
// These fixtures add nothing to RendererWorldTest; they only give each group of tests its own
// suite name.
class PrimitiveRenderableTest : public RendererWorldTest {};
class BillboardTest : public RendererWorldTest {};
class SkyCubeTest : public RendererWorldTest {};
class HazeTest : public RendererWorldTest {};
class BackgroundViewerTest : public RendererWorldTest {};

// Creates an object through its registered type and sets its placement before Initialize, so
// initialisation already finds it in position. The pointer is also entered in the given list, for
// which the tests pass the fixture's rwt_apasMade.
template <class T> T *Placed(std::vector<CAspect *> &apas, const QuatVect &qv) {
  T *pre = new (mdGetType<T>()) T;
  pre->as_qvRelPlacement = qv;
  pre->Initialize();
  apas.push_back(pre);
  return pre;
}

// Finds the new command by comparing the count before and after, and returns null when the
// renderable added none. The cast is unchecked, so use this only for renderables that emit a
// CRenderableRenCmd; haze and background viewer tests call Collect themselves.
CRenderableRenCmd *Collected(ScopedView &sv, CRenderable *pre) {
  const INDEX ct = sv.Count();
  pre->Collect();
  return sv.Count() > ct ? static_cast<CRenderableRenCmd *>(sv.At(sv.Count() - 1)) : nullptr;
}

// Sets or clears this one bit and keeps the other settings. The complement is taken on a ULONG,
// and the result is converted back to the flag type.
void ShowEditorModels(BOOL bShow) {
  ren_rs.rs_ulFlags = RenderingSettingsFlags(bShow ? ren_rs.rs_ulFlags | RSF_EDITORMODELS
                                                   : ren_rs.rs_ulFlags & ~ULONG(RSF_EDITORMODELS));
}

// Shoots from the given origin along -Z, where the tests place their objects. The reset at the
// start keeps an earlier hit from counting; the query is left as it is afterwards, so the caller
// can read the hit distance.
BOOL RayHits(CRenderable *pre, const Vector3f &vOrigin) {
  cldResetRayQuery();
  cldSetRay({vOrigin, {0, 0, -1}});
  const BOOL bHit = pre->TestRay();
  return bHit;
}
}  // namespace

// Alpha 0 is blended and missed by rays, alpha 0xFE is blended but hit, and only alpha 0xFF moves
// the box to the opaque key 0x30000.
TEST_F(PrimitiveRenderableTest, ColourDecidesThePassAndTheRays) {
  ScopedRecordingGfxTable srgt;
  const struct {
    COLOR col;
    ULONG ulKey;
    BOOL bBlend;
    BOOL bHit;
  } aCases[] = {
      {0x00FF0000, 0x80000, TRUE, FALSE}, {0xFEFF0000, 0x80000, TRUE, TRUE}, {0xFFFF0000, 0x30000, FALSE, TRUE}};
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.col);
    ScopedView sv;
    CPrimitiveRenderable *ppr = Placed<CPrimitiveRenderable>(rwt_apasMade, At(0, 0, -10));
    ppr->re_colColor = c.col;
    ppr->re_pdPrimitive.pd_prtType = PRT_BOX;
    CRenderableRenCmd *prc = Collected(sv, ppr);
    ASSERT_NE(prc, nullptr);
    EXPECT_EQ(prc->GetSortKey(), c.ulKey);
    // Only the blended commands carry a negative depth.
    EXPECT_EQ(prc->rc_fDepth < 0.0f, c.ulKey == 0x80000);
    Recorded().rgt_aDraws.clear();
    ppr->Render(prc);
    ASSERT_FALSE(Recorded().rgt_aDraws.empty());
    EXPECT_EQ(Recorded().rgt_aDraws.back().rd_bBlend, c.bBlend);
    EXPECT_EQ(RayHits(ppr, {0, 0, 0}), c.bHit);
    if (c.bHit) {
      // The box's centre is 10 away and its near side 9.5, so it reaches half a unit towards the
      // ray.
      EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 9.5f);
    }
    Delete(ppr);
  }
  cldResetRayQuery();
}

TEST_F(PrimitiveRenderableTest, EditorShapesAndPieSlices) {
  ScopedView sv;
  CEditorPrimitiveRenderable *pep = Placed<CEditorPrimitiveRenderable>(rwt_apasMade, At(0, 0, -10));
  CPieSliceRenderable *pps = Placed<CPieSliceRenderable>(rwt_apasMade, At(0, 0, -10));
  pps->re_fRMin = 1.0f;
  pps->re_fRMax = 3.0f;
  pps->re_fHeight = 2.0f;
  pps->re_fStartAngle = 0.0f;
  pps->re_fEndAngle = 90.0f;
  // The box ignores the angles: a full ring's.
  EXPECT_EQ(pps->GetLocalBox(), (Box3f{-3, 0, -3, 3, 2, 3}));
  // Both kinds exist for the editor only: with RSF_EDITORMODELS off they add no command, and the
  // ray misses the editor shape as well.
  EXPECT_EQ(Collected(sv, pep), nullptr);
  EXPECT_EQ(Collected(sv, pps), nullptr);
  EXPECT_FALSE(RayHits(pep, {0, 0, 0}));
  ShowEditorModels(TRUE);
  EXPECT_NE(Collected(sv, pep), nullptr);
  CRenderableRenCmd *prc = Collected(sv, pps);
  ASSERT_NE(prc, nullptr);
  EXPECT_EQ(prc->GetSortKey(), 0x80000u);  // alpha 0x19
  EXPECT_TRUE(RayHits(pep, {0, 0, 0}));
  // The pie slice is not hit even while it is being shown.
  EXPECT_FALSE(RayHits(pps, {0, 0, 0}));
  cldResetRayQuery();
}

TEST_F(BillboardTest, OpaqueKeyFlatBoxAndTwoSidedDrawing) {
  ScopedRecordingGfxTable srgt;
  ScopedView sv;
  CBillboardRenderable *pbb = Placed<CBillboardRenderable>(rwt_apasMade, At(0, 0, -10));
  pbb->re_fSizeX = 4.0f;
  pbb->re_fSizeY = 2.0f;
  // Sizes 4 and 2 become half extents 2 and 1 around the placement, with no depth at all.
  EXPECT_EQ(pbb->GetLocalBox(), (Box3f{-2, -1, 0, 2, 1, 0}));
  CRenderableRenCmd *prc = Collected(sv, pbb);
  ASSERT_NE(prc, nullptr);
  EXPECT_EQ(prc->GetSortKey(), 0x30000u) << "whatever its colour's alpha (0)";
  Recorded().rgt_aeCull.clear();
  pbb->Render(prc);
  // Culling is off while the quad is drawn and back on afterwards, so it shows from behind too.
  EXPECT_EQ(Recorded().rgt_aeCull, (std::vector<GfxPolyFace>{GFX_NONE, GFX_BACK}));
  // At z = -10 the flat quad is hit at exactly 10. x = 1.5 lies within the half width of 2, x =
  // 2.5 does not.
  EXPECT_TRUE(RayHits(pbb, {1.5f, 0.5f, 0}));
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 10.0f);
  EXPECT_FALSE(RayHits(pbb, {2.5f, 0, 0}));
  cldResetRayQuery();
}

TEST_F(SkyCubeTest, HorizonFloorAndDefaultTextures) {
  ScopedRecordingGfxTable srgt;
  CCubeRenderable *pcr = Placed<CCubeRenderable>(rwt_apasMade, At(0, 0, 0));
  pcr->re_fSize = 100.0f;
  pcr->re_fBelowHorizon = 0.0f;
  // Six faces of four corners: three floats per position and two per texture coordinate. An index
  // such as 21 * 2 + 1 is therefore the v of corner 21, on the sixth face.
  FLOAT afPositions[24 * 3], afUVs[24 * 2];
  pcr->MakeVertices(afPositions, afUVs);
  // With re_fBelowHorizon at 0 the wall stops at y = 0, half way down the cube, and its v stops at
  // 0.5 so the image is cut, not squeezed.
  EXPECT_EQ(afPositions[1 * 3 + 1], 0.0f) << "north ends at the horizon";
  EXPECT_EQ(afUVs[1 * 2 + 1], 0.5f);
  EXPECT_EQ(afUVs[2 * 2 + 0], 1.0f);
  EXPECT_EQ(afUVs[21 * 2 + 1], 1.0f) << "the floor's v runs to 1";
  EXPECT_EQ(afPositions[0 * 3 + 0], -50.0f);
  EXPECT_EQ(afPositions[0 * 3 + 1], 50.0f);
  EXPECT_EQ(afPositions[0 * 3 + 2], -50.0f);

  // Collects and renders the cube afresh and counts its quad draws, one per face shown. ASSERT
  // macros need a function returning void, so a missing command is reported by EXPECT and then
  // stepped over.
  const auto CountQuads = [&]() {
    ScopedView sv;
    CRenderableRenCmd *prc = Collected(sv, pcr);
    EXPECT_NE(prc, nullptr);
    Recorded().rgt_aDraws.clear();
    if (prc != nullptr) {
      EXPECT_EQ(prc->GetSortKey(), 0x30000u);
      pcr->Render(prc);
    }
    INDEX ct = 0;
    for (const RecordedDraw &rd : Recorded().rgt_aDraws) ct += rd.rd_ePrimitive == GFX_QUADS;
    return ct;
  };
  // Neither ceiling nor floor: both with the default texture.
  EXPECT_EQ(pcr->GetFaceTexture(CCubeRenderable::CRF_FLOOR), renGetDefaultTexture());
  EXPECT_EQ(pcr->GetFaceTexture(CCubeRenderable::CRF_CEILING), renGetDefaultTexture());
  EXPECT_EQ(CountQuads(), 6);
  // A ceiling without a floor: five quads.
  pcr->re_ptxC = texCreateDefaultTexture();
  // The default texture stands in only while both are absent. Once a ceiling is set, a missing
  // floor yields null and is not drawn.
  EXPECT_EQ(pcr->GetFaceTexture(CCubeRenderable::CRF_FLOOR), nullptr);
  EXPECT_EQ(pcr->GetFaceTexture(CCubeRenderable::CRF_CEILING), pcr->re_ptxC.Get());
  EXPECT_EQ(CountQuads(), 5);
  // A ray from inside hits the wall it leaves through.
  EXPECT_TRUE(RayHits(pcr, {0, 0, 0}));
  // The cube has size 100 around the origin, so the wall is 50 away.
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 50.0f);
  cldResetRayQuery();
}

TEST_F(HazeTest, StrengthFogContributionAndCorrectedDistances) {
  ren_rs.rs_ulFlags = RenderingSettingsFlags(ren_rs.rs_ulFlags | RSF_HAZE);
  const struct {
    const char *strName;
    Box3f box;
    FLOAT fNear, fFar;
    // Strength grows with the depth inside the box, divided by the fade distance and capped at 1:
    // half a unit inside with a fade of 1 gives 0.5. The thin box would give only 0.05 by that
    // rule, yet counts as full.
    FLOAT fStrength;  // -1: no command
    FLOAT fFarAfter;
  } aCases[] = {
      {"centre of a large box", {-50, -50, -50, 50, 50, 50}, 0, 100, 1.0f, 100},
      {"at a face: nothing added", {0, -50, -50, 100, 50, 50}, 0, 100, 0.0f, 100},
      {"halfway into the fade", {-0.5f, -50, -50, 100, 50, 50}, 0, 100, 0.5f, 100},
      {"a thin box collapses to its middle", {-0.05f, -50, -50, 0.05f, 50, 50}, 0, 100, 1.0f, 100},
      {"far raised to near", {-50, -50, -50, 50, 50, 50}, 50, 10, 1.0f, 50},
      {"outside", {10, 10, 10, 20, 20, 20}, 0, 100, -1.0f, 100},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    ScopedView sv;
    CHazeEffectRenderable *phz = Placed<CHazeEffectRenderable>(rwt_apasMade, At(0, 0, 0));
    phz->re_boxInfluence = c.box;
    phz->re_fFadeDistance = 1.0f;
    phz->re_fNear = c.fNear;
    phz->re_fFar = c.fFar;
    phz->re_fFarClip = 300.0f;
    phz->re_colHaze = 0x80102030;
    EXPECT_TRUE(phz->HasFlags(ASF_HIGHPRIORITY));
    phz->Collect();
    // Strength 0 still adds the command but no fog contribution; outside the box there is neither.
    EXPECT_EQ(sv.Count(), c.fStrength < 0 ? 0 : 1);
    if (c.fStrength > 0) {
      EXPECT_EQ(sv.At(0)->GetSortKey(), 0x20000u);
      ASSERT_EQ(sv.sv_pvrc->vrc_afcFog.Count(), 1);
      const CFogContribution &fc = sv.sv_pvrc->vrc_afcFog[0];
      EXPECT_NEAR(fc.fc_fStrength, c.fStrength, 1e-5f);
      EXPECT_EQ((std::vector<INDEX>{fc.fc_iRed, fc.fc_iGreen, fc.fc_iBlue, fc.fc_iAlpha}),
                (std::vector<INDEX>{0x10, 0x20, 0x30, 0x80}));
      EXPECT_EQ(fc.fc_fStart, c.fNear);
      EXPECT_EQ(fc.fc_fEnd, c.fFarAfter);
      EXPECT_EQ(fc.fc_fFar, 300.0f);
      // The weight is the length of the box diagonal, about 173.2 for the first case.
      EXPECT_FLOAT_EQ(fc.fc_fWeight, mthLength(c.box.Max() - c.box.Min()));
    } else {
      EXPECT_EQ(sv.sv_pvrc->vrc_afcFog.Count(), 0);
    }
    if (c.fStrength >= 0) {
      // Collecting writes the corrected far distance back into the renderable, here 10 raised to
      // the near distance of 50.
      EXPECT_EQ(phz->re_fFar, c.fFarAfter);
    }
    Delete(phz);
  }
}

TEST_F(BackgroundViewerTest, OpensOneNestedViewInWhichItIsSkipped) {
  ren_rs.rs_ulFlags = RenderingSettingsFlags(ren_rs.rs_ulFlags | RSF_BACKGROUND);
  CSimpleBackgroundViewerRenderable *pbv = Placed<CSimpleBackgroundViewerRenderable>(rwt_apasMade, At(1000, 0, 0));
  pbv->bv_fDistance = 500.0f;
  CTestBoxRenderable *pre = NewBox(At(1000, 0, -10));
  {
    // In a diagnostic view nothing is collected.
    const INDEX iSaved = sha_iRenderingMode;
    // The mode is global, so it is put back at the end of this block, before the real collection
    // below.
    sha_iRenderingMode = 0;
    ScopedView sv;
    pbv->Collect();
    EXPECT_EQ(sv.Count(), 0);
    sha_iRenderingMode = iSaved;
  }
  ScopedView sv;
  pbv->Collect();
  EXPECT_FALSE(pbv->bv_bBusy);
  ASSERT_EQ(sv.Count(), 1);
  CViewRenCmd *pvrc = static_cast<CViewRenCmd *>(sv.At(0));
  EXPECT_EQ(pvrc->GetSortKey(), 0x60000u);
  EXPECT_EQ(pvrc->vrc_ulClearFlags, 0u);
  EXPECT_EQ(pvrc->vrc_fDepthNear, 0.9f);
  EXPECT_EQ(pvrc->vrc_fDepthFar, 1.0f);
  EXPECT_NEAR(mthGetNearDistance(pvrc->vrc_mProjection), 0.01f, 1e-5f);
  EXPECT_NEAR(mthGetFarDistance(pvrc->vrc_mProjection), 1000.0f, 2.0f);  // single precision at near 0.01
  // The nested view takes depths 0.9 to 1 and the outer view now ends at 0.9. The two ranges do
  // not overlap, so the nested view can leave the depth buffer uncleared.
  EXPECT_EQ(sv.sv_pvrc->vrc_fDepthFar, 0.9f);
  EXPECT_EQ(sv.sv_pvrc->vrc_ulClearFlags, 6u);
  // The nested view sees the box in front of the viewer, and not itself.
  ASSERT_EQ(pvrc->vrc_pacCommands->Count(), 1);
  EXPECT_EQ(static_cast<CRenderableRenCmd *>((*pvrc->vrc_pacCommands)[0])->rrc_preRenderable, pre);
  // Collecting switches to the nested view for a while, and the outer one must be current again
  // afterwards.
  EXPECT_EQ(renGetCurrentViewCommand(), sv.sv_pvrc);
}

namespace {
class JointRenderableTest : public RendererWorldTest {};
}  // namespace

TEST_F(JointRenderableTest, EditorDisplayOfAJointOrItsStandIn) {
  ScopedRecordingGfxTable srgt;
  ScopedView sv;
  CJointRenderable *pjr = Placed<CJointRenderable>(rwt_apasMade, At(0, 0, -10));
  // The box reaches a million units out even though no joint is set.
  EXPECT_EQ(pjr->GetLocalBox().x1, 1.0e6f);
  EXPECT_EQ(Collected(sv, pjr), nullptr);
  ShowEditorModels(TRUE);
  CRenderableRenCmd *prc = Collected(sv, pjr);
  ASSERT_NE(prc, nullptr);
  // Without a joint: a green sphere of radius 0.1 that rays hit.
  Recorded().rgt_aDraws.clear();
  pjr->Render(prc);
  ASSERT_FALSE(Recorded().rgt_aDraws.empty());
  const std::vector<COLOR> &acol = Recorded().rgt_aDraws.back().rd_acolColors;
  ASSERT_FALSE(acol.empty());
  // The mask picks the red and blue bytes, so both must be 0 at each vertex.
  for (COLOR col : acol) EXPECT_EQ(col & 0x00FF00FF, 0u) << "shades of green only";
  EXPECT_TRUE(RayHits(pjr, {0, 0, 0}));
  // A radius of 0.1 around z = -10 puts the surface at 9.9; a ray 0.2 to the side passes it.
  EXPECT_NEAR(cldGetRayHitDistance(), 9.9f, 1e-4f);
  EXPECT_FALSE(RayHits(pjr, {0.2f, 0, 0}));
  // With one, the joint draws itself; the renderable deletes it.
  pjr->jr_pjtJointToRender = new (mdGetType<CBallJoint>()) CBallJoint;
  Recorded().rgt_aDraws.clear();
  pjr->Render(prc);
  EXPECT_TRUE(Recorded().rgt_aDraws.empty());
  cldResetRayQuery();
}
