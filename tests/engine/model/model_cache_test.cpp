#include "engine/model/model_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/anim_time.h"
#include "engine/model/model_instance.h"
#include "platform/gfx/canvas.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/fresh_process.h"

namespace {
// Each test runs with the service's lists started, frame 1, animation time
// 0 and the default settings, and puts everything back afterwards.
class ModelCacheTest : public ::testing::Test {
protected:
  ULONG mct_ulFrame = 0;
  BOOL mct_bCache = 0;
  INDEX mct_ctMax = 0;
  Time mct_tm;
  std::vector<CModelInstance *> mct_apmi;

  void SetUp() override {
    RegisterModelTestTypes();
    mct_ulFrame = gfx_ulFrameNumber;
    mct_bCache = mdl_bCacheAnimations;
    mct_ctMax = mdl_ctMaxCachedModels;
    mct_tm = anmGetCurrentTime();
    // Fresh lists, even when an earlier test left the service running with
    // records on them.
    mdlStopModelCacheService();
    mdlStartModelCacheService();
    mdl_bCacheAnimations = 1;
    mdl_ctMaxCachedModels = 64;
    gfx_ulFrameNumber = 1;
    anmSetCurrentTime(Time(0));
  }
  void TearDown() override {
    for (CModelInstance *pmi : mct_apmi) {
      mdlReleaseModelInstanceCache(pmi->mi_pmicCache);
      mdlDeleteModelInstance(pmi);
    }
    mdlStopModelCacheService();
    gfx_ulFrameNumber = mct_ulFrame;
    mdl_bCacheAnimations = mct_bCache;
    mdl_ctMaxCachedModels = mct_ctMax;
    anmSetCurrentTime(mct_tm);
  }

  CModelInstance *NewInstance(void) {
    mct_apmi.push_back(mdlNewModelInstance());
    return mct_apmi.back();
  }
  // What precaching does with a record after filling it.
  static CModelInstanceCache *Fill(CModelInstance *pmi) {
    CModelInstanceCache *pmic = mdlGetModelInstanceCache(pmi);
    mdlTouchModelInstanceCache(pmic);
    return pmic;
  }
};
}  // namespace

TEST_F(ModelCacheTest, InstancesKeepTheirRecordsUntilCachingIsOffOrFull) {
  CModelInstanceCache *pmicNeutral = mdlGetNeutralModelInstanceCache();
  // Its initial values, before precaching in an earlier test wrote into it.
  ExpectInFreshProcess([] {
    CModelInstanceCache *pmicFresh = mdlGetNeutralModelInstanceCache();
    EXPECT_EQ(pmicFresh->mic_iLastAccess, -1);
    EXPECT_EQ(pmicFresh->mic_ulQueueAge, 0xFFFFFFFFu);
    EXPECT_EQ(pmicFresh->mic_tmLastAccess.value, -4294967296LL);
  });

  CModelInstance *apmi[3] = {NewInstance(), NewInstance(), NewInstance()};
  mdl_ctMaxCachedModels = 2;
  CModelInstanceCache *pmic0 = Fill(apmi[0]);
  CModelInstanceCache *pmic1 = Fill(apmi[1]);
  EXPECT_NE(pmic0, pmicNeutral);
  EXPECT_NE(pmic1, pmicNeutral);
  EXPECT_NE(pmic0, pmic1);
  EXPECT_EQ(apmi[0]->mi_pmicCache, pmic0);
  EXPECT_EQ(pmic0->mic_pmiOwner, apmi[0]);
  EXPECT_TRUE(pmic0->mic_bCacheUsed);
  EXPECT_EQ(mdlGetModelInstanceCache(apmi[0]), pmic0);
  // The third instance of the frame finds the cache full.
  EXPECT_EQ(mdlGetModelInstanceCache(apmi[2]), pmicNeutral);
  EXPECT_EQ(apmi[2]->mi_pmicCache, nullptr);
  EXPECT_EQ(mdlGetUsedModelInstanceCacheCount(), 2);

  // Touching the neutral record stamps nothing, and it is never valid.
  const INDEX iNeutralAccess = pmicNeutral->mic_iLastAccess;
  mdlTouchModelInstanceCache(pmicNeutral);
  EXPECT_EQ(pmicNeutral->mic_iLastAccess, iNeutralAccess);
  EXPECT_FALSE(mdlIsModelInstanceCacheValid(pmicNeutral));
  EXPECT_TRUE(mdlIsModelInstanceCacheValid(pmic0));

  // Off, every instance gets the neutral record and nothing is valid.
  mdl_bCacheAnimations = 0;
  for (CModelInstance *pmi : apmi) EXPECT_EQ(mdlGetModelInstanceCache(pmi), pmicNeutral);
  EXPECT_FALSE(mdlIsModelInstanceCacheValid(pmic0));
}

TEST_F(ModelCacheTest, TheLimitIsClampedAndWrittenBackAtEveryPurge) {
  // The frame of the last purge lives as long as the process: the purges
  // counted on here are those of a process where no earlier test purged.
  ExpectInFreshProcess([&] {
    CModelInstance *apmi[2] = {NewInstance(), NewInstance()};
    Fill(apmi[0]);
    Fill(apmi[1]);
    const struct {
      INDEX iSet, iRead, ctUsed;
    } acases[] = {
        {5000, 2048, 2},
        {2, 2, 2},
        // Below the number of records: every record is destroyed and its
        // instance forgets it; the asking instance then gets a fresh one.
        {1, 1, 1},
        {-3, 0, 0},
    };
    for (const auto &c : acases) {
      Fill(apmi[0]);
      Fill(apmi[1]);
      mdl_ctMaxCachedModels = c.iSet;
      gfx_ulFrameNumber++;
      mdlGetModelInstanceCache(apmi[0]);
      EXPECT_EQ(mdl_ctMaxCachedModels, c.iRead) << c.iSet;
      EXPECT_EQ(mdlGetUsedModelInstanceCacheCount(), c.ctUsed) << c.iSet;
      EXPECT_EQ(mdlGetFreeModelInstanceCacheCount(), 0) << c.iSet;
      if (c.iRead < 2) {
        EXPECT_EQ(apmi[1]->mi_pmicCache, nullptr) << c.iSet;
      }
    }
  });
}

TEST_F(ModelCacheTest, ARecordIsValidWhileTheAnimationTimeStays) {
  CModelInstance *pmi = NewInstance();
  anmSetCurrentTime(Time::FromSeconds(2.5f));
  CModelInstanceCache *pmic = mdlGetModelInstanceCache(pmi);
  EXPECT_FALSE(mdlIsModelInstanceCacheValid(pmic));
  gfx_ulFrameNumber = 7;
  mdlTouchModelInstanceCache(pmic);
  EXPECT_EQ(pmic->mic_iLastAccess, 7);
  EXPECT_EQ(pmic->mic_tmLastAccess.value, Time::FromSeconds(2.5f).value);
  EXPECT_TRUE(mdlIsModelInstanceCacheValid(pmic));
  anmSetCurrentTime(Time::FromSeconds(2.75f));
  EXPECT_FALSE(mdlIsModelInstanceCacheValid(pmic));
  anmSetCurrentTime(Time::FromSeconds(2.5f));
  EXPECT_TRUE(mdlIsModelInstanceCacheValid(pmic));
}

TEST_F(ModelCacheTest, RecordsNotFilledForTwoFramesGoBackToTheFreeList) {
  CModelInstance *pmiDrawn = NewInstance();
  CModelInstance *pmiIdle = NewInstance();
  CModelInstanceCache *pmicIdle = nullptr;
  for (ULONG ulFrame = 1; ulFrame <= 13; ulFrame++) {
    gfx_ulFrameNumber = ulFrame;
    Fill(pmiDrawn);
    if (ulFrame == 10) pmicIdle = Fill(pmiIdle);
    if (ulFrame == 12) {
      EXPECT_EQ(pmiIdle->mi_pmicCache, pmicIdle);
    }
  }
  // Released in frame 13: back on the free list, emptied and unstamped.
  EXPECT_EQ(pmiIdle->mi_pmicCache, nullptr);
  EXPECT_EQ(pmicIdle->mic_pmiOwner, nullptr);
  EXPECT_FALSE(pmicIdle->mic_bCacheUsed);
  EXPECT_EQ(pmicIdle->mic_iLastAccess, -1);
  EXPECT_EQ(pmicIdle->mic_tmLastAccess.value, -4294967296LL);
  EXPECT_EQ(mdlGetUsedModelInstanceCacheCount(), 1);
  EXPECT_EQ(mdlGetFreeModelInstanceCacheCount(), 1);
  // The next instance to ask takes it.
  EXPECT_EQ(Fill(pmiIdle), pmicIdle);
}

TEST_F(ModelCacheTest, AReleasedRecordGoesToTheNextInstance) {
  CModelInstance *pmi = NewInstance();
  CModelInstanceCache *pmic = Fill(pmi);
  pmic->mic_amBoneTransform.Push() = MTH_IDENTITY34;
  pmic->mic_aceModels.Push();
  mdlReleaseModelInstanceCache(pmi->mi_pmicCache);
  EXPECT_EQ(pmi->mi_pmicCache, nullptr);
  EXPECT_EQ(mdlGetUsedModelInstanceCacheCount(), 0);
  EXPECT_EQ(mdlGetFreeModelInstanceCacheCount(), 1);
  EXPECT_EQ(pmic->mic_amBoneTransform.Count(), 0);
  EXPECT_EQ(pmic->mic_aceModels.Count(), 0);
  // Its arrays keep their storage for the next owner.
  EXPECT_GE(pmic->mic_amBoneTransform.ssa_saStorage.Count(), 1);
  CModelInstance *pmiNext = NewInstance();
  EXPECT_EQ(Fill(pmiNext), pmic);
  EXPECT_EQ(pmic->mic_pmiOwner, pmiNext);
  // Giving back a free record, the neutral record or none changes nothing.
  mdlReleaseModelInstanceCache(pmiNext->mi_pmicCache);
  mdlReleaseModelInstanceCache(pmic);
  mdlReleaseModelInstanceCache(mdlGetNeutralModelInstanceCache());
  mdlReleaseModelInstanceCache(nullptr);
  EXPECT_EQ(mdlGetUsedModelInstanceCacheCount(), 0);
  EXPECT_EQ(mdlGetFreeModelInstanceCacheCount(), 1);
}

TEST_F(ModelCacheTest, ADeletedInstanceGivesItsRecordBack) {
  CModelInstance *pmi = mdlNewModelInstance();
  CModelInstanceCache *pmic = Fill(pmi);
  EXPECT_EQ(mdlGetUsedModelInstanceCacheCount(), 1);
  mdlDeleteModelInstance(pmi);
  EXPECT_EQ(mdlGetUsedModelInstanceCacheCount(), 0);
  EXPECT_EQ(mdlGetFreeModelInstanceCacheCount(), 1);
  EXPECT_EQ(Fill(NewInstance()), pmic);
}

TEST_F(ModelCacheTest, RecordsHeldAtStopAreFreedWhenGivenBack) {
  CModelInstance *pmiKept = NewInstance();
  CModelInstance *pmiGone = NewInstance();
  CModelInstanceCache *pmicKept = Fill(pmiKept);
  Fill(pmiGone);
  mdlReleaseModelInstanceCache(pmiGone->mi_pmicCache);
  mdlStopModelCacheService();
  // The record stays with its instance, off the destroyed lists; without
  // the lists nobody gets a new one.
  EXPECT_EQ(pmiKept->mi_pmicCache, pmicKept);
  mdlTouchModelInstanceCache(pmicKept);
  EXPECT_EQ(mdlGetModelInstanceCache(pmiGone), mdlGetNeutralModelInstanceCache());
  mdlReleaseModelInstanceCache(pmiKept->mi_pmicCache);
  EXPECT_EQ(pmiKept->mi_pmicCache, nullptr);
  mdlStartModelCacheService();
  EXPECT_EQ(mdlGetUsedModelInstanceCacheCount(), 0);
  EXPECT_EQ(mdlGetFreeModelInstanceCacheCount(), 0);
}
