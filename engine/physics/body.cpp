/*
 * Keeps the motion state of rigid bodies and their standing in the physics domain. A change of
 * placement registers the body and wakes it; forces, torques and noticeable velocity changes wake
 * it too. Waking spreads through the joints and puts each sleeping body it reaches on the domain's
 * active list, while falling asleep concerns one body alone. The kinematic, hybrid and dynamic
 * kinds differ mainly in the inverse mass and inertia they report, which decide how they answer to
 * forces.
 */
#include "engine/physics/body.h"

#include "core/meta/types/declare.h"
#include "engine/physics/hull.h"
#include "engine/physics/inertia.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_domain.h"

namespace {
constexpr Matrix33f ZERO33 = {{0, 0, 0, 0, 0, 0, 0, 0, 0}};
// 0.00316 squared, as the FLOAT the comparison uses.
constexpr FLOAT VELOCITY_CHANGE_SQ = 9.9856006e-6f;

Matrix33f Diagonal(FLOAT x, FLOAT y, FLOAT z) { return {{x, 0, 0, 0, y, 0, 0, 0, z}}; }
}  // namespace

CPhysicsDomain *CBody::Domain(void) const {
  return bo_ppdDomain != nullptr ? bo_ppdDomain : phyGetCurrentDomain();
}

CBody::CBody(void) { ClearFlags(ASF_DAMPING); }

// The joint loop ends only because each Detach takes its joint off the front of this body's list.
// Hulls are told to forget the body but are not deleted here.
CBody::~CBody() {
  while (bo_pjoFirst != nullptr) bo_pjoFirst->Detach();
  for (CAspect *pas = as_pasFirstChild; pas != nullptr; pas = pas->as_pasNextSibling) {
    if (hulIsHull(pas)) static_cast<CHull *>(pas)->SetBody(nullptr);
  }
  if (CPhysicsDomain *ppd = Domain()) ppd->RemoveBody(this);
  if (HasFlags(ASF_ACTIVE)) Deactivate();
}

void CBody::Initialize(void) {
  ClearFlags(ASF_CLUSTERACTIVATED);
  CPhysicsDomain *ppd = Domain();
  if (ppd == nullptr) {
    ClearFlags(ASF_ACTIVE);
    return;
  }
  // The domain's active list, not the flag the body came with, decides whether it counts as awake.
  // The flag is set directly rather than through Activate, so no neighbour is woken.
  if (ppd->IsActiveBody(this)) {
    SetFlags(ASF_ACTIVE);
  } else {
    ClearFlags(ASF_ACTIVE);
  }
  CAspect::Initialize();
}

void CBody::OnPlacementChanged(void) {
  CAspect::OnPlacementChanged();
  if (CPhysicsDomain *ppd = Domain()) {
    // Runs at every change of placement, so AddBody has to cope with a body it already lists. Once
    // bo_ppdDomain is stored, Domain() keeps returning that domain even if another world becomes
    // current.
    ppd->AddBody(this);
    bo_ppdDomain = ppd;
  }
  Activate();
}

void CBody::PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) {
  // The domain hears of the move, with both placements, before CAspect passes it on.
  if (CPhysicsDomain *ppd = Domain()) ppd->OnBodyPropagated(this, qvPrevious, qvNew);
  CAspect::PropagatePlacement(qvPrevious, qvNew);
  Activate();
}

Vector3f CBody::GetVelocity(void) { return bo_vVelocity; }

Vector3f CBody::GetAngularVelocity(void) { return bo_vAngVelocity; }

void CBody::Activate(void) {
  if (HasFlags(ASF_CLUSTERACTIVATED)) return;
  // Set before the joints are walked, because the walk comes back: A wakes B, B finds A through
  // the same joint, and A must return at once or the recursion would not end.
  SetFlags(ASF_CLUSTERACTIVATED);
  for (CJoint *pjo = bo_pjoFirst; pjo != nullptr; pjo = pjo->GetNextInBody(this)) {
    if (pjo->jo_pboDst != nullptr && pjo->jo_pboDst != this) pjo->jo_pboDst->Activate();
    if (pjo->jo_pboSrc != nullptr && pjo->jo_pboSrc != this) pjo->jo_pboSrc->Activate();
  }
  // Tested only after the spreading, so that a body already awake still wakes sleeping neighbours.
  if (HasFlags(ASF_ACTIVE)) return;
  SetFlags(ASF_ACTIVE);
  if (CPhysicsDomain *ppd = Domain()) {
    ppd->AddActiveBody(this);
    bo_ppdDomain = ppd;
  }
  CAspect::Activate();
}

void CBody::Deactivate(void) {
  if (!HasFlags(ASF_ACTIVE)) return;
  // The cluster flag goes as well, since Activate would otherwise return early and the body could
  // not be woken again.
  ClearFlags(ULONG(ASF_ACTIVE) | ULONG(ASF_CLUSTERACTIVATED));
  SetFlags(ASF_JUSTSLEPT);
  if (CPhysicsDomain *ppd = Domain()) ppd->RemoveActiveBody(this);
  CAspect::Deactivate();
}

FLOAT CBody::GetMass(void) { return bo_fMass; }

void CBody::SetNoticeably(Vector3f &vMember, const Vector3f &v) {
  // Compares squared lengths: a change of 0.003 gives 0.000009 and is dropped, one of 0.004 gives
  // 0.000016 and is stored. The change is measured from the stored value, so small steps in one
  // direction get through once they add up.
  if (mthLengthSq(v - vMember) > VELOCITY_CHANGE_SQ) {
    vMember = v;
    Activate();
  }
}

void CBody::SetVelocity(const Vector3f &v) { SetNoticeably(bo_vVelocity, v); }

void CBody::SetAngularVelocity(const Vector3f &v) { SetNoticeably(bo_vAngVelocity, v); }

Vector3f CBody::GetTorque(void) { return bo_vTorque; }

Vector3f CBody::GetForce(void) { return bo_vForce; }

// Unlike a velocity, a torque or force wakes the body even when it is zero or unchanged.
void CBody::SetTorque(const Vector3f &v) {
  bo_vTorque = v;
  Activate();
}

void CBody::SetForce(const Vector3f &v) {
  bo_vForce = v;
  Activate();
}

BOOL CBody::CanRotate(void) { return TRUE; }

BOOL CBody::IsMovable(void) { return TRUE; }

void CBody::AddTorque(const Vector3f &v) {
  bo_vTorque = bo_vTorque + v;
  Activate();
}

void CBody::AddForce(const Vector3f &v) {
  bo_vForce = bo_vForce + v;
  Activate();
}

// ---- kinematic

CKinematicBody::CKinematicBody(void) {
  bo_vI = {0.0f, 0.0f, 0.0f};
  SetFlags(ASF_KINEMATIC | ASF_NOGRAVITY);
}

// The mass is stored for GetMass only as far as this class goes; the zero inverse mass matrix
// keeps forces from moving the body.
void CKinematicBody::SetMassProperties(const CPrimitiveDesc &, FLOAT fMass) {
  bo_fMass = fMass;
  bo_vI = {0.0f, 0.0f, 0.0f};
}

// Not the counterpart of the zero inverse below, so neither may be computed from the other.
Matrix33f CKinematicBody::GetInertiaTensor(void) { return MTH_IDENTITY33; }

Matrix33f CKinematicBody::GetInverseInertiaTensor(void) { return ZERO33; }

Matrix33f CKinematicBody::GetInverseMassMatrix(void) { return ZERO33; }

// ---- hybrid

CHybridBody::CHybridBody(void) { bo_iDof = 3; }

// Zero whatever bo_vAngVelocity holds; together with the empty setter and the zero inverse inertia
// this keeps the body from turning.
Vector3f CHybridBody::GetAngularVelocity(void) { return {0.0f, 0.0f, 0.0f}; }

void CHybridBody::SetMassProperties(const CPrimitiveDesc &, FLOAT fMass) { bo_fMass = fMass; }

Matrix33f CHybridBody::GetInertiaTensor(void) { return ZERO33; }

Matrix33f CHybridBody::GetInverseInertiaTensor(void) { return ZERO33; }

Matrix33f CHybridBody::GetInverseMassMatrix(void) {
  const FLOAT a = phyInverseOf(bo_fMass);
  return Diagonal(a, a, a);
}

void CHybridBody::SetAngularVelocity(const Vector3f &) {}

BOOL CHybridBody::CanRotate(void) { return FALSE; }

// ---- dynamic

CDynamicBody::CDynamicBody(void) {}

void CDynamicBody::SetMassProperties(const CPrimitiveDesc &pd, FLOAT fMass) {
  bo_fMass = fMass;
  // Sizes are full extents, so a sphere of size 2 has radius 1. A capsule takes the moments of a
  // cylinder of the same size, and cones and ellipsoids keep the moments they had.
  const FLOAT x = pd.pd_fSizeX, y = pd.pd_fSizeY, z = pd.pd_fSizeZ;
  switch (pd.pd_prtType) {
    case PRT_SPHERE: bo_vI = phyGetSphereInertia(fMass, x / 2); break;
    case PRT_BOX: bo_vI = phyGetBoxInertia(fMass, x, y, z); break;
    case PRT_CAPSULE:
    case PRT_CYLINDER: bo_vI = phyGetCylinderInertia(fMass, x / 2, y); break;
    case PRT_CONE:
    case PRT_ELLIPSOID: break;
  }
}

Matrix33f CDynamicBody::GetInertiaTensor(void) { return Diagonal(bo_vI.x, bo_vI.y, bo_vI.z); }

// bo_vI holds moments about the body's own axes, so inverting each one inverts the whole tensor.
// The result is in the body frame and has to be rotated for use in the world.
Matrix33f CDynamicBody::GetInverseInertiaTensor(void) {
  return Diagonal(phyInverseOf(bo_vI.x), phyInverseOf(bo_vI.y), phyInverseOf(bo_vI.z));
}

Matrix33f CDynamicBody::GetInverseMassMatrix(void) {
  const FLOAT a = phyInverseOf(bo_fMass);
  return Diagonal(a, a, a);
}

// bo_ppdDomain and bo_iClusterIndex are not listed as members: they describe the running
// simulation and start as null and -1.
MD_DECLARATIONS(Engine) {
  MD_ENUM(BodyAspectFlags, 1)
    MD_VALUE(ASF_NOGRAVITY, "No gravity")
    MD_VALUE(ASF_CLUSTERACTIVATED, "Cluster activated")
    MD_VALUE(ASF_QUICKSLEEP, "Quick sleep")
    MD_VALUE(ASF_KINEMATIC, "Kinematic")
    MD_VALUE(ASF_DAMPING, "Damping")
    MD_VALUE(ASF_JUSTSLEPT, "Just slept")
    MD_VALUE(ASF_RANDOMFRICTION, "Random friction")
  MD_END_ENUM()
  MD_CLASS(CBody, CAspect, 8)
    MD_MEMBER(CJoint *, bo_pjoFirst, 1, 0)
    MD_MEMBER(FLOAT, bo_fMass, 5, 0)
    MD_MEMBER(Vector3f, bo_vI, 6, 0)
    MD_MEMBER(Vector3f, bo_vVelocity, 7, 0)
    MD_MEMBER(Vector3f, bo_vAngVelocity, 8, 0)
    MD_MEMBER(Vector3f, bo_vForce, 9, 0)
    MD_MEMBER(Vector3f, bo_vTorque, 10, 0)
    MD_MEMBER(INDEX, bo_iDof, 11, 0)
    MD_MEMBER(Time, bo_tmLastMove, 12, 0)
    MD_MEMBER(FLOAT, bo_fFrictionMultiplier, 13, 0)
    MD_MEMBER(FLOAT, bo_fBounceMultiplier, 14, 0)
  MD_END_CLASS()
  MD_CLASS(CKinematicBody, CBody, 2)
  MD_END_CLASS()
  MD_CLASS(CHybridBody, CBody, 2)
  MD_END_CLASS()
  MD_CLASS(CDynamicBody, CBody, 2)
  MD_END_CLASS()
}
