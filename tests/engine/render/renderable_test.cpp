/*
 * Checks how renderables answer ray tests, what a plain one reports about itself, the default
 * renderer settings, and the name given in software shader warnings. The ray tests share one
 * global query: each resets it, sets a ray, calls TestRay and reads the hit distance back. Scene
 * objects come from the RendererWorldTest fixture, which deletes them and restores the main
 * switches afterwards. The settings test needs no world and only registers the types.
 */
#include "engine/render/renderable.h"

#include <cstring>

#include "core/meta/types/meta_global.h"
#include "engine/physics/ray_query.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/shader_execution.h"
#include "platform/gfx/software_shaders.h"
#include "tests/engine/render/renderer_core_support.h"
#include "tests/support/console_capture.h"

namespace {
class RenderableTest : public RendererWorldTest {};

// One ray down -z against the same box: the limit before the test, whether it hits, and the hit
// distance expected afterwards.
struct RayCase {
  const char *rc_strName;
  Vector3f rc_vOrigin;
  FLOAT rc_fHitDistance;  // set after the reset; 0 keeps the reset's
  BOOL rc_bHit;
  FLOAT rc_fAfter;
};
}  // namespace

TEST_F(RenderableTest, RayTestsTakeOnlyNearerHitsBeyondTheLowerBound) {
  // A box of side 2 at (0, 0, -5) rotated about Y by 90 degrees: the ray
  // down -z enters its face at z = -4.
  const FLOAT s = 0.70710678f;
  CTestBoxRenderable *pre = NewBox({{0, s, 0, s}, {0, 0, -5}}, 2.0f);
  cldResetRayQuery();
  cldSetRay({{0, 0, 0}, {0, 0, -1}});
  ASSERT_TRUE(pre->TestRay());
  const FLOAT t = cldGetRayHitDistance();
  EXPECT_NEAR(t, 4.0f, 1e-5f);
  // A hit must be strictly nearer than the limit, which is why the measured t is used and not 4:
  // rounding could put 4 on either side of it. A ray starting on the face enters at 0 and one from
  // the centre at -1, and neither counts. A miss leaves the limit as it was, 3.0e38 after a reset.
  const RayCase arc[] = {
      {"nearer than the limit", {0, 0, 0}, 4.5f, TRUE, t},
      {"exactly at the current hit distance", {0, 0, 0}, t, FALSE, t},
      {"beyond the current hit distance", {0, 0, 0}, 3.0f, FALSE, 3.0f},
      {"at distance 0 after a reset", {0, 0, -4}, 0, FALSE, 3.0e38f},
      {"from inside the box", {0, 0, -5}, 0, FALSE, 3.0e38f},
      {"beside the box", {3, 0, 0}, 0, FALSE, 3.0e38f},
  };
  for (const RayCase &rc : arc) {
    SCOPED_TRACE(rc.rc_strName);
    // A hit lowers the shared limit, so without this reset one case would decide the next.
    cldResetRayQuery();
    cldSetRay({rc.rc_vOrigin, {0, 0, -1}});
    if (rc.rc_fHitDistance > 0) cldSetRayMaxDistance(rc.rc_fHitDistance);
    EXPECT_EQ(pre->TestRay(), rc.rc_bHit);
    // The tolerance grows with the value, because FLOATs near 3.0e38 lie much further apart than
    // 1e-4.
    EXPECT_NEAR(cldGetRayHitDistance(), rc.rc_fAfter, 1e-4f * (rc.rc_fAfter > 1e6f ? rc.rc_fAfter : 1.0f));
  }
  // The query is global, so it is not left holding this test's ray.
  cldResetRayQuery();
}

TEST_F(RenderableTest, VisibilityBoxesTakeRaysOnlyWhileShown) {
  CVisBoxRenderable *pvb = NewGroup(At(0, 0, -10), 2.0f);
  cldResetRayQuery();
  cldSetRay({{0, 0, 0}, {0, 0, -1}});
  EXPECT_FALSE(pvb->TestRay());
  // The fixture's TearDown puts ren_rs back, so the flag does not stay on for later tests.
  ren_rs.rs_ulFlags = RenderingSettingsFlags(ren_rs.rs_ulFlags | RSF_VISIBILITY);
  EXPECT_TRUE(pvb->TestRay());
  // The group is 2 wide and centred at z = -10, so its near face is 9 away.
  EXPECT_FLOAT_EQ(cldGetRayHitDistance(), 9.0f);
  cldResetRayQuery();
}

TEST_F(RenderableTest, BaseAnswersAndHighPriority) {
  CTestBoxRenderable *pre = NewBox(At(0, 0, 0), 1.0f, ASF_HIGHPRIORITY);
  EXPECT_STREQ(pre->GetDescription().Text(), "None");
  EXPECT_FALSE(pre->IsSpecialRenderable());
  EXPECT_EQ(pre->re_iEntry, -1);
  EXPECT_EQ(pre->re_preVisGroup, nullptr);
  // Only ASF_HIGHPRIORITY was passed to NewBox; these flags were added while the box was made and
  // initialized.
  EXPECT_TRUE(pre->HasFlags(ASF_ADDEDTODOMAIN | ASF_INITIALIZED));
  EXPECT_EQ(renGetCurrentRenderable(), nullptr);
}

TEST(RenderableSettings, ConsoleVariablesAndTheSettingsRecordHaveTheirDefaults) {
  RegisterRendererCoreTestTypes();
  const struct {
    const char *strName;
    double dValue;
  } aVars[] = {
      {"ren_bFrustumCulling", 1},
      {"ren_bOcclusionCulling", 1},
      {"ren_bEffectOcclusion", 0},
      {"ren_bVisibilityGroups", 1},
      {"ren_bShowOccludees", 0},
      {"ren_bFreezeVisibility", 0},
      {"ren_bInverseDepthSort", 0},
      {"ren_bOpaqueOnly", 0},
      {"ren_ctOcclusionPassThreshold", 8},
      {"ren_fOcclusionSizeTreshold", 0.25},
      {"ren_bNoPuppets", 0},
      {"ren_fLODBias", 1.0},
      {"ren_fCullBiasSizeTreshold", 10.0},
      {"ren_fNearClipPlaneDistance", 0.1},
      {"ren_iDynamicShadowQuality", 3},
      {"ren_fDynamicShadowSlanting", 0.75},
      {"ren_fDynamicShadowCullSize", 0.02},
      {"ren_fDynamicShadowFadeSize", 0.1},
      {"ren_pixDynamicShadowSize", 256},
      {"efx_bFog", 1},
      {"efx_iLensFlareQuality", 3},
  };
  for (const auto &v : aVars) {
    SCOPED_TRACE(v.strName);
    CMetaGlobal *pmg = mdFindMetaGlobal(v.strName);
    ASSERT_NE(pmg, nullptr);
    // Every one is a 32-bit value; the names say which kind.
    const char chKind = v.strName[4];
    // The prefixes ren_ and efx_ are both four characters long, so index 4 is the kind letter: f
    // in ren_fLODBias. All other letters are compared as whole numbers, so a new entry has to keep
    // to this naming.
    if (chKind == 'f') {
      EXPECT_FLOAT_EQ(*static_cast<FLOAT *>(pmg->mg_pvAddress), FLOAT(v.dValue));
    } else {
      EXPECT_EQ(*static_cast<SLONG *>(pmg->mg_pvAddress), SLONG(v.dValue));
    }
  }
  CMetaGlobal *pmgSettings = mdFindMetaGlobal("ren_rs");
  ASSERT_NE(pmgSettings, nullptr);
  const CRenderingSettings &rs = *static_cast<CRenderingSettings *>(pmgSettings->mg_pvAddress);
  // The number pins the bits themselves. The comparison by flag names further down would still
  // pass if a flag took on another value.
  EXPECT_EQ(ULONG(rs.rs_ulFlags), 0x5E01u);
  EXPECT_EQ(rs.rs_rsmModes, RSM_NORMAL);
  EXPECT_EQ(rs.rs_bAllowCallbacks, FALSE);
  EXPECT_EQ(ULONG(CRenderingSettings().rs_ulFlags),
            ULONG(RSF_RENDERING | RSF_BACKGROUND | RSF_HAZE | RSF_FLARES | RSF_MIRRORS | RSF_POSTPROCESSING));
}

TEST_F(RenderableTest, SoftwareShaderWarningsNameTheRenderableBeingDrawn) {
  swrStartInverseRendering();
  ASSERT_NE(swr_pisaInverseArgs, nullptr);
  CTestBoxRenderable *pre = NewBox(At(0, 0, 0));
  const IDENT idOther = IDENT::FromText("No such map");
  // Asks for a UV map that does not exist, with the inverse shader as override. The override is
  // removed again before returning, so both runs below start alike.
  const auto RunInverse = [&]() {
    swr_pisaInverseArgs->sp_idUVMap.value = idOther;
    shaSetOverrideShader(swr_pshInverseShader, swr_pisaInverseArgs);
    const SLONG sl = PrepareShaderParams(nullptr, nullptr);
    shaSetOverrideShader(nullptr, nullptr);
    return sl;
  };
  {
    CConsoleCapture cc;
    // The warning ends with the description of the current renderable, which is None for a test
    // box. The previous one is put back, because the second run relies on there being none.
    CRenderable *prePrevious = renSetCurrentRenderable(pre);
    EXPECT_EQ(RunInverse(), -1);
    renSetCurrentRenderable(prePrevious);
    EXPECT_EQ(cc.Count("Warning! \"No such map\" UV-map doesn't exist.(None)"), 1u);
  }
  {
    CConsoleCapture cc;
    // The same failure with no current renderable has to name Unknown and must not need an object.
    EXPECT_EQ(RunInverse(), -1);
    EXPECT_EQ(cc.Count("Warning! \"No such map\" UV-map doesn't exist.(Unknown)"), 1u);
  }
  swrStopInverseRendering();
}
