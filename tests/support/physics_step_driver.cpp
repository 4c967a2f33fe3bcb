#include "tests/support/physics_step_driver.h"

#include "core/memory/memory.h"
#include "core/threads/thread_list.h"
#include "engine/physics/body.h"
#include "engine/physics/physics_domain.h"
#include "engine/physics/physics_pool.h"
#include "engine/world/simulation.h"
#include "engine/world/world.h"

CPhysicsStepDriver::CPhysicsStepDriver(CWorld *pwo, FLOAT fStep) : psd_fStep(fStep), psd_bOwnPool(FALSE) {
  psd_psim = new (mdGetType<CSimulation>()) CSimulation;
  psd_psim->sim_pwoWorld = pwo;
  psd_psim->sim_fStepLength = fStep;
  simSetCurrentSimulation(psd_psim);
  if (phy_pptpPool == nullptr) {
    phyCreateTaskPool();
    psd_bOwnPool = TRUE;
  }
}

CPhysicsStepDriver::~CPhysicsStepDriver() {
  phy_pptpPool->ptp_ppdDomain = nullptr;
  if (psd_bOwnPool) {
    phyDestroyTaskPool();
    // Stopped workers delete themselves on their own threads: the next test
    // starts once they are done, its memory counts its own.
    thrWaitForThreadList();
    thrReleaseThreadList();
  }
  simSetCurrentSimulation(nullptr);
  memDeleteObject(psd_psim);
}

void CPhysicsStepDriver::Step(void) {
  psd_psim->sim_tmCurrentTime = timAddTime(psd_psim->sim_tmCurrentTime, Time::FromSeconds(psd_fStep));
  psd_psim->sim_fStepLength = psd_fStep;
  CPhysicsDomain *ppd = psd_psim->sim_pwoWorld->wo_ppdPhysics;
  for (INDEX i = 0; i < ppd->pd_cboActiveBodies.Count(); i++) ppd->pd_apboWorkQueue.Push(ppd->pd_cboActiveBodies[i]);
  CPhysicsThreadPool *pptp = phy_pptpPool;
  pptp->ptp_ppdDomain = ppd;
  INDEX ctWorkers = phy_iMaxThreads;
  if (ctWorkers < 1) ctWorkers = 1;
  if (ctWorkers > 16) ctWorkers = 16;
  // The stepping thread is worker 0 itself: handing the step to a thread and
  // waiting for it would cost a wake-up and carry the world's bodies and
  // joints over to another core and back, more than a small world's whole
  // step. Workers 1 and up are the pool's threads, working alongside.
  const INDEX ctThreads = ctWorkers - 1;
  while (pptp->ptp_apthThreads.Count() < ctThreads) {
    CPhysicsThread *pth = new (mdGetType<CPhysicsThread>()) CPhysicsThread;
    pth->pt_iIndex = pptp->ptp_apthThreads.Count() + 1;
    pth->Start();
    pptp->ptp_apthThreads.Push(pth);
  }
  for (INDEX i = 0; i < ctThreads; i++) pptp->ptp_apthThreads[i]->Wake();
  ppd->SolveClusters(0);
  for (INDEX i = 0; i < ctThreads; i++) pptp->ptp_apthThreads[i]->WaitDone();
}

void CPhysicsStepDriver::Run(FLOAT fSeconds) {
  const INDEX ctSteps = INDEX(fSeconds / psd_fStep + 0.5f);
  for (INDEX i = 0; i < ctSteps; i++) Step();
}
