#include "engine/model/model_precache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/type_operations.h"
#include "core/objects/ptr.h"
#include "core/resources/resource_file.h"
#include "engine/model/anim_time.h"
#include "engine/model/model_cache.h"
#include "engine/model/model_mutator.h"
#include "engine/model/model_rendering.h"
#include "engine/hooks.h"
#include "engine/model/edit_data_handler.h"
#include "platform/gfx/canvas.h"
#include "tests/engine/model/anim_test_support.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/engine/model/precache_test_support.h"
#include "tests/support/ident_text.h"
#include "tests/support/scoped_hook.h"
#include "tests/support/temp_tree.h"

namespace {
const Vector3f VNULL = {0.0f, 0.0f, 0.0f};

// Every test starts with empty tables, the cache's lists, frame 1 and
// animation time 0, and puts the settings back afterwards.
class PrecacheTest : public ::testing::Test {
protected:
  ULONG pt_ulFrame = 0;
  BOOL pt_bCache = 0;
  BOOL pt_bAnimations = 0;
  Time pt_tm;
  std::vector<CModelInstance *> pt_apmi;
  std::vector<Ptr<CModelConfiguration>> pt_apmc;

  void SetUp() override {
    RegisterModelTestTypes();
    pt_ulFrame = gfx_ulFrameNumber;
    pt_bCache = mdl_bCacheAnimations;
    pt_bAnimations = mdl_bAllowAnimations;
    pt_tm = anmGetCurrentTime();
    mdlStartModelCacheService();
    gfx_ulFrameNumber = 1;
    anmSetCurrentTime(Time(0));
    mdlResetPrecache();
  }
  void TearDown() override {
    mdlResetPrecache();
    mdlSetFadeDistance(-1.0f);
    for (CModelInstance *pmi : pt_apmi) {
      mdlReleaseModelInstanceCache(pmi->mi_pmicCache);
      mdlDeleteModelInstance(pmi);
    }
    pt_apmc.clear();
    mdlStopModelCacheService();
    gfx_ulFrameNumber = pt_ulFrame;
    mdl_bCacheAnimations = pt_bCache;
    mdl_bAllowAnimations = pt_bAnimations;
    anmSetCurrentTime(pt_tm);
  }

  // The configuration lives until the test ends.
  CModelConfiguration *Keep(CModelConfiguration *pmc) {
    pt_apmc.emplace_back(pmc);
    return pmc;
  }
  CModelInstance *NewInstance(CModelConfiguration *pmc, const Vector3f &vStretch = {1.0f, 1.0f, 1.0f}) {
    CModelInstance *pmi = mdlNewModelInstance();
    pmi->mi_pmcConfiguration = pmc;
    pmi->mi_vStretch = vStretch;
    pt_apmi.push_back(pmi);
    return pmi;
  }
  static void Precache(CModelInstance *pmi, FLOAT fDistance = 0.0f) {
    mdlResetPrecache();
    PrecacheModelData(pmi, MTH_IDENTITY34, fDistance);
  }
  static IDENT BoneName(INDEX i) { return mdlGetPrecachedBone(i).pb_psb->sb_idName; }
};

// An editor that has every resource with edit data open.
class CEditingEverything : public IModelEditDataHandler {
public:
  BOOL IsBeingEdited(CObject *) override { return TRUE; }
  void Release(CObject *pobjEditData) override { memDeleteObject(pobjEditData); }
};

void ExpectVector(const Vector3f &v, const Vector3f &vExpected, const char *strWhat) {
  EXPECT_NEAR(v.x, vExpected.x, 1e-5f) << strWhat;
  EXPECT_NEAR(v.y, vExpected.y, 1e-5f) << strWhat;
  EXPECT_NEAR(v.z, vExpected.z, 1e-5f) << strWhat;
}
}  // namespace

TEST_F(PrecacheTest, AnInstanceWithoutConfigurationIsOneEmptyModel) {
  CModelInstance *pmi = NewInstance(nullptr);
  Precache(pmi);
  ASSERT_EQ(mdlGetPrecachedModelCount(), 2);
  EXPECT_EQ(mdlGetPrecachedBoneCount(), 1);
  EXPECT_EQ(mdlGetPrecachedMeshCount(), 0);
  const PrecachedModel &pm0 = mdlGetPrecachedModel(0);
  EXPECT_EQ(pm0.pm_iParentBone, -1);
  EXPECT_EQ(pm0.pm_iParentModel, -1);
  EXPECT_EQ(pm0.pm_iFirstEditedMesh, -1);
  EXPECT_EQ(pm0.pm_ctBones, 1);
  const PrecachedModel &pm1 = mdlGetPrecachedModel(1);
  EXPECT_EQ(pm1.pm_pmi, pmi);
  EXPECT_EQ(pm1.pm_iParentBone, 0);
  EXPECT_EQ(pm1.pm_ctBones, 0);
  EXPECT_NE(pm1.pm_bAnimated, FALSE);
  // Nothing to evaluate: the cache is not asked.
  EXPECT_EQ(mdlGetCurrentModelInstanceCache(), nullptr);
  EXPECT_EQ(pmi->mi_pmicCache, nullptr);
  mdlResetPrecache();
  EXPECT_EQ(mdlGetPrecachedModelCount(), 0);
  EXPECT_EQ(mdlGetPrecachedBoneCount(), 0);
}

TEST_F(PrecacheTest, AHierarchyGathersVisibleChildrenOnBonesTheParentHas) {
  CSkeleton *pskl = NewTestSkeleton({{"Root", "", VNULL}, {"Arm", "Root", {0.0f, 1.0f, 0.0f}}});
  CModelConfiguration *pmcLeaf = Keep(NewTestConfiguration(nullptr, {NewTestMesh({1e6f}, 1000.0f, 0.0f)}));
  CModelConfiguration *pmcRoot = Keep(NewTestConfiguration(pskl, {NewTestMesh({1e6f}, 1000.0f, 0.0f)}));
  CModelConfigChild *pmccArm = AddTestChild(pmcRoot->mc_cmiChildren, "Arm", pmcLeaf, {0.0f, 0.0f, 2.0f});
  AddTestChild(pmcRoot->mc_cmiChildren, "Arm", pmcLeaf)->mcc_bHidden = TRUE;
  AddTestChild(pmcRoot->mc_cmiChildren, "Leg", pmcLeaf);
  AddTestChild(pmcRoot->mc_cmiChildren, "", nullptr);
  // A configuration inside itself would be gathered without end.
  CModelConfigChild *pmccSelf = AddTestChild(pmcRoot->mc_cmiChildren, "", pmcRoot);
  CModelInstance *pmi = NewInstance(pmcRoot);
  Precache(pmi);

  ASSERT_EQ(mdlGetPrecachedModelCount(), 3);
  const PrecachedModel &pmRoot = mdlGetPrecachedModel(1);
  EXPECT_EQ(pmRoot.pm_pmccChild, nullptr);
  EXPECT_EQ(pmRoot.pm_iParentBone, 0);
  EXPECT_EQ(pmRoot.pm_iFirstBone, 1);
  EXPECT_EQ(pmRoot.pm_ctBones, 2);
  EXPECT_EQ(pmRoot.pm_ctMeshes, 1);
  EXPECT_EQ(pmRoot.pm_pslod, &pskl->skl_aslodSkeletonLODs[0]);
  const PrecachedModel &pmArm = mdlGetPrecachedModel(2);
  EXPECT_EQ(pmArm.pm_pmccChild, pmccArm);
  EXPECT_EQ(pmArm.pm_pmi, &pmccArm->mcc_miChild);
  EXPECT_EQ(pmArm.pm_iParentModel, 1);
  EXPECT_EQ(pmArm.pm_iParentBone, 2);
  EXPECT_EQ(pmArm.pm_iFirstMesh, 1);
  EXPECT_EQ(pmArm.pm_ctMeshes, 1);
  EXPECT_EQ(pmArm.pm_ctBones, 0);

  ASSERT_EQ(mdlGetPrecachedBoneCount(), 3);
  EXPECT_EQ(mdlGetPrecachedBone(0).pb_psb, nullptr);
  EXPECT_EQ(mdlGetPrecachedBone(1).pb_iParent, 0);
  EXPECT_EQ(BoneName(1), Id("Root"));
  EXPECT_EQ(mdlGetPrecachedBone(2).pb_iParent, 1);
  EXPECT_EQ(mdlGetPrecachedBone(2).pb_iModel, 1);
  EXPECT_EQ(mdlFindPrecachedBone(Id("Arm")), 2);
  EXPECT_EQ(mdlFindPrecachedBone(Id("Leg")), -1);
  ASSERT_EQ(mdlGetPrecachedMeshCount(), 2);
  EXPECT_EQ(mdlGetPrecachedMesh(1).pms_iModel, 2);
  EXPECT_EQ(mdlGetPrecachedMesh(1).pms_iFirstSurface, 1);
  EXPECT_EQ(mdlGetPrecachedSurface(1).ps_iMesh, 1);

  // At rest every skinning matrix is the identity, and the child sits on
  // the arm's end, moved by its offset.
  for (INDEX b = 0; b < 3; b++) {
    EXPECT_TRUE(MatrixNear(mdlGetCurrentModelInstanceCache()->mic_amBoneTransform[b], MTH_IDENTITY34)) << b;
  }
  Matrix34f mArm;
  mdlGetBoneAbsoluteMatrix(2, mArm);
  ExpectVector(Translation(mArm), {0.0f, 1.0f, 0.0f}, "arm");
  ExpectVector(Translation(pmArm.pm_mPlacement), {0.0f, 1.0f, 2.0f}, "child");
  // Let go of the loop of references, so both are freed.
  pmccSelf->mcc_miChild.mi_pmcConfiguration = nullptr;
}

TEST_F(PrecacheTest, MutatorChildrenComeFirstAndKeepTheFadeDistance) {
  CModelConfiguration *pmcLeaf = Keep(NewTestConfiguration(nullptr, {NewTestMesh({1e6f}, 100.0f, 10.0f)}));
  CModelConfiguration *pmcRoot = Keep(NewTestConfiguration(nullptr, {}));
  CModelConfigChild *pmccConfig = AddTestChild(pmcRoot->mc_cmiChildren, "", pmcLeaf);
  CModelInstance *pmi = NewInstance(pmcRoot);
  pmi->mi_pmmMutator = static_cast<CModelMutator *>(mdCreateObject(mdGetType<CModelMutator>()).mp_pvObject);
  CModelConfigChild *pmccMutator = AddTestChild(pmi->mi_pmmMutator->mm_cmiChildren, "", pmcLeaf);
  // Level distance 0, fade distance 95: the mutator's child fades, the
  // configuration's child is faded by the level distance.
  mdlSetFadeDistance(95.0f);
  Precache(pmi);
  ASSERT_EQ(mdlGetPrecachedModelCount(), 4);
  EXPECT_EQ(mdlGetPrecachedModel(2).pm_pmccChild, pmccMutator);
  EXPECT_EQ(mdlGetPrecachedModel(3).pm_pmccChild, pmccConfig);
  ASSERT_EQ(mdlGetPrecachedMeshCount(), 2);
  EXPECT_FLOAT_EQ(mdlGetPrecachedMesh(0).pms_fFade, 0.5f);
  EXPECT_FLOAT_EQ(mdlGetPrecachedMesh(1).pms_fFade, 1.0f);
}

TEST_F(PrecacheTest, MeshesAreCulledFadedAndGivenALevelByDistance) {
  const struct {
    FLOAT fDistance, fStretch, fCull, fCullOverride, fLengthOverride;
    INDEX iLOD;  // -1: not gathered
    FLOAT fFade;
  } acases[] = {
      {95.0f, 1.0f, 100.0f, -1.0f, -1.0f, 1, 0.5f},
      {80.0f, 1.0f, 100.0f, -1.0f, -1.0f, 1, 1.0f},
      {40.0f, 1.0f, 100.0f, -1.0f, -1.0f, 0, 1.0f},
      {100.0f, 1.0f, 100.0f, -1.0f, -1.0f, -1, 0.0f},
      // A stretch of 2 halves every distance.
      {190.0f, 2.0f, 100.0f, -1.0f, -1.0f, 1, 0.5f},
      {190.0f, -2.0f, 100.0f, -1.0f, -1.0f, 1, 0.5f},
      // Beyond the last level the last one is used.
      {170.0f, 1.0f, 200.0f, -1.0f, -1.0f, 1, 1.0f},
      // A negative cull distance hides the mesh everywhere.
      {0.0f, 1.0f, -1.0f, -1.0f, -1.0f, -1, 0.0f},
      // The overrides: a smaller cull distance, another fade length.
      {85.0f, 1.0f, 100.0f, 90.0f, -1.0f, 1, 0.5f},
      {85.0f, 1.0f, 100.0f, 120.0f, -1.0f, 1, 1.0f},
      {90.0f, 1.0f, 100.0f, -1.0f, 20.0f, 1, 0.5f},
      {95.0f, 1.0f, 100.0f, -1.0f, 0.0f, 1, 1.0f},
  };
  for (const auto &c : acases) {
    CMesh *pmsh = NewTestMesh({60.0f, 150.0f}, c.fCull, 10.0f);
    CModelInstance *pmi = NewInstance(Keep(NewTestConfiguration(nullptr, {pmsh})), {c.fStretch, 1.0f, 1.0f});
    mdlResetPrecache();
    mdlSetCullDistance(c.fCullOverride);
    mdlSetFadeLength(c.fLengthOverride);
    PrecacheModelData(pmi, MTH_IDENTITY34, c.fDistance);
    if (c.iLOD == -1) {
      EXPECT_EQ(mdlGetPrecachedMeshCount(), 0) << c.fDistance;
      continue;
    }
    ASSERT_EQ(mdlGetPrecachedMeshCount(), 1) << c.fDistance;
    EXPECT_EQ(mdlGetPrecachedMesh(0).pms_prml, pmsh->msh_prmRender->GetLOD(c.iLOD)) << c.fDistance;
    EXPECT_FLOAT_EQ(mdlGetPrecachedMesh(0).pms_fFade, c.fFade) << c.fDistance;
    EXPECT_EQ(mdlGetPrecachedMesh(0).pms_ctSurfaces, 1);
  }
  // The reset clears the overrides.
  mdlResetPrecache();
  EXPECT_EQ(mdlGetCullDistance(), -1.0f);
  EXPECT_EQ(mdlGetFadeLength(), -1.0f);
}

TEST_F(PrecacheTest, SurfacesTakeTheFirstMatchingModifierAndNameTheirBones) {
  CSkeleton *pskl = NewTestSkeleton({{"Root", "", VNULL}, {"Arm", "Root", {0.0f, 1.0f, 0.0f}}});
  CMesh *pmsh = NewTestMesh({1e6f}, 1000.0f, 0.0f);
  CRenderMeshSurface &rms = pmsh->msh_prmRender->rm_aMeshLODs[0].rml_armsecSections[0].rmsec_amsrfSurfaces[0];
  rms.rms_aidWeightMaps.Push(Id("Arm"));
  rms.rms_aidWeightMaps.Push(Id("Tail"));
  CModelConfiguration *pmc = Keep(NewTestConfiguration(pskl, {pmsh}));
  CModelInstance *pmi = NewInstance(pmc);
  // The arm posed away from its rest: its skinning matrix is no identity.
  pskl->skl_aslodSkeletonLODs[0].slod_asbBones[1].sb_qvRelPlacement.v = {0.0f, 3.0f, 0.0f};
  Precache(pmi);
  ASSERT_EQ(mdlGetPrecachedWeightMapCount(), 2);
  EXPECT_EQ(mdlGetPrecachedSurface(0).ps_iFirstWeightMap, 0);
  EXPECT_EQ(mdlGetPrecachedSurface(0).ps_ctWeightMaps, 2);
  EXPECT_EQ(mdlGetPrecachedWeightMap(0).pwm_iBone, 2);
  EXPECT_EQ(mdlGetPrecachedWeightMap(1).pwm_iBone, -1);
  mdlComputeWeightMapMatrices();
  ExpectVector(Translation(mdlGetWeightMapMatrix(0)), {0.0f, 2.0f, 0.0f}, "arm");
  EXPECT_EQ(mdlGetWeightMapMatrix(1), MTH_IDENTITY34);

  // Without animations nothing names bones or morphs.
  mdl_bAllowAnimations = 0;
  Precache(pmi);
  EXPECT_EQ(mdlGetPrecachedWeightMapCount(), 0);
  EXPECT_EQ(mdlGetPrecachedSurface(0).ps_ctWeightMaps, 0);
  EXPECT_EQ(mdlGetPrecachedModel(1).pm_bAnimated, FALSE);
}

TEST_F(PrecacheTest, ASecondDrawAtTheSameTimeReusesTheBoneTransforms) {
  CSkeleton *pskl = NewTestSkeleton({{"Root", "", VNULL}, {"Arm", "Root", {0.0f, 1.0f, 0.0f}}});
  CMesh *pmsh = NewTestMesh({1e6f}, 1000.0f, 0.0f);
  CModelInstance *pmi = NewInstance(Keep(NewTestConfiguration(pskl, {pmsh})));
  Vector3f &vArm = pskl->skl_aslodSkeletonLODs[0].slod_asbBones[1].sb_qvRelPlacement.v;
  // The arm's rest position moves after each draw: a recompute shows it in
  // the arm's skinning matrix, a reuse keeps the earlier one.
  const auto ArmShift = [&](void) {
    Precache(pmi);
    const FLOAT fShift = Translation(mdlGetCurrentModelInstanceCache()->mic_amBoneTransform[2]).y;
    vArm.y += 1.0f;
    return fShift;
  };
  EXPECT_FLOAT_EQ(ArmShift(), 0.0f);
  EXPECT_EQ(mdlGetCurrentModelInstanceCache(), pmi->mi_pmicCache);
  EXPECT_FLOAT_EQ(ArmShift(), 0.0f);
  // Another animation time recomputes.
  anmSetCurrentTime(Time::FromSeconds(0.5f));
  EXPECT_FLOAT_EQ(ArmShift(), 2.0f);
  EXPECT_FLOAT_EQ(ArmShift(), 2.0f);
  // So does a change of the queue.
  AddPlayedList(pmi->mi_aqAnimQueue, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(ArmShift(), 4.0f);
  EXPECT_FLOAT_EQ(ArmShift(), 4.0f);
  // Any morph forces a recompute every time.
  CStaticArray<CSurfaceMorphMap> &asmm =
      pmsh->msh_prmRender->rm_aMeshLODs[0].rml_armsecSections[0].rmsec_amsrfSurfaces[0].rms_asmmMorphs;
  asmm.New(1);
  CSurfaceMorphMap &smm = asmm[0];
  smm.smm_idMorphMap = Id("Smile");
  EXPECT_FLOAT_EQ(ArmShift(), 6.0f);
  EXPECT_FLOAT_EQ(ArmShift(), 7.0f);
  ASSERT_EQ(mdlGetPrecachedMorphCount(), 1);
  EXPECT_EQ(mdlGetPrecachedMorph(0).pmo_psmm, &smm);
  // Without a cache nothing is reused.
  mdl_bCacheAnimations = 0;
  EXPECT_FLOAT_EQ(ArmShift(), 8.0f);
  EXPECT_EQ(mdlGetCurrentModelInstanceCache(), mdlGetNeutralModelInstanceCache());
}

TEST_F(PrecacheTest, BonesWhoseParentIsMissingOrLaterAreLeftOut) {
  // "Hand" names a parent that comes after it, "Stray" one that does not
  // exist: both are left out, with the bones below them, and the child on
  // "Wrist" still hangs on the right bone.
  CSkeleton *pskl = NewTestSkeleton({{"Root", "", VNULL},
                                     {"Hand", "Wrist", VNULL},
                                     {"Stray", "Nowhere", VNULL},
                                     {"Finger", "Stray", VNULL},
                                     {"Wrist", "Root", {1.0f, 0.0f, 0.0f}}});
  CModelConfiguration *pmcLeaf = Keep(NewTestConfiguration(nullptr, {}));
  CModelConfiguration *pmcRoot = Keep(NewTestConfiguration(pskl, {}));
  AddTestChild(pmcRoot->mc_cmiChildren, "Wrist", pmcLeaf);
  AddTestChild(pmcRoot->mc_cmiChildren, "Finger", pmcLeaf);
  Precache(NewInstance(pmcRoot));
  ASSERT_EQ(mdlGetPrecachedBoneCount(), 3);
  EXPECT_EQ(BoneName(1), Id("Root"));
  EXPECT_EQ(BoneName(2), Id("Wrist"));
  EXPECT_EQ(mdlGetPrecachedBone(2).pb_iParent, 1);
  ASSERT_EQ(mdlGetPrecachedModelCount(), 3);
  EXPECT_EQ(mdlGetPrecachedModel(2).pm_iParentBone, 2);
  // The lookup counts from the model's first bone over the kept bones.
  const PrecachedModel &pm = mdlGetPrecachedModel(1);
  ASSERT_EQ(pm.pm_ctLookup, 2);
  for (INDEX j = 0; j < pm.pm_ctLookup; j++) {
    EXPECT_EQ(BoneName(pm.pm_iFirstBone + pm.pm_pblLookup[j].bl_iBoneIndex), pm.pm_pblLookup[j].bl_idBoneName);
  }
  ExpectVector(Translation(mdlGetPrecachedModel(2).pm_mPlacement), {1.0f, 0.0f, 0.0f}, "child");
}

TEST_F(PrecacheTest, ABoneQueryKeepsOnlyTheChainToTheRoot) {
  CSkeleton *pskl = NewTestSkeleton({{"Root", "", VNULL},
                                     {"Leg", "Root", {0.0f, -1.0f, 0.0f}},
                                     {"Arm", "Root", {1.0f, 0.0f, 0.0f}},
                                     {"Hand", "Arm", {1.0f, 0.0f, 0.0f}}});
  CSkeleton *psklChild = NewTestSkeleton({{"Grip", "", VNULL}, {"Tip", "Grip", {0.0f, 0.0f, 1.0f}}});
  CModelConfiguration *pmcChild = Keep(NewTestConfiguration(psklChild, {NewTestMesh({1e6f}, 1000.0f, 0.0f)}));
  CModelConfiguration *pmcRoot = Keep(NewTestConfiguration(pskl, {NewTestMesh({1e6f}, 1000.0f, 0.0f)}));
  AddTestChild(pmcRoot->mc_cmiChildren, "Hand", pmcChild, {0.0f, 2.0f, 0.0f});
  CModelInstance *pmi = NewInstance(pmcRoot, {2.0f, 2.0f, 2.0f});
  PrecacheModelDataForBone(pmi, Id("Tip"), MTH_IDENTITY34, 0.0f);

  const char *astrChain[] = {"Root", "Arm", "Hand", "Grip", "Tip"};
  ASSERT_EQ(mdlGetPrecachedBoneCount(), 6);
  EXPECT_EQ(mdlGetPrecachedBone(0).pb_iParent, -1);
  for (INDEX k = 1; k < 6; k++) {
    EXPECT_EQ(BoneName(k), Id(astrChain[k - 1])) << k;
    EXPECT_EQ(mdlGetPrecachedBone(k).pb_iParent, k - 1) << k;
  }
  ASSERT_EQ(mdlGetPrecachedModelCount(), 3);
  const INDEX actBones[3] = {1, 3, 2}, aiFirst[3] = {0, 1, 4};
  for (INDEX i = 0; i < 3; i++) {
    const PrecachedModel &pm = mdlGetPrecachedModel(i);
    EXPECT_EQ(pm.pm_ctBones, actBones[i]) << i;
    EXPECT_EQ(pm.pm_iFirstBone, aiFirst[i]) << i;
    EXPECT_EQ(pm.pm_ctMeshes, 0) << i;
    if (i == 0) continue;
    ASSERT_EQ(pm.pm_ctLookup, actBones[i]) << i;
    for (INDEX j = 0; j < pm.pm_ctLookup; j++) {
      EXPECT_EQ(BoneName(pm.pm_iFirstBone + pm.pm_pblLookup[j].bl_iBoneIndex), pm.pm_pblLookup[j].bl_idBoneName);
    }
  }
  EXPECT_EQ(mdlGetPrecachedModel(2).pm_iParentBone, 3);
  // The instance's own record is left alone.
  EXPECT_EQ(mdlGetCurrentModelInstanceCache(), mdlGetNeutralModelInstanceCache());
  // The tip: the hand at (2, 0, 0), the offset (0, 2, 0), the tip (0, 0, 1),
  // all stretched by 2.
  Matrix34f mTip;
  mdlGetBoneAbsoluteMatrix(5, mTip);
  ExpectVector(Translation(mdlGetPrecachedModel(2).pm_mPlacement * mTip), {4.0f, 4.0f, 2.0f}, "tip");

  // A name no bone has leaves nothing evaluated.
  mdlResetPrecache();
  PrecacheModelDataForBone(pmi, Id("Nose"), MTH_IDENTITY34, 0.0f);
  EXPECT_EQ(mdlGetPrecachedBoneCount(), 7);
  EXPECT_EQ(mdlGetPrecachedMeshCount(), 2);
  EXPECT_EQ(mdlGetCurrentModelInstanceCache(), nullptr);
}

TEST_F(PrecacheTest, AnAnimatedBoneIsPlacedByItsEnvelope) {
  // A quarter turn about y on the root moves the tip from (0, 0, -2) to
  // (-2, 0, 0).
  const FLOAT fHalf = std::sqrt(0.5f);
  const Quaternion4f qTurn = {0.0f, fHalf, 0.0f, fHalf};
  CSkeleton *pskl = NewTestSkeleton({{"Root", "", VNULL}, {"Tip", "Root", {0.0f, 0.0f, -2.0f}}});
  CModelConfiguration *pmc = Keep(NewTestConfiguration(pskl, {}));
  SetHostAnimSets(*pmc->mc_pmahAnimHost,
                  {NewAnimSet({NewAnimation("Turn", 0, 30, {NewQuatEnvelope("Root", {{0, qTurn}, {30, qTurn}})})})});
  CModelInstance *pmi = NewInstance(pmc);
  AddPlayedList(pmi->mi_aqAnimQueue, 0.0f, 0.0f);
  AddPlayedAnim(pmi->mi_aqAnimQueue, 0, "Turn", 0.0f);
  anmSetCurrentTime(Time::FromSeconds(0.25f));

  // A bone query: the tip's model placement times its absolute matrix.
  PrecacheModelDataForBone(pmi, Id("Tip"), MTH_IDENTITY34, 0.0f);
  const INDEX iTip = mdlFindPrecachedBone(Id("Tip"));
  ASSERT_EQ(iTip, 2);
  Matrix34f mTip;
  mdlGetBoneAbsoluteMatrix(iTip, mTip);
  mTip = mdlGetPrecachedModel(mdlGetPrecachedBone(iTip).pb_iModel).pm_mPlacement * mTip;
  const Matrix34f mExpected = {{0.0f, 0.0f, 1.0f, -2.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f}};
  EXPECT_TRUE(MatrixNear(mTip, mExpected)) << Translation(mTip).x << " " << Translation(mTip).z;
  // The instance's own bone query gives the same and empties the tables.
  mdlResetPrecache();
  Matrix34f mQueried;
  EXPECT_TRUE(pmi->GetBoneMatrix(Id("Tip"), mQueried));
  EXPECT_TRUE(MatrixNear(mQueried, mExpected));
  EXPECT_EQ(mdlFindPrecachedBone(Id("Tip")), -1);
  EXPECT_FALSE(pmi->GetBoneMatrix(Id("Nowhere"), mQueried));
  EXPECT_TRUE(MatrixNear(mQueried, MTH_IDENTITY34));

  // Drawn, the model is animated and the tip skins by the same turn.
  Precache(pmi);
  EXPECT_EQ(mdlGetPrecachedModel(1).pm_bAnimated, TRUE);
  Matrix34f mAbsolute;
  mdlGetBoneAbsoluteMatrix(2, mAbsolute);
  EXPECT_TRUE(MatrixNear(mAbsolute, mExpected));
  // Without animations the rest pose is drawn.
  mdl_bAllowAnimations = 0;
  anmSetCurrentTime(Time::FromSeconds(0.5f));
  Precache(pmi);
  EXPECT_EQ(mdlGetPrecachedModel(1).pm_bAnimated, FALSE);
  mdlGetBoneAbsoluteMatrix(2, mAbsolute);
  ExpectVector(Translation(mAbsolute), {0.0f, 0.0f, -2.0f}, "rest");
}

TEST_F(PrecacheTest, EditedMeshesAndMeshesWithoutRenderMeshAreKeptApart) {
  CEditingEverything ee;
  CScopedHook shMesh(mdl_pehMeshEditData, &ee);
  CScopedHook shSkeleton(mdl_pehSkeletonEditData, &ee);
  CMesh *pmshEdited = NewTestMesh({1e6f}, 1000.0f, 0.0f);
  pmshEdited->msh_pemEdit = NewObject<CEditMesh>();
  CMesh *pmshBare = NewObject<CMesh>();
  CSkeleton *pskl = NewTestSkeleton({{"Root", "", VNULL}});
  CModelConfiguration *pmc =
      Keep(NewTestConfiguration(pskl, {pmshEdited, pmshBare, NewTestMesh({1e6f}, 1000.0f, 0.0f)}));
  CModelInstance *pmi = NewInstance(pmc, {4.0f, 1.0f, 1.0f});
  Precache(pmi, 20.0f);
  ASSERT_EQ(mdlGetPrecachedEditedMeshCount(), 1);
  EXPECT_EQ(mdlGetPrecachedEditedMesh(0).pem_pmsh, pmshEdited);
  EXPECT_EQ(mdlGetPrecachedEditedMesh(0).pem_iModel, 1);
  EXPECT_FLOAT_EQ(mdlGetPrecachedEditedMesh(0).pem_fLODDistance, 5.0f);
  EXPECT_EQ(mdlGetMissingRenderMeshCount(), 1);
  EXPECT_EQ(mdlGetPrecachedMeshCount(), 1);
  EXPECT_EQ(mdlGetPrecachedModel(1).pm_iFirstEditedMesh, 0);
  EXPECT_EQ(mdlGetPrecachedModel(1).pm_ctEditedMeshes, 1);
  // A skeleton open in an editor gives no level, so no bones.
  pskl->skl_pesEdit = NewObject<CEditSkeleton>();
  Precache(pmi);
  EXPECT_EQ(mdlGetPrecachedModel(1).pm_pslod, nullptr);
  EXPECT_EQ(mdlGetPrecachedBoneCount(), 1);
  mdlResetPrecache();
  EXPECT_EQ(mdlGetMissingRenderMeshCount(), 0);
}

TEST_F(PrecacheTest, SteadyDrawingAllocatesNothing) {
  CSkeleton *pskl = NewTestSkeleton({{"Root", "", VNULL}, {"Arm", "Root", {0.0f, 1.0f, 0.0f}}});
  CModelConfiguration *pmcLeaf = Keep(NewTestConfiguration(nullptr, {NewTestMesh({1e6f}, 1000.0f, 0.0f)}));
  CModelConfiguration *pmc = Keep(NewTestConfiguration(pskl, {NewTestMesh({1e6f}, 1000.0f, 0.0f)}));
  AddTestChild(pmc->mc_cmiChildren, "Arm", pmcLeaf);
  CModelInstance *pmi = NewInstance(pmc);
  // Each draw at a new time evaluates the bones again.
  const auto Draw = [&](FLOAT fTime) {
    anmSetCurrentTime(Time::FromSeconds(fTime));
    gfx_ulFrameNumber++;
    Precache(pmi);
    mdlComputeWeightMapMatrices();
    mdlResetPrecache();
  };
  Draw(0.1f);
  Draw(0.2f);
  // The tables' storage is untyped: every block made or freed counts there.
  const CDataTypeMemory &mc = mdGetUnknownType()->dt_mcMemory;
  const SLONG ctChanges = memReadCounters(mc).dtm_ctChanges;
  const size_t slUsed = memGetStatistics().ms_slUsedBytes;
  Draw(0.3f);
  Draw(0.4f);
  EXPECT_EQ(memReadCounters(mc).dtm_ctChanges, ctChanges);
  EXPECT_EQ(memGetStatistics().ms_slUsedBytes, slUsed);
}

namespace {
class ConfigurationSharingGather : public PrecacheTest {};
}  // namespace

// Forty levels read from a file, each showing the next one twice: every
// child is gathered once, not once for each of the 2^40 paths down to the
// last; the two children of a level are both gathered.
TEST_F(ConfigurationSharingGather, ALatticeOfChildrenIsGatheredOnce) {
  CTempTree tt;
  const std::string strPath = "$" + tt.Path("lattice.mdl");
  {
    CModelConfiguration *pmcNext = NewTestConfiguration(nullptr, {NewTestMesh({1e6f}, 1000.0f, 0.0f)});
    for (INDEX i = 0; i < 40; i++) {
      CModelConfiguration *pmc = NewTestConfiguration(nullptr, {});
      AddTestChild(pmc->mc_cmiChildren, "", pmcNext);
      AddTestChild(pmc->mc_cmiChildren, "", pmcNext);
      pmcNext = pmc;
    }
    SaveResourceFile(strPath, pmcNext);
  }
  CResourceFile *prf = LoadResourceFile(strPath);
  ASSERT_NE(prf, nullptr);
  CModelConfiguration *pmcRead = dynamic_cast<CModelConfiguration *>(prf->GetDefaultResource().Get());
  ASSERT_NE(pmcRead, nullptr);
  CModelInstance *pmi = NewInstance(pmcRead);
  Precache(pmi);
  // The world, the root and both children of each of the forty levels.
  ASSERT_EQ(mdlGetPrecachedModelCount(), 82);
  CModelConfiguration *pmcLevel = pmcRead;
  for (INDEX iLevel = 0; iLevel < 40; iLevel++) {
    for (INDEX iChild = 0; iChild < 2; iChild++) {
      INDEX ct = 0;
      for (INDEX i = 2; i < 82; i++) ct += mdlGetPrecachedModel(i).pm_pmccChild == pmcLevel->mc_cmiChildren[iChild];
      EXPECT_EQ(ct, 1) << iLevel << " " << iChild;
    }
    pmcLevel = pmcLevel->mc_cmiChildren[0]->mcc_miChild.GetConfiguration();
  }
  // The last level's mesh, once for each of the two children showing it.
  EXPECT_EQ(mdlGetPrecachedMeshCount(), 2);
  mdlResetPrecache();
  mdlReleaseModelInstanceCache(pmi->mi_pmicCache);
  mdlDeleteModelInstance(pmi);
  pt_apmi.clear();
  memDeleteObject(prf);
}
