// The model instance cache as Setup starts it: the engine's own start-up,
// run in a process of its own.

#include <gtest/gtest.h>

#include "core/meta/types/meta_global.h"
#include "engine/core/engine_startup.h"
#include "engine/model/model_cache.h"
#include "engine/model/model_instance.h"
#include "tests/support/fresh_process.h"

namespace {
void CacheWiringMain(void) {
  // The console knows the cache's settings and the precaching switch.
  EXPECT_NE(mdFindMetaGlobal("mdl_bCacheAnimations"), nullptr);
  EXPECT_NE(mdFindMetaGlobal("mdl_ctMaxCachedModels"), nullptr);
  EXPECT_NE(mdFindMetaGlobal("mdl_bAllowAnimations"), nullptr);
  // The service's lists hand out records.
  CModelInstance *pmi = mdlNewModelInstance();
  CModelInstanceCache *pmic = mdlGetModelInstanceCache(pmi);
  EXPECT_NE(pmic, mdlGetNeutralModelInstanceCache());
  EXPECT_EQ(pmi->mi_pmicCache, pmic);
  EXPECT_EQ(mdlGetUsedModelInstanceCacheCount(), 1);
  mdlReleaseModelInstanceCache(pmi->mi_pmicCache);
  mdlDeleteModelInstance(pmi);
  EXPECT_EQ(mdlGetFreeModelInstanceCacheCount(), 1);
}
}  // namespace

TEST(ModelCacheWiring, ApplicationStartUpCreatesTheCacheLists) {
  ExpectInFreshProcess([] {
    EXPECT_EQ(engRunApplication(&CacheWiringMain, "", 0, "notimer nozips"), 0);
    // Stopped: the free list went with the service.
    EXPECT_EQ(mdlGetFreeModelInstanceCacheCount(), 0);
  });
}
