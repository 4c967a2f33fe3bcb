#pragma once
// The physics task pool: the workers that gather clusters from a domain's
// work queue and solve them. The service creates the pool empty; whatever
// drives the physics step gives it workers and a domain.

#include "core/containers/static_stack_array.h"
#include "core/threads/base_thread.h"
#include "core/types.h"

class CPhysicsDomain;

class CPhysicsThread : public CBaseThread {
public:
  MD_DECLARE_TYPE()
  INDEX pt_iIndex = -1;  // selects the worker's solver state

  // Solves the clusters of the pool's domain.
  void Run(void) override { ThreadMain(); }
  void ThreadMain(void);
  // A stopped worker deletes itself: nothing refers to it any more.
  void OnStop(void) override;
};

class CPhysicsThreadPool {
public:
  CStaticStackArray<CPhysicsThread *> ptp_apthThreads;
  CPhysicsDomain *ptp_ppdDomain = nullptr;

  CPhysicsThreadPool(void);
  // Stops every worker, taking each out of the list.
  ~CPhysicsThreadPool();
  CPhysicsThreadPool(const CPhysicsThreadPool &) = delete;
  CPhysicsThreadPool &operator=(const CPhysicsThreadPool &) = delete;
};

// The pool while its service runs, else null.
extern CPhysicsThreadPool *phy_pptpPool;
// The service's start and stop.
void phyCreateTaskPool(void);
void phyDestroyTaskPool(void);

// The number of workers a step driver runs; nothing in the engine reads it.
extern INDEX phy_iMaxThreads;
