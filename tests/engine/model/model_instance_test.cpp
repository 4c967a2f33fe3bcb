#include "engine/model/model_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/euler.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/walk/clone.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_envelope_provider.h"
#include "engine/model/model_mutator.h"
#include "engine/render/shader_modifier.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/recording_gfx_layer.h"

namespace {
constexpr Box3f EMPTY_BOX = {3.0e38f, 3.0e38f, 3.0e38f, -3.0e38f, -3.0e38f, -3.0e38f};

SkeletonBone Bone(const char *strName, const char *strParent, FLOAT fLength, const QuatVect &qv) {
  SkeletonBone sb;
  sb.sb_idName = IDENT::FromText(strName);
  sb.sb_idParent = IDENT::FromText(strParent);
  sb.sb_fLength = fLength;
  sb.sb_qvRelPlacement = qv;
  return sb;
}

class ModelInstanceTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterModelTestTypes(); }

  // A configuration with a skeleton of two levels: level 0 (near) has the
  // root "Hips" (length 9) and "Arm" under it; level 1 (far) has "Hips"
  // again, placed elsewhere.
  static CModelConfiguration *NewSkinnedConfig(void) {
    CModelConfiguration *pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
    CSkeleton *pskl = new (mdGetType<CSkeleton>()) CSkeleton;
    pskl->skl_aslodSkeletonLODs.New(2);
    CSkeletonLOD &slodNear = pskl->skl_aslodSkeletonLODs[0];
    slodNear.slod_fMaxDistance = 10.0f;
    slodNear.slod_asbBones.Push(Bone("Hips", "", 9.0f, {MTH_IDENTITYQUAT, {1, 2, 3}}));
    slodNear.slod_asbBones.Push(Bone("Arm", "Hips", 2.0f, {mthEulerToQuat({0.5f, 0.25f, -0.125f}), {4, 5, 6}}));
    CSkeletonLOD &slodFar = pskl->skl_aslodSkeletonLODs[1];
    slodFar.slod_fMaxDistance = 100.0f;
    slodFar.slod_asbBones.Push(Bone("Hips", "", 9.0f, {MTH_IDENTITYQUAT, {7, 8, 9}}));
    pskl->RebuildLookupTables();
    pmc->mc_psklSkeletion = pskl;
    return pmc;
  }
};
}  // namespace

TEST_F(ModelInstanceTest, BoxFollowsTheStretch) {
  Ptr<CModelConfiguration> pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
  pmc->mc_boxBoundingBox = {-1, -2, -3, 1, 2, 3};
  const struct {
    Vector3f vStretch;
    Box3f boxExpected;
  } aCases[] = {
      {{1, 1, 1}, {-1, -2, -3, 1, 2, 3}},
      {{2, -1, 0.5f}, {-2, -2, -1.5f, 2, 2, 1.5f}},
      {{-3, 0, 1}, {-3, 0, -3, 3, 0, 3}},
  };
  CModelInstance *pmi = mdlNewModelInstance();
  pmi->mi_pmcConfiguration = pmc;
  for (const auto &c : aCases) {
    pmi->mi_vStretch = c.vStretch;
    EXPECT_EQ(mdlGetModelInstanceBox(pmi), c.boxExpected);
  }
  // Without a configuration: the empty box and one report, however often.
  pmi->mi_pmcConfiguration = nullptr;
  {
    CCodeGuardCounter cgc;
    EXPECT_EQ(mdlGetModelInstanceBox(pmi), EMPTY_BOX);
    EXPECT_EQ(mdlGetModelInstanceBox(pmi), EMPTY_BOX);
    EXPECT_EQ(cgc.Count(), 1);
  }
  mdlDeleteModelInstance(pmi);
  mdlDeleteModelInstance(nullptr);
}

TEST_F(ModelInstanceTest, TheAnimQueueFollowsItsInstance) {
  CModelInstance *pmi = mdlNewModelInstance();
  EXPECT_EQ(pmi->GetAnimQueue(), &pmi->mi_aqAnimQueue);
  EXPECT_EQ(pmi->mi_aqAnimQueue.maq_pmiModel, pmi);
  EXPECT_EQ(pmi->mi_vStretch, (Vector3f{1, 1, 1}));
  // The queue looks animations up in the configuration's host.
  EXPECT_EQ(pmi->mi_aqAnimQueue.GetAnimHost(), nullptr);
  Ptr<CModelConfiguration> pmc = NewSkinnedConfig();
  pmi->mi_pmcConfiguration = pmc;
  EXPECT_EQ(pmi->mi_aqAnimQueue.GetAnimHost(), pmc->mc_pmahAnimHost);
  EXPECT_EQ(pmi->mi_aqAnimQueue.GetAnimHostForEvaluation(), pmc->mc_pmahAnimHost);

  // A copy made by the metadata has a queue of its own that points at the
  // copy, and its own envelope provider made on request.
  pmi->GetEnvelopeProvider();
  pmi->mi_pmmMutator = static_cast<CModelMutator *>(mdCreateObject(mdGetType<CModelMutator>()).mp_pvObject);
  pmi->mi_psmlModifiers =
      static_cast<CShaderModifierList *>(mdCreateObject(mdGetType<CShaderModifierList>()).mp_pvObject);
  CMetaPointer mpCopy;
  mdCloneObject(mpCopy, CMetaPointer(mdGetType<CModelInstance>(), pmi));
  CModelInstance *pmiCopy = static_cast<CModelInstance *>(mpCopy.mp_pvObject);
  ASSERT_NE(pmiCopy, nullptr);
  EXPECT_EQ(pmiCopy->mi_aqAnimQueue.maq_pmiModel, pmiCopy);
  // A configuration that no file holds is copied with the instance.
  ASSERT_NE(pmiCopy->GetConfiguration(), nullptr);
  EXPECT_EQ(pmiCopy->GetConfiguration()->mc_psklSkeletion->skl_aslodSkeletonLODs.Count(), 2);
  EXPECT_EQ(pmiCopy->mi_pmepEnvProvider, nullptr);
  EXPECT_NE(pmiCopy->mi_pmmMutator, nullptr);
  EXPECT_NE(pmiCopy->mi_pmmMutator, pmi->mi_pmmMutator);
  mdlDeleteModelInstance(pmiCopy);
  mdlDeleteModelInstance(pmi);
  // Both let the configuration go.
  EXPECT_EQ(pmc->GetRefCount(), 1);

  CCodeGuardCounter cgc;
  EXPECT_EQ(CModelInstance::GetConfiguration(nullptr), nullptr);
  EXPECT_EQ(cgc.Count(), 1);
}

TEST_F(ModelInstanceTest, EnvelopeProviderSeesTheSkeleton) {
  CModelInstance *pmi = mdlNewModelInstance();
  CEnvelopeProvider *pep = pmi->GetEnvelopeProvider();
  ASSERT_NE(pep, nullptr);
  EXPECT_EQ(pmi->GetEnvelopeProvider(), pep);
  EXPECT_EQ(pep->mdGetDataType(), mdGetType<CModelEnvelopeProvider>());
  EXPECT_EQ(pep->GetAnimQueue(), &pmi->mi_aqAnimQueue);
  // Without a configuration: no host, no targets, neutral answers.
  EXPECT_EQ(pep->GetAnimHost(), nullptr);
  CStaticStackArray<CEnvelopeTarget> aet;
  pep->CollectTargets(aet);
  EXPECT_EQ(aet.Count(), 0);
  EXPECT_EQ(pep->GetTargetBox(IDENT::FromText("Hips")), EMPTY_BOX);
  EXPECT_EQ(pep->GetTargetMatrix(IDENT::FromText("Hips")), MTH_IDENTITY34);

  Ptr<CModelConfiguration> pmc = NewSkinnedConfig();
  pmi->mi_pmcConfiguration = pmc;
  EXPECT_EQ(pep->GetAnimHost(), pmc->mc_pmahAnimHost);
  pep->CollectTargets(aet);
  ASSERT_EQ(aet.Count(), 2);
  EXPECT_STREQ(aet[0].et_idTargetName.GetText(), "Hips");
  EXPECT_STREQ(aet[0].et_idParentTargetName.GetText(), "");
  EXPECT_STREQ(aet[1].et_idTargetName.GetText(), "Arm");
  EXPECT_STREQ(aet[1].et_idParentTargetName.GetText(), "Hips");

  // A bone lies along its negative z axis, a ninth of its length wide.
  EXPECT_EQ(pep->GetTargetBox(IDENT::FromText("Hips")), (Box3f{-0.5f, -0.5f, -9.0f, 0.5f, 0.5f, 0.0f}));
  EXPECT_EQ(pep->GetTargetBox(IDENT::FromText("Nothing")), EMPTY_BOX);
  // A root bone's relative placement is the placement given.
  Matrix34f m = MTH_IDENTITY34;
  m.m[3] = 5.0f;
  EXPECT_EQ(pep->GetTargetRelativeMatrix(IDENT::FromText("Hips"), m), m);
  EXPECT_EQ(pep->GetTargetRelativeMatrix(IDENT::FromText("Nothing"), m), m);
  mdlDeleteModelInstance(pmi);
}

TEST_F(ModelInstanceTest, ChannelDefaultsComeFromTheLastLevelWithTheBone) {
  CModelInstance *pmi = mdlNewModelInstance();
  CEnvelopeProvider *pep = pmi->GetEnvelopeProvider();
  CStaticStackArray<CChannelDefault> acd;
  // Without a skeleton the six channels are there, untouched.
  pep->CollectChannelDefaults(IDENT::FromText("Hips"), acd);
  ASSERT_EQ(acd.Count(), 6);
  Ptr<CModelConfiguration> pmc = NewSkinnedConfig();
  pmi->mi_pmcConfiguration = pmc;
  const Vector3f vArm = mthQuatToEuler(mthEulerToQuat({0.5f, 0.25f, -0.125f}));
  const struct {
    const char *strBone;
    std::vector<FLOAT> afExpected;
  } aCases[] = {
      {"Hips", {7, 8, 9, 0, 0, 0}},  // in both levels: the far one's
      {"Arm", {4, 5, 6, vArm.x, vArm.y, vArm.z}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strBone);
    acd.Clear();
    pep->CollectChannelDefaults(IDENT::FromText(c.strBone), acd);
    ASSERT_EQ(acd.Count(), 6);
    std::vector<std::string> astrNames;
    std::vector<FLOAT> afValues;
    for (INDEX i = 0; i < 6; i++) {
      astrNames.push_back(acd[i].cd_idName.GetText());
      afValues.push_back(acd[i].cd_fValue);
    }
    EXPECT_EQ(astrNames, (std::vector<std::string>{"Pos.X", "Pos.Y", "Pos.Z", "Rot.H", "Rot.P", "Rot.B"}));
    EXPECT_EQ(afValues, c.afExpected);
  }
  mdlDeleteModelInstance(pmi);
}

// An editor's bone marker is the placement marker: the placement's three
// axes, as long as the bone, in the colour of the selection.
TEST_F(ModelInstanceTest, BoneMarkersAreThePlacementsAxes) {
  CModelInstance *pmi = mdlNewModelInstance();
  pmi->mi_pmcConfiguration = NewSkinnedConfig();
  CEnvelopeProvider *pep = pmi->GetEnvelopeProvider();
  const Matrix34f m = {{0, 0, 1, 1, 0, 1, 0, 2, -1, 0, 0, 3}};
  ScopedRecordingGfxLayer rgl;
  pep->RenderTarget(m, IDENT::FromText("Hips"), TRUE, FALSE);
  ASSERT_EQ(rgl.Draws().size(), 3u);
  for (INDEX i = 0; i < 3; i++) {
    const LayerDraw &ld = rgl.Draws()[size_t(i)];
    ASSERT_EQ(ld.ld_avPositions.size(), 2u);
    EXPECT_EQ(ld.ld_mModel, MTH_IDENTITY34);
    EXPECT_EQ(ld.ld_avPositions[0], m.Column(3));
    EXPECT_EQ(ld.ld_avPositions[1], m.Column(3) + m.Column(i) * 9.0f) << i;
    EXPECT_EQ(ld.ld_colCurrent, 0xFFFF0000u);
  }
  mdlDeleteModelInstance(pmi);
}
