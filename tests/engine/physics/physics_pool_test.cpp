/*
 * Checks the life of the physics task pool: the service creates it at engine startup and destroys
 * it at shutdown, and a worker thread without a domain returns at once. The first test runs a
 * whole application whose main function looks at the running state.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory/memory.h"
#include "core/meta/types/meta_global.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/core/engine_startup.h"
#include "engine/physics/physics_pool.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/code_guard_counter.h"

namespace {
// The application's main function takes no arguments and returns nothing, so it leaves its
// findings in these globals for the test to check after shutdown.
BOOL g_bPoolEmpty = FALSE;
BOOL g_bMechanismFileType = FALSE;
BOOL g_bServiceRunning = FALSE;

void CheckingMain(void) {
  CService *psvc = svcFindService(IDENT::FromText("Service.PhysicsTaskPool"));
  g_bServiceRunning = psvc != nullptr && (psvc->svc_ulFlags & SVCF_RUNNING) && psvc->svc_iRunLevel == 0 &&
                      psvc->svc_iPriority == 2 && psvc->svc_idGroup == IDENT::FromText("Group.Application");
  CResourceBrowseInfo rbi;
  g_bMechanismFileType =
      resFindFileType("CMechanismTemplateHolder", rbi, FALSE) && strcmp(rbi.rbi_strPatterns.Text(), "*.mch") == 0;
  // Right after startup the pool exists but has neither threads nor a domain.
  g_bPoolEmpty =
      phy_pptpPool != nullptr && phy_pptpPool->ptp_apthThreads.Count() == 0 && phy_pptpPool->ptp_ppdDomain == nullptr;
}
}  // namespace

TEST(PhysicsPoolService, StartupCreatesThePoolAndShutdownDestroysIt) {
  ASSERT_EQ(phy_pptpPool, nullptr);
  EXPECT_EQ(engRunApplication(&CheckingMain, "", 0, "notimer nozips"), 0);
  EXPECT_TRUE(g_bServiceRunning);
  EXPECT_TRUE(g_bPoolEmpty);
  EXPECT_TRUE(g_bMechanismFileType);
  EXPECT_NE(mdFindMetaGlobal("_svc_PhysicsTaskPool"), nullptr);
  EXPECT_EQ(phy_pptpPool, nullptr);
}

TEST(PhysicsPoolWorker, AWorkerWithoutADomainReportsOnceAndReturns) {
  RegisterPhysicsTestTypes();
  phyCreateTaskPool();
  CPhysicsThread *pth = NewObject<CPhysicsThread>();
  // Never started: the pool deletes it itself.
  phy_pptpPool->ptp_apthThreads.Push(pth);
  CCodeGuardCounter cgc;
  // Called directly on the test's own thread, so a worker that failed to return would hang the
  // test here.
  pth->ThreadMain();
  pth->ThreadMain();
  EXPECT_EQ(cgc.Count(), 1);
  phyDestroyTaskPool();
  EXPECT_EQ(phy_pptpPool, nullptr);
}
