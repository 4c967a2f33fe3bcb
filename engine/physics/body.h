#pragma once
// Rigid bodies: mass and inertia, velocities, accumulated force and torque,
// and the list of joints that touch the body. A body is an aspect: its hulls
// hang below it in the placement tree. Kinematic bodies move only as their
// velocity is set (infinite mass, no gravity), hybrid bodies move but never
// turn, dynamic bodies move and turn.
//
// A body keeps the physics domain of its world informed: it registers when
// its placement changes, and while awake it is listed among the active
// bodies, which the physics step simulates. Its world is the one that was
// current when it first registered; it stays listed there, and leaves there,
// whatever world is current later.

#include "core/math/matrix.h"
#include "core/math/primitive.h"
#include "core/time/time.h"
#include "core/types.h"
#include "engine/world/aspect.h"

class CJoint;
class CPhysicsDomain;

// Bits of the aspect flag word that bodies use.
enum BodyAspectFlags : ULONG {
  ASF_NOGRAVITY = 0x10000,
  ASF_CLUSTERACTIVATED = 0x20000,  // woken in this step already; guards the spreading wake-up
  ASF_QUICKSLEEP = 0x40000,
  ASF_KINEMATIC = 0x80000,
  ASF_DAMPING = 0x100000,
  ASF_JUSTSLEPT = 0x200000,  // fell asleep since its hulls were last drawn
  ASF_RANDOMFRICTION = 0x400000,
};

class CBody : public CAspect {
public:
  CJoint *bo_pjoFirst = nullptr;
  FLOAT bo_fMass = 1.0f;
  Vector3f bo_vI = {1.0f, 1.0f, 1.0f};  // principal moments, body frame
  Vector3f bo_vVelocity = {0.0f, 0.0f, 0.0f};
  Vector3f bo_vAngVelocity = {0.0f, 0.0f, 0.0f};  // world frame
  Vector3f bo_vForce = {0.0f, 0.0f, 0.0f};        // since the last step
  Vector3f bo_vTorque = {0.0f, 0.0f, 0.0f};
  INDEX bo_iDof = 6;
  Time bo_tmLastMove;  // simulation time of the last noticeable move
  FLOAT bo_fFrictionMultiplier = 1.0f;
  FLOAT bo_fBounceMultiplier = 1.0f;
  INDEX bo_iClusterIndex = -1;  // index in the cluster being solved
  // The domain the body registered with; null before that, once that domain
  // is gone, and for a body that a world file listed (that one goes by the
  // current world, as a body that never registered).
  CPhysicsDomain *bo_ppdDomain = nullptr;

  CBody(void);
  // Detaches the joints (waking the neighbours), lets go of the hulls and
  // leaves the domain.
  ~CBody() override;
  CDataType *mdGetDataType(void) const override = 0;

  void Initialize(void) override;
  void OnPlacementChanged(void) override;
  void PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) override;
  Vector3f GetVelocity(void) override;
  Vector3f GetAngularVelocity(void) override;
  // Wakes the body and, through its joints, everything connected to it, each
  // body once per step.
  void Activate(void) override;
  void Deactivate(void) override;

  virtual void SetMassProperties(const CPrimitiveDesc &pd, FLOAT fMass) = 0;
  virtual Matrix33f GetInertiaTensor(void) = 0;
  virtual Matrix33f GetInverseInertiaTensor(void) = 0;
  virtual FLOAT GetMass(void);
  virtual Matrix33f GetInverseMassMatrix(void) = 0;
  // Changes below 0.00316 in length are ignored.
  virtual void SetVelocity(const Vector3f &v);
  virtual void SetAngularVelocity(const Vector3f &v);
  virtual Vector3f GetTorque(void);
  virtual Vector3f GetForce(void);
  virtual void SetTorque(const Vector3f &v);
  virtual void SetForce(const Vector3f &v);
  virtual BOOL CanRotate(void);
  virtual BOOL IsMovable(void);
  virtual void AddTorque(const Vector3f &v);
  virtual void AddForce(const Vector3f &v);

  CJoint *GetFirstJoint(void) const { return bo_pjoFirst; }
  INDEX GetDof(void) const { return bo_iDof; }
  void SetFrictionMultiplier(FLOAT f) { bo_fFrictionMultiplier = f; }
  void SetBounceMultiplier(FLOAT f) { bo_fBounceMultiplier = f; }

protected:
  // Stores a velocity that differs noticeably and wakes the body.
  void SetNoticeably(Vector3f &vMember, const Vector3f &v);

private:
  // The domain registered with, else the current world's (null without one).
  CPhysicsDomain *Domain(void) const;
};

class CKinematicBody : public CBody {
public:
  MD_DECLARE_TYPE()
  CKinematicBody(void);
  void SetMassProperties(const CPrimitiveDesc &pd, FLOAT fMass) override;
  Matrix33f GetInertiaTensor(void) override;
  Matrix33f GetInverseInertiaTensor(void) override;
  Matrix33f GetInverseMassMatrix(void) override;
};

class CHybridBody : public CBody {
public:
  MD_DECLARE_TYPE()
  CHybridBody(void);
  Vector3f GetAngularVelocity(void) override;
  void SetMassProperties(const CPrimitiveDesc &pd, FLOAT fMass) override;
  Matrix33f GetInertiaTensor(void) override;
  Matrix33f GetInverseInertiaTensor(void) override;
  Matrix33f GetInverseMassMatrix(void) override;
  void SetAngularVelocity(const Vector3f &v) override;
  BOOL CanRotate(void) override;
};

class CDynamicBody : public CBody {
public:
  MD_DECLARE_TYPE()
  CDynamicBody(void);
  void SetMassProperties(const CPrimitiveDesc &pd, FLOAT fMass) override;
  Matrix33f GetInertiaTensor(void) override;
  Matrix33f GetInverseInertiaTensor(void) override;
  Matrix33f GetInverseMassMatrix(void) override;
};
