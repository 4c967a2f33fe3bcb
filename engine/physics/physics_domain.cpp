#include "engine/physics/physics_domain.h"

#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/world/world.h"

CPhysicsDomain::CPhysicsDomain(void) {}

CPhysicsDomain::~CPhysicsDomain() {}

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
