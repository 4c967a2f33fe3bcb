#include "engine/physics/physics_domain.h"

#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/physics/cluster_solver.h"
#include "engine/physics/joint.h"
#include "engine/world/world.h"

// A new world: its clusters start from fresh solver states.
CPhysicsDomain::CPhysicsDomain(void) { phyForgetLastRowChanges(); }

// Bodies that outlive their world no longer name its domain.
CPhysicsDomain::~CPhysicsDomain() {
  for (CDynamicContainer<CBody> *pcbo : {&pd_cboBodies, &pd_cboActiveBodies}) {
    for (INDEX i = 0; i < pcbo->Count(); i++) {
      if ((*pcbo)[i]->bo_ppdDomain == this) (*pcbo)[i]->bo_ppdDomain = nullptr;
    }
  }
}

void CPhysicsDomain::AddBody(CBody *pbo) {
  if (pd_cboBodies.Find(pbo) < 0) pd_cboBodies.Add(pbo);
}

void CPhysicsDomain::RemoveBody(CBody *pbo) {
  if (pd_cboBodies.Find(pbo) >= 0) pd_cboBodies.Remove(pbo);
}

BOOL CPhysicsDomain::IsActiveBody(const CBody *pbo) const { return pd_cboActiveBodies.Find(pbo) >= 0; }

void CPhysicsDomain::AddActiveBody(CBody *pbo) { pd_cboActiveBodies.Add(pbo); }

void CPhysicsDomain::RemoveActiveBody(CBody *pbo) { pd_cboActiveBodies.Remove(pbo); }

void CPhysicsDomain::OnBodyPropagated(CBody *, const QuatVect &, const QuatVect &) {}

void CPhysicsDomain::AddBrokenJoint(CJoint *pjo) {
  CMutexLocker ml(&pd_mxBrokenJoints, TRUE);
  pd_apjoBrokenJoints.Push(pjo);
}

namespace {
// Removes a body from the queue if it is there: the last entry takes its slot.
void TakeFromQueue(CStaticStackArray<CBody *> &apbo, const CBody *pbo) {
  for (INDEX i = 0; i < apbo.Count(); i++) {
    if (apbo[i] != pbo) continue;
    apbo[i] = apbo[apbo.Count() - 1];
    apbo.ssa_ctUsed--;
    return;
  }
}

// Gathering gives each body its index in the cluster as it is added, so a
// body is in the cluster when the slot its index names holds it; a stale
// index from an earlier step names another body or none.
BOOL Contains(const CStaticStackArray<CBody *> &apbo, const CBody *pbo) {
  const INDEX i = pbo->bo_iClusterIndex;
  return i >= 0 && i < apbo.Count() && apbo[i] == pbo;
}

void AddToCluster(CStaticStackArray<CBody *> &apbo, CBody *pbo) {
  pbo->bo_iClusterIndex = apbo.Count();
  apbo.PushGrowing(pbo);
}
}  // namespace

void CPhysicsDomain::SolveClusters(INDEX iWorker) {
  // A worker's cluster lists live in its solver state and keep their storage
  // from step to step; a worker without one gathers into lists of its own.
  CStaticStackArray<CBody *> apboOwn;
  CStaticStackArray<CJoint *> apjoOwn;
  const BOOL bState = iWorker >= 0 && iWorker < PHY_SOLVER_STATES;
  CStaticStackArray<CBody *> &apboCluster = bState ? phyGetClusterSolver(iWorker).cs_apboCluster : apboOwn;
  CStaticStackArray<CJoint *> &apjoCluster = bState ? phyGetClusterSolver(iWorker).cs_apjoCluster : apjoOwn;
  apboCluster.ssa_ctUsed = 0;
  apjoCluster.ssa_ctUsed = 0;
  CMutexLocker ml(&pd_mxSolver, TRUE);
  while (pd_apboWorkQueue.Count() > 0) {
    CBody *pboSeed = pd_apboWorkQueue[0];
    AddToCluster(apboCluster, pboSeed);
    TakeFromQueue(pd_apboWorkQueue, pboSeed);
    // The whole joint-connected component, through sleeping and kinematic
    // bodies too.
    for (INDEX k = 0; k < apboCluster.Count(); k++) {
      CBody *pbo = apboCluster[k];
      for (CJoint *pjo = pbo->bo_pjoFirst; pjo != nullptr; pjo = pjo->GetNextInBody(pbo)) {
        if (pjo->HasFlags(JOF_CLOSED)) continue;
        apjoCluster.PushGrowing(pjo);
        pjo->SetFlags(JOF_CLOSED);
        CBody *pboOther = pjo->jo_pboDst == pbo ? pjo->jo_pboSrc : pjo->jo_pboDst;
        if (pboOther == nullptr || Contains(apboCluster, pboOther)) continue;
        AddToCluster(apboCluster, pboOther);
        if (pboOther->HasFlags(ASF_ACTIVE)) TakeFromQueue(pd_apboWorkQueue, pboOther);
      }
    }
    ml.Unlock();
    StepCluster(iWorker, apboCluster, apjoCluster);
    for (INDEX i = 0; i < apboCluster.Count(); i++) apboCluster[i]->ClearFlags(ASF_CLUSTERACTIVATED);
    for (INDEX i = 0; i < apjoCluster.Count(); i++) apjoCluster[i]->ClearFlags(JOF_CLOSED);
    apboCluster.ssa_ctUsed = 0;
    apjoCluster.ssa_ctUsed = 0;
    ml.Lock();
  }
}

void CPhysicsDomain::StepCluster(INDEX iWorker, CStaticStackArray<CBody *> &apboBodies,
                                 CStaticStackArray<CJoint *> &apjoJoints) {
  if (apboBodies.Count() == 0) return;
  if (CODEGUARD_FAILS(iWorker >= 0 && iWorker < PHY_SOLVER_STATES)) return;
  phyGetClusterSolver(iWorker).StepCluster(apboBodies, apjoJoints);
}

CPhysicsDomain *phyGetCurrentDomain(void) {
  CWorld *pwo = wldGetCurrentWorld();
  return pwo == nullptr ? nullptr : pwo->wo_ppdPhysics;
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CPhysicsDomain, 2)
    MD_MEMBER(CDynamicContainer<CBody>, pd_cboBodies, 1, 0)
    MD_MEMBER(CDynamicContainer<CBody>, pd_cboActiveBodies, 2, 0)
  MD_END_CLASS()
}
