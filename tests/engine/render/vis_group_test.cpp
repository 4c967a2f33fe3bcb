/*
 * Checks which renderables are collected and drawn: through visibility groups, owner and flag
 * filters, occlusion queries, the frustum's box test and the pass for a light's view. The world
 * tests place boxes and groups through the fixture, render, and read the counters kept in each
 * box. These counters add up over frames, so an expected value includes what earlier frames of the
 * same test did. The frustum test needs no world and classifies boxes directly.
 */
#include "engine/render/vis_group.h"

#include "engine/render/frustum.h"
#include "engine/render/render_commands.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/shader_execution.h"
#include "platform/gfx/software_shaders.h"
#include "tests/engine/render/recording_gfx_table.h"
#include "tests/engine/render/renderer_core_support.h"

namespace {
class VisGroupTest : public RendererWorldTest {
protected:
  // The view's placement is the identity, so negative z lies in front of the viewer and positive z
  // behind.
  void Frame(void) { renRenderView(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 1); }
};

class LightViewTest : public RendererWorldTest {};

// fHalf is half the edge: BoxAt(0, 0, -1, 0.5f) spans z from -1.5 to -0.5 and so straddles a near
// plane at 1.
OrientedBox3f BoxAt(FLOAT x, FLOAT y, FLOAT z, FLOAT fHalf) {
  OrientedBox3f ob;
  ob.ob_mPlacement = MTH_IDENTITY34;
  ob.ob_mPlacement.SetColumn(3, {x, y, z});
  ob.ob_vHalfSize = {fHalf, fHalf, fHalf};
  return ob;
}
}  // namespace

TEST_F(VisGroupTest, WithoutGroupsEveryMemberIsCollectedAsIfNoGroupExisted) {
  ScopedRecordingGfxTable srgt;
  CVisBoxRenderable *pvb = NewGroup(At(0, 0, -20), 10.0f);
  pvb->re_fCullDistance = 1.0f;  // the group itself is far too far
  CTestBoxRenderable *apre[3] = {NewBox(At(-2, 0, -20)), NewBox(At(0, 0, -20)), NewBox(At(2, 0, -20))};
  // The boxes join the group by being made within its bounds; without that, the zero counts after
  // the first frame would not be the group's doing.
  ASSERT_EQ(pvb->re_creMembers.Count(), 3);
  Frame();
  for (CTestBoxRenderable *pre : apre) EXPECT_EQ(pre->tbr_ctCollected, 0);
  ren_bVisibilityGroups = FALSE;
  Frame();
  for (CTestBoxRenderable *pre : apre) {
    EXPECT_EQ(pre->tbr_ctCollected, 1);
    EXPECT_EQ(pre->tbr_ctRendered, 1);
  }
}

TEST_F(VisGroupTest, CollectionSkipsInvisibleViewersAndHiddenConditionalRenderables) {
  ScopedRecordingGfxTable srgt;
  CTestViewEntity *penOwner = new (mdGetType<CTestViewEntity>()) CTestViewEntity;
  penOwner->tve_bVisible = FALSE;
  CTestViewEntity *penViewer = new (mdGetType<CTestViewEntity>()) CTestViewEntity;
  // The boxes all stand at the same place in view, so the flags and the owner alone decide. An
  // owner's refusal counts just when ASF_CONDITIONAL_VISIBILITY is set: penOwner gives 0 with the
  // flag and 1 without it.
  struct {
    const char *strName;
    ULONG ulFlags;
    CEntity *penOwner;
    INDEX ctExpected;
  } aCases[] = {
      {"plain", 0, nullptr, 1},
      {"invisible", ASF_INVISIBLE, nullptr, 0},
      {"conditional without owner", ASF_CONDITIONAL_VISIBILITY, nullptr, 1},
      {"conditional, owner says no", ASF_CONDITIONAL_VISIBILITY, penOwner, 0},
      {"owner says no, not conditional", 0, penOwner, 1},
      {"the viewer's own", 0, penViewer, 0},
      {"high priority", ASF_HIGHPRIORITY, nullptr, 1},
  };
  std::vector<CTestBoxRenderable *> apre;
  for (const auto &c : aCases) {
    CTestBoxRenderable *pre = NewBox(At(0, 0, -10), 1.0f, c.ulFlags);
    pre->as_penOwner = c.penOwner;
    apre.push_back(pre);
  }
  ren_penViewer = penViewer;
  Frame();
  for (size_t i = 0; i < apre.size(); i++) {
    SCOPED_TRACE(aCases[i].strName);
    EXPECT_EQ(apre[i]->tbr_ctCollected, aCases[i].ctExpected);
  }
  // The boxes outlive the two entities, so their owner pointers are cleared before the entities
  // are deleted.
  for (CTestBoxRenderable *pre : apre) pre->as_penOwner = nullptr;
  memDeleteObject(penOwner);
  memDeleteObject(penViewer);
}

// A group whose members passed culling but drew nothing is taken for hidden
// and its box queried; the box's answer decides whether the members are
// collected the frame after.
TEST_F(VisGroupTest, OcclusionOfGroupsAgainstThePassThreshold) {
  // Eight pixels bring the group back and seven do not, which pins the threshold from both sides.
  // The third group is centred at z -0.5 and encloses the viewer at the origin, so its box is not
  // queried and the member returns even with 0 pixels.
  const struct {
    const char *strName;
    FLOAT fGroupZ;
    FLOAT fGroupSize;
    FLOAT fMemberZ;
    SLONG slPixels;
    BOOL bCollectedAfter;
    size_t ctBoxQueries;
  } aCases[] = {
      {"exactly the threshold", -50, 4, -50, 8, TRUE, 1},
      {"one pixel fewer", -50, 4, -50, 7, FALSE, 1},
      {"the viewer inside (near + 0.1)", -0.5f, 1.2f, -1.0f, 0, TRUE, 0},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    ScopedRecordingGfxTable srgt;
    ScopedOcclusionQueries soq;
    Recorded().rgt_pfPixels = [&](const RecordedDraw &) { return c.slPixels; };
    CVisBoxRenderable *pvb = NewGroup(At(0, 0, c.fGroupZ), c.fGroupSize);
    CTestBoxRenderable *pre = NewBox(At(0, 0, c.fMemberZ), 0.2f);
    // A back-to-front member is what ren_bOpaqueOnly holds back: frame 1 still collects it but
    // renders nothing, which is the state from which a group is taken for hidden.
    pre->tbr_bBackToFront = TRUE;
    ASSERT_EQ(pre->re_preVisGroup, pvb);
    // Frame 1: the member passes culling but draws nothing (opaque only).
    ren_bOpaqueOnly = TRUE;
    Frame();
    EXPECT_EQ(pre->tbr_ctCollected, 1);
    EXPECT_EQ(pre->tbr_ctRendered, 0);
    EXPECT_TRUE(Recorded().rgt_aiQueriesBegun.empty());
    // Frame 2: hidden by the fixed answer; its box is queried.
    ren_bOpaqueOnly = FALSE;
    Frame();
    EXPECT_EQ(pre->tbr_ctCollected, 1);
    EXPECT_EQ(Recorded().rgt_aiQueriesBegun.size(), c.ctBoxQueries);
    // Frame 3: the box's answer.
    Frame();
    EXPECT_EQ(pre->tbr_ctCollected, c.bCollectedAfter ? 2 : 1);
    while (!rwt_apasMade.empty()) Delete(rwt_apasMade.back());
  }
}

TEST(Frustum, BoxesAgainstThePlanesOfAView) {
  renSetFrustumPlanes(TestProjection());
  const Plane4f *apl = renGetFrustumPlanes();
  EXPECT_NEAR(apl[0].w, -1.0f, 1e-5f);    // near at 1
  EXPECT_NEAR(apl[3].w, 1000.0f, 1e-2f);  // far at 1000
  // The result is 1 for wholly inside, 0 for crossing and -1 for outside. The last box spans z
  // from -1006 to -1004, past the far plane at 1000, so being outside one plane wins over crossing
  // another.
  const struct {
    const char *strName;
    OrientedBox3f ob;
    INDEX iExpected;
  } aCases[] = {
      {"inside", BoxAt(0, 0, -10, 1), 1},
      {"crossing the near plane only", BoxAt(0, 0, -1, 0.5f), 0},
      {"crossing the left plane only", BoxAt(-10, 0, -10, 1), 0},
      {"behind the camera", BoxAt(0, 0, 10, 1), -1},
      {"crossing the left plane, beyond the far one", BoxAt(-1005, 0, -1005, 1), -1},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    EXPECT_EQ(renTestBoxInFrustum(c.ob), c.iExpected);
  }
}

TEST_F(LightViewTest, DrawsEveryRegisteredRenderableInsideTheLightFrustum) {
  // The light's matrices are globals, saved here and put back at the end so that other tests find
  // them unchanged.
  const Matrix34f mViewSaved = swr_mLightView;
  const Matrix44f mProjectionSaved = swr_mLightProjection;
  swr_mLightView = MTH_IDENTITY34;
  swr_mLightProjection = TestProjection();
  // An empty domain: nothing drawn, no override left behind.
  renRenderWorldForLightView();
  EXPECT_EQ(shaGetOverrideShader(), nullptr);

  CTestBoxRenderable *preIn = NewBox(At(0, 0, -10));
  // ASF_INVISIBLE keeps a box out of a viewer's frame, yet the light pass still draws it once.
  CTestBoxRenderable *preHidden = NewBox(At(2, 0, -10), 1.0f, ASF_INVISIBLE);
  CTestBoxRenderable *preBehind = NewBox(At(0, 0, 10));
  CVisBoxRenderable *pvb = NewGroup(At(0, 0, -10), 20.0f);
  CTestBoxRenderable *preInGroup = NewBox(At(-2, 0, -10));
  ASSERT_EQ(preInGroup->re_preVisGroup, pvb);
  renRenderWorldForLightView();
  EXPECT_EQ(preIn->tbr_ctRenderedForLight, 1);
  EXPECT_EQ(preIn->tbr_preCurrentSeen, preIn);
  EXPECT_EQ(preHidden->tbr_ctRenderedForLight, 1);
  EXPECT_EQ(preInGroup->tbr_ctRenderedForLight, 1);
  EXPECT_EQ(preBehind->tbr_ctRenderedForLight, 0);
  EXPECT_EQ(renGetCurrentRenderable(), nullptr);
  EXPECT_EQ(shaGetOverrideShader(), nullptr);
  swr_mLightView = mViewSaved;
  swr_mLightProjection = mProjectionSaved;
}
