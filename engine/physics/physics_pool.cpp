/*
 * Keeps the global worker pool and runs its threads: each worker reads the pool's domain once and
 * solves that domain's clusters under its own index, so the pool and its domain must be set before
 * a worker starts.
 */
#include "engine/physics/physics_pool.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "engine/physics/physics_domain.h"

CPhysicsThreadPool *phy_pptpPool = nullptr;
INDEX phy_iMaxThreads = 2;

void CPhysicsThread::ThreadMain(void) {
  CPhysicsDomain *ppd = phy_pptpPool != nullptr ? phy_pptpPool->ptp_ppdDomain : nullptr;
  if (CODEGUARD_FAILS(ppd != nullptr)) return;
  ppd->SolveClusters(pt_iIndex);
}

void CPhysicsThread::OnStop(void) { memDeleteObject(this); }

CPhysicsThreadPool::CPhysicsThreadPool(void) {}

CPhysicsThreadPool::~CPhysicsThreadPool() {
  while (ptp_apthThreads.Count() > 0) {
    CPhysicsThread *pth = ptp_apthThreads[ptp_apthThreads.Count() - 1];
    // Taken out before Stop, because a stopped worker deletes itself and must not stay listed.
    ptp_apthThreads.ssa_ctUsed--;
    if (pth->bt_pbtImp->bti_ptrThread == nullptr) {
      // Never started: there is no thread to delete it.
      memDeleteObject(pth);
    } else {
      pth->Stop();
    }
  }
  ptp_apthThreads.Clear();
}

void phyCreateTaskPool(void) {
  if (phy_pptpPool != nullptr) return;
  // Made through the metadata system, so it is deleted with mdDeleteObject and the same type.
  phy_pptpPool = static_cast<CPhysicsThreadPool *>(mdCreateObject(mdGetType<CPhysicsThreadPool>()).mp_pvObject);
}

void phyDestroyTaskPool(void) {
  CPhysicsThreadPool *pptp = phy_pptpPool;
  // Cleared before the destructor stops the workers, so a lookup meanwhile finds null rather than
  // a pool being torn down.
  phy_pptpPool = nullptr;
  if (pptp != nullptr) mdDeleteObject(mdGetType<CPhysicsThreadPool>(), pptp);
}

SVC_SERVICE(Engine, phy_svcPhysicsTaskPool, "PhysicsTaskPool", "Application", 0, 2, SST_AUTOMATIC, &phyCreateTaskPool,
            &phyDestroyTaskPool)

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CPhysicsThreadPool, 1)
  MD_END_CLASS()
  MD_CLASS(CPhysicsThread, CBaseThread, 1)
  MD_END_CLASS()
  MD_VARIABLE(INDEX, phy_iMaxThreads, MGF_COMPLETION)
}
