#pragma once
// Joints couple a source and a destination body (either may be missing: the
// fixed world). The solver sees joints only through CJoint's operations:
// once per step how many rows a joint may write, then in every substep the
// rows themselves, the kept multipliers for warm starting and the new ones.
//
// Joint lists: a body keeps its first joint in bo_pjoFirst; walking the list
// from a body follows jo_pjoNextInSrc where the body is the joint's source and
// jo_pjoNextInDst where it is the destination (a joint whose two bodies are
// the same is walked through jo_pjoNextInSrc).

#include "core/math/box.h"
#include "core/math/quaternion.h"
#include "core/math/ray.h"
#include "core/color/color.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/types.h"

class CBody;
class CEntity;
class CJointEquations;
class CFloatVector;

enum JointFlags : ULONG {
  JOF_ENABLED = 1,  // in use between its bodies
  JOF_CLOSED = 2,   // taken into the cluster being gathered
};

// The open ends of bounds and the "no target" of motors.
inline constexpr FLOAT PHY_MINUS_INFINITY = -3e38f;
inline constexpr FLOAT PHY_PLUS_INFINITY = 3e38f;
// Templates keep angles in degrees, joints in radians.
inline constexpr FLOAT PHY_DEGREES_TO_RADIANS = 0.017453292f;

class CJoint : public CObject {
public:
  CEntity *jo_penOwner = nullptr;
  JointFlags jo_ulFlags = JointFlags(0);
  CBody *jo_pboSrc = nullptr;  // null: the world
  CJoint *jo_pjoNextInSrc = nullptr;
  CBody *jo_pboDst = nullptr;  // null: the world
  CJoint *jo_pjoNextInDst = nullptr;
  FLOAT jo_fBreakForce = -1.0f;    // 0 or less: unbreakable
  FLOAT jo_fBreakingForce = 0.0f;  // the force that broke the joint

  CJoint(void) = default;
  // Detaches as Detach does.
  ~CJoint() override;
  CJoint(const CJoint &) = delete;
  CJoint &operator=(const CJoint &) = delete;

  CDataType *mdGetDataType(void) const override = 0;
  virtual void SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst);
  virtual void GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst);
  // Wakes both bodies and unlinks the joint from their lists.
  virtual void Detach(void);
  virtual QuatVect &GetPositionInSrc(QuatVect &qv);
  // The most rows one BuildEquations may write.
  virtual INDEX GetMaxEquations(void) = 0;
  // The rows that are always present.
  virtual INDEX GetBilateralEquations(void) = 0;
  // Writes the rows from je_iFirstRow on; returns how many.
  virtual INDEX BuildEquations(CJointEquations &je) = 0;
  virtual void RenderDebug(void);
  virtual void SetTargetOrientation(const Quaternion4f &q);
  virtual void KeepAwake(void);
  // The multipliers of the joint's rows, from iFirstRow on, after and before
  // the iterations.
  virtual void StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow);
  virtual void LoadSolution(CFloatVector &vLambda, INDEX iFirstRow);

  // The joint after this one in the body's list; null for a body that is
  // neither of the joint's.
  CJoint *GetNextInBody(const CBody *pbo) const;
  void WakeBodies(void);
  // Out of both lists; no bodies, not enabled.
  void Unlink(void);
  FLOAT GetBreakForce(void) const { return jo_fBreakForce; }

  BOOL HasFlags(ULONG ul) const { return (jo_ulFlags & ul) != 0; }
  void SetFlags(ULONG ul) { jo_ulFlags = JointFlags(jo_ulFlags | ul); }
  void ClearFlags(ULONG ul) { jo_ulFlags = JointFlags(jo_ulFlags & ~ul); }

private:
  CJoint *&NextLinkFor(const CBody *pbo);
};

class CJointTemplate : public CObject {
public:
  QuatVect jt_qvRelPlacement;

  CJointTemplate(void);
  CDataType *mdGetDataType(void) const override = 0;
  // A new unlinked joint of the kind with the template's settings (angles in
  // radians).
  virtual CJoint *CreateJoint(void) = 0;
  // The editor gizmo at a placement: a small sphere.
  virtual void RenderGizmo(const QuatVect &qvPlacement, COLOR col);
  // Offers the ray's entry into the gizmo to the current ray query.
  virtual BOOL HitTestGizmo(const QuatVect &qvPlacement, const Ray3f &ray);
  virtual Box3f GetGizmoBox(void);
};

// One degree of freedom of a joint (an angle or a distance along an axis)
// turned into optional friction, stop and motor rows.
class CJointLimit {
public:
  FLOAT jol_fLoStop = PHY_MINUS_INFINITY;
  FLOAT jol_fHiStop = PHY_PLUS_INFINITY;
  FLOAT jol_fStopCsp = 1e-5f;
  FLOAT jol_fBounce = 0.0f;
  FLOAT jol_fFmax = 0.0f;  // the motor row exists only above 0
  FLOAT jol_fVelocity = 0.0f;
  FLOAT jol_fDesiredPosition = PHY_MINUS_INFINITY;  // exactly -3e38: no target
  BOOL jol_bSameAngPosition = TRUE;
  BOOL jol_bAngVelocityUpdated = FALSE;

  void SetVelocity(FLOAT fVelocity);
  void SetDesiredPosition(FLOAT fPosition);
  void SetFmax(FLOAT fFmax) { jol_fFmax = fFmax; }
  BOOL IsSameAngPosition(void) const { return jol_bSameAngPosition; }
  BOOL IsAngVelocityUpdated(void) const { return jol_bAngVelocityUpdated; }

  // Friction, stop and motor rows about a world axis, recorded in mask bits
  // iBit, iBit+1 and iBit+2.
  void AddAngularEquations(CJointEquations &je, const Vector3f &vAxis, FLOAT fAngle, CBody *pboSrc, CBody *pboDst,
                           INDEX &iRow, UWORD &uwMask, INDEX iBit);
  // Stop and motor rows along a world axis, recorded in bits iBit and iBit+1.
  void AddLinearEquations(CJointEquations &je, const Vector3f &vAxis, FLOAT fPosition, CBody *pboSrc, CBody *pboDst,
                          INDEX &iRow, UWORD &uwMask, INDEX iBit);
};

// Console variables of the limit rows.
extern FLOAT phy_fJointFriction;
extern FLOAT phy_fLimitSp;

// The model matrix of a placement, for gizmo and debug drawing.
Matrix34f phyPlacementMatrix(const QuatVect &qv);
// Moves a ray into a placement's frame.
Ray3f phyRayIntoPlacement(const QuatVect &qv, const Ray3f &ray);
