/*
 * Checks how a renderable that shows a model decides whether it is seen, which command it queues
 * and what it hands to the model code when drawn. Tests place a model in front of a camera at the
 * origin looking down -z, collect it into a scoped view and examine the resulting command, or its
 * absence. Distances come from three sources that must agree: the renderable's own overrides, the
 * configuration shared through the fixture, and the instance's stretch. The last tests cover
 * bounding boxes, editor models and the envelope provider that converts between model and world
 * space. Several settings are globals, so tests that change them put them back.
 */
#include "engine/render/model_renderable.h"

#include "core/resources/resource_file.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_mutator.h"
#include "engine/model/model_rendering.h"
#include "engine/physics/ray_query.h"
#include "engine/render/object_culling.h"
#include "engine/render/view_settings.h"
#include "tests/engine/render/recording_gfx_table.h"
#include "tests/engine/render/renderer_core_support.h"

namespace {
// Gives each test a fresh configuration that fades from 20 and ends at 80 units. Models made by
// NewModel share it, so a change to it reaches the configured ones at once.
class ModelRenderableTest : public RendererWorldTest {
protected:
  Ptr<CModelConfiguration> mrt_pmc;
  void SetUp(void) override {
    RendererWorldTest::SetUp();
    mrt_pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
    mrt_pmc->mc_fMaxDistance = 80.0f;
    mrt_pmc->mc_fFadeOutStart = 20.0f;
  }
  // The base tears down first, while the configuration is still held; models left in the world may
  // point to it until then.
  void TearDown(void) override {
    RendererWorldTest::TearDown();
    mrt_pmc.Reset();
  }
  // Stretch, configuration and placement are set before Initialize, so the model starts up with
  // its final values. It is also entered in the base fixture's list of made objects.
  template <class T = CModelRenderable>
  T *NewModel(FLOAT z, const Vector3f &vStretch = {1, 1, 1}, BOOL bConfigured = TRUE) {
    T *pmr = new (mdGetType<T>()) T;
    pmr->mr_pmiModelInstance->mi_vStretch = vStretch;
    if (bConfigured) pmr->mr_pmiModelInstance->mi_pmcConfiguration = mrt_pmc;
    pmr->as_qvRelPlacement = At(0, 0, z);
    pmr->Initialize();
    rwt_apasMade.push_back(pmr);
    return pmr;
  }
  // What one collection of the model gave: the command, or null.
  static CRenderableRenCmd *Collected(ScopedView &sv, CRenderable *pre) {
    // Collecting appends to the view's commands, so a grown count means the last entry is this
    // model's; an unchanged count means it was culled.
    const INDEX ct = sv.Count();
    pre->Collect();
    return sv.Count() > ct ? static_cast<CRenderableRenCmd *>(sv.At(sv.Count() - 1)) : nullptr;
  }
};
}  // namespace

// The smaller of the own and the configured distance wins, with -1 meaning no own distance, and
// the result is scaled by the largest stretch by size: 80 with a stretch of (-2, 1, 0.5) gives 80
// * 2 = 160.
TEST_F(ModelRenderableTest, CullDistancesAsATable) {
  const struct {
    const char *strName;
    FLOAT fOwn;
    FLOAT fConfiguration;
    Vector3f vStretch;
    FLOAT fExpected;
  } aCases[] = {
      {"-1: the configuration's", -1, 80, {1, 1, 1}, 80},
      {"50 under a configuration of 80", 50, 80, {1, 1, 1}, 50},
      {"50 over a configuration of 30", 50, 30, {1, 1, 1}, 30},
      {"a negative stretch counts by its size", -1, 80, {-2, 1, 0.5f}, 160},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    mrt_pmc->mc_fMaxDistance = c.fConfiguration;
    CModelRenderable *pmr = NewModel(-10, c.vStretch);
    pmr->mr_fCullDistance = c.fOwn;
    EXPECT_FLOAT_EQ(pmr->GetCullDistance(), c.fExpected);
    // Culled just beyond the distance (measured to the box), seen within it.
    {
      ScopedView sv;
      pmr->SetRelPlacement(At(0, 0, -c.fExpected + 0.5f));
      EXPECT_NE(Collected(sv, pmr), nullptr);
      // The margin grows with the stretch, as the box does: 82 units out for a distance of 80, and
      // 164 for 160 at stretch -2. Without it the near side of the box could still be in range.
      pmr->SetRelPlacement(At(0, 0, -c.fExpected - 2.0f * std::fabs(c.vStretch.x)));
      EXPECT_EQ(Collected(sv, pmr), nullptr);
    }
    Delete(pmr);
  }
}

// With the fixture's values fading starts at 20, so a model at 10 is opaque and one at 30 fades.
// An own fade length counts back from the cull distance: 80 - 70 = 10, so a model at 15 already
// fades. Fading and forced translucency share the key 0x80000 and a negative depth, while an
// opaque command gets a negative depth only under the inverse sort.
TEST_F(ModelRenderableTest, OpaqueOrFadingCommands) {
  const struct {
    const char *strName;
    FLOAT z;
    FLOAT fFadeLength;
    ULONG ulFlags;
    BOOL bForceTranslucent;
    BOOL bInverseDepthSort;
    ULONG ulKey;
    BOOL bNegativeDepth;
  } aCases[] = {
      {"near: opaque", -10, -1, 0, FALSE, FALSE, 0x30000, FALSE},
      {"near, dynamic shadows", -10, -1, ASF_DYNAMICSHADOW, FALSE, FALSE, 0x40000, FALSE},
      {"near, inverse depth sort", -10, -1, 0, FALSE, TRUE, 0x30000, TRUE},
      {"beyond the fade start: fading", -30, -1, 0, FALSE, FALSE, 0x80000, TRUE},
      {"fade length 70 before 80: fades from 10", -15, 70, 0, FALSE, FALSE, 0x80000, TRUE},
      {"forced translucency", -3, -1, 0, TRUE, FALSE, 0x80000, TRUE},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    ScopedView sv;
    CModelRenderable *pmr = NewModel(c.z);
    pmr->SetFlags(c.ulFlags);
    pmr->mr_fFadeLength = c.fFadeLength;
    if (c.bForceTranslucent) {
      pmr->mr_pmiModelInstance->mi_pmmMutator = new CModelMutator;
      pmr->mr_pmiModelInstance->mi_pmmMutator->mm_bForceTranslucent = TRUE;
    }
    // A global read during collection, so it is set before Collected and cleared again before the
    // next case.
    ren_bInverseDepthSort = c.bInverseDepthSort;
    CRenderableRenCmd *prc = Collected(sv, pmr);
    ASSERT_NE(prc, nullptr);
    EXPECT_EQ(prc->GetSortKey(), c.ulKey);
    EXPECT_EQ(prc->rc_fDepth < 0.0f, c.bNegativeDepth);
    EXPECT_EQ(prc->rc_ulKey & RCF_OCCLUSIONTEST, 0u) << "no queries on this API";
    ren_bInverseDepthSort = FALSE;
    if (c.bForceTranslucent) {
      // The mutator is the instance's; made by the test outside the heap.
      delete pmr->mr_pmiModelInstance->mi_pmmMutator;
      // Cleared before the model is deleted, so the instance does not go down holding a pointer to
      // freed memory.
      pmr->mr_pmiModelInstance->mi_pmmMutator = nullptr;
    }
    Delete(pmr);
  }
}

TEST_F(ModelRenderableTest, OcclusionTestsWhereQueriesAreOfferedOutsideEditMode) {
  // The recording table and the queries are in place before anything is collected, since the flag
  // depends on whether queries are offered at that moment.
  ScopedRecordingGfxTable srgt;
  ScopedOcclusionQueries soq;
  ScopedView sv;
  CModelRenderable *pmr = NewModel(-10);
  EXPECT_NE(Collected(sv, pmr)->rc_ulKey & RCF_OCCLUSIONTEST, 0u);
  pmr->SetFlags(ASF_INEDITMODE);
  EXPECT_EQ(Collected(sv, pmr)->rc_ulKey & RCF_OCCLUSIONTEST, 0u);
}

// The overrides are in world units while the model code works in unstretched ones, so they are
// divided by the largest stretch by size: a stretch of (2, -1, 1) turns 10 and 50 into 5 and 25. A
// stretch of 0 leaves both at -1, which stands for no override.
TEST_F(ModelRenderableTest, RenderingPassesTheOverridesPerStretch) {
  const struct {
    const char *strName;
    Vector3f vStretch;
    FLOAT fFadeLength, fCull;
    FLOAT fExpectedFadeLength, fExpectedCull;
    BOOL bConfigured;  // a configured model of stretch 0 is never seen
  } aCases[] = {
      {"stretch 2", {2, -1, 1}, 10, 50, 5, 25, TRUE},
      {"no overrides", {1, 1, 1}, -1, -1, -1, -1, TRUE},
      {"stretch 0: no override, no division", {0, 0, 0}, 10, 50, -1, -1, FALSE},
  };
  // Drawing consumes the overrides; with drawing off they stay as the
  // renderable set them.
  mdl_bAllowRendering = 0;
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    ScopedView sv;
    CModelRenderable *pmr = NewModel(-10, c.vStretch, c.bConfigured);
    pmr->mr_fFadeLength = c.fFadeLength;
    pmr->mr_fCullDistance = c.fCull;
    CRenderableRenCmd *prc = Collected(sv, pmr);
    ASSERT_NE(prc, nullptr);
    pmr->Render(prc);
    EXPECT_FLOAT_EQ(mdlGetFadeLength(), c.fExpectedFadeLength);
    EXPECT_FLOAT_EQ(mdlGetCullDistance(), c.fExpectedCull);
    EXPECT_FLOAT_EQ(mdlGetFadeDistance(), -1.0f) << "set only around the render";
    Delete(pmr);
  }
  // Put back by hand: with drawing off nothing consumed the overrides, and these globals would
  // carry over into later tests.
  mdl_bAllowRendering = 1;
  mdlSetFadeLength(-1.0f);
  mdlSetCullDistance(-1.0f);
}

// Without a configuration the box is a fixed cube of half size 0.55 and the description is "None".
// With one, the box is stretched and its ends put back in order: x from -1 to 1 times -2 gives 2
// and -2, stored as -2 to 2.
TEST_F(ModelRenderableTest, BoxesDescriptionsAndEditorModels) {
  CModelRenderable *pmrBare = NewModel(-10, {1, 1, 1}, FALSE);
  EXPECT_EQ(pmrBare->GetLocalBox(), (Box3f{-0.55f, -0.55f, -0.55f, 0.55f, 0.55f, 0.55f}));
  EXPECT_STREQ(pmrBare->GetDescription().Text(), "None");
  mrt_pmc->mc_boxBoundingBox = {-1, 0, -1, 1, 2, 1};
  CModelRenderable *pmr = NewModel(-10, {-2, 1, 1});
  EXPECT_EQ(pmr->GetLocalBox(), (Box3f{-2, 0, -1, 2, 2, 1}));
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName("Models/Crate.mdl");
  // The description takes its text from the file that holds the configuration, so the resource has
  // to be added to a named file first.
  prf->AddResource(mrt_pmc, -1);
  EXPECT_STREQ(pmr->GetDescription().Text(), "Models/Crate.mdl");

  CEditorModelRenderable *pem = NewModel<CEditorModelRenderable>(-10);
  cldResetRayQuery();
  // The ray runs straight down -z through the model at z = -10, so the miss below is due to the
  // missing flag and not to the aim.
  cldSetRay({{0, 0, 0}, {0, 0, -1}});
  {
    ScopedView sv;
    EXPECT_EQ(Collected(sv, pem), nullptr);
    EXPECT_FALSE(pem->TestRay());
    ren_rs.rs_ulFlags = RenderingSettingsFlags(ren_rs.rs_ulFlags | RSF_EDITORMODELS);
    EXPECT_NE(Collected(sv, pem), nullptr);
  }
  cldResetRayQuery();
  // Both models go before the file, because their instances point to the configuration that the
  // file frees.
  Delete(pem);
  Delete(pmr);
  // The file frees what it holds.
  mrt_pmc.Reset();
  memDeleteObject(prf);
}

TEST_F(ModelRenderableTest, TheEnvelopeProviderWorksInWorldSpace) {
  CModelRenderable *pmr = NewModel(-10);
  // A quarter turn about y, then a move to (1, 2, 3). The turn takes the z axis to x, which is why
  // element (0, 2) of the root matrix is 1.
  pmr->SetRelPlacement({{0, 0.70710678f, 0, 0.70710678f}, {1, 2, 3}});
  CModelRenderableEnvelopeProvider *pep =
      new (mdGetType<CModelRenderableEnvelopeProvider>()) CModelRenderableEnvelopeProvider;
  pep->mrep_pmrOwner = pmr;
  pmr->mr_pepEnvelopeProvider = pep;  // the renderable deletes it
  // The provider keeps no edit state that is checked here; the call shows up as a flag on its
  // owner.
  pep->NotifyEditMode(TRUE);
  EXPECT_TRUE(pmr->HasFlags(ASF_INEDITMODE));
  pep->NotifyEditMode(FALSE);
  EXPECT_FALSE(pmr->HasFlags(ASF_INEDITMODE));
  const Matrix34f mRoot = pep->GetRootMatrix();
  EXPECT_EQ(mRoot.Column(3), (Vector3f{1, 2, 3}));
  EXPECT_NEAR(mRoot(0, 2), 1.0f, 1e-5f);
  // World back to model space: the owner's own placement is the model's origin.
  const Matrix34f mModel = pep->GetTargetRelativeMatrix(IDENT::FromText("Bone"), mRoot);
  for (INDEX i = 0; i < 12; i++) EXPECT_NEAR(mModel.m[i], MTH_IDENTITY34.m[i], 1e-5f) << i;
  // A bone the instance's skeleton lacks is at the model's origin, which in
  // world space is the owner's position.
  EXPECT_EQ(pep->GetTargetMatrix(IDENT::FromText("Bone")).Column(3), (Vector3f{1, 2, 3}));
  EXPECT_EQ(pep->GetAnimQueue(), &pmr->mr_pmiModelInstance->mi_aqAnimQueue);
  EXPECT_EQ(pep->GetTargetBox(IDENT::FromText("Bone")).x0, 3.0e38f);
  Delete(pmr);
}

// The configured box is symmetric, so the mirrored y of stretch -1 gives the same range again: x 1
// * 2 = 2, y 2 * 1 = 2, z 3 * 0.5 = 1.5. The renderable and the model code must report the same
// box, and the instance and its provider the configuration's animation host.
TEST_F(ModelRenderableTest, TheRenderableHoldsARealInstance) {
  mrt_pmc->mc_boxBoundingBox = {-1, -2, -3, 1, 2, 3};
  CModelRenderable *pmr = NewModel(-10, {2, -1, 0.5f});
  CModelInstance *pmi = pmr->mr_pmiModelInstance;
  ASSERT_NE(pmi, nullptr);
  // The queue points back at the instance that contains it.
  EXPECT_EQ(pmi->mi_aqAnimQueue.maq_pmiModel, pmi);
  EXPECT_EQ(pmi->GetAnimQueue()->GetAnimHost(), mrt_pmc->mc_pmahAnimHost);
  EXPECT_EQ(pmr->GetLocalBox(), (Box3f{-2, -2, -1.5f, 2, 2, 1.5f}));
  EXPECT_EQ(mdlGetModelInstanceBox(pmi), (Box3f{-2, -2, -1.5f, 2, 2, 1.5f}));
  CEnvelopeProvider *pep = pmi->GetEnvelopeProvider();
  ASSERT_NE(pep, nullptr);
  EXPECT_EQ(pep->GetAnimHost(), mrt_pmc->mc_pmahAnimHost);
  Delete(pmr);
}
