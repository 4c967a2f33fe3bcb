/*
 * Implements the parts common to all joints: membership in the lists of the two bodies, the
 * template gizmo, and the limit rows that concrete joints add to the solver's equations. A joint
 * sits in up to two singly linked lists at once, and its body pointers decide which of its two
 * links belongs to which list, so they must stay valid until both lists are repaired. CJointLimit
 * turns one angle or distance into rows, moving the caller's row index past each row written and
 * recording in a bit mask which kinds are present.
 */
#include "engine/physics/joint.h"

#include <cmath>

#include "core/math/ray_shapes.h"
#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/ray_query.h"
#include "engine/physics/solver_storage.h"
#include "engine/render/shape_drawing.h"
#include "engine/world/entity.h"
#include "platform/gfx/gfx_state.h"

FLOAT phy_fJointFriction = 0.0f;
FLOAT phy_fLimitSp = 0.2f;

namespace {
constexpr QuatVect IDENTITY_PLACEMENT = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
constexpr FLOAT PI = 3.1415927f;
constexpr FLOAT TWO_PI = 6.2831855f;
constexpr FLOAT GIZMO_HIT_SIZE = 0.025f;
constexpr FLOAT DEAD_BAND = 0.001f;

// x modulo 2 pi, into [0, 2 pi).
FLOAT WrapTwoPi(FLOAT x) {
  FLOAT f = std::fmod(x, TWO_PI);
  // fmod keeps the sign of x, so negative results are moved up by one turn.
  if (f < 0.0f) f += TWO_PI;
  // A tiny negative such as -1e-9 rounds to exactly TWO_PI in the addition above, which would fall
  // outside the half-open range.
  if (f >= TWO_PI) f = 0.0f;
  return f;
}

CPrimitiveDesc Sphere(FLOAT fSize) { return {PRT_SPHERE, fSize, fSize, fSize}; }

void SetBit(UWORD &uwMask, INDEX iBit, BOOL bSet) {
  if (bSet) {
    uwMask = UWORD(uwMask | (1u << iBit));
  } else {
    uwMask = UWORD(uwMask & ~(1u << iBit));
  }
}

// A row about an axis: the source's angular part is the axis, the
// destination's its opposite when that body can turn.
void AngularRow(CJointEquations &je, INDEX iRow, const Vector3f &vAxis, const CBody *pboDst) {
  FLOAT *pfJ1 = je.je_mJ1.Row(iRow);
  pfJ1[3] = vAxis.x;
  pfJ1[4] = vAxis.y;
  pfJ1[5] = vAxis.z;
  if (pboDst != nullptr && pboDst->bo_iDof > 3) {
    FLOAT *pfJ2 = je.je_mJ2.Row(iRow);
    pfJ2[3] = -vAxis.x;
    pfJ2[4] = -vAxis.y;
    pfJ2[5] = -vAxis.z;
  }
}

// Fills columns 0 to 2, the linear part; the angular columns 3 to 5 are left as they were.
void LinearRow(CJointEquations &je, INDEX iRow, const Vector3f &vAxis, const CBody *pboDst) {
  je.je_mJ1.SetVector3(iRow, 0, vAxis);
  if (pboDst != nullptr) je.je_mJ2.SetVector3(iRow, 0, -vAxis);
}
}  // namespace

Matrix34f phyPlacementMatrix(const QuatVect &qv) {
  const Matrix33f m = mthQuatToMatrix(qv.q);
  // Row by row, with the position in the fourth column.
  return {{m(0, 0), m(0, 1), m(0, 2), qv.v.x, m(1, 0), m(1, 1), m(1, 2), qv.v.y, m(2, 0), m(2, 1), m(2, 2), qv.v.z}};
}

Ray3f phyRayIntoPlacement(const QuatVect &qv, const Ray3f &ray) {
  // The transpose of a rotation is its inverse. The direction is only rotated, so distances along
  // the ray stay the same in both frames.
  const Matrix33f mInverse = mthTransposeMatrix33(mthQuatToMatrix(qv.q));
  return {mInverse * (ray.pos - qv.v), mInverse * ray.dir};
}

// ---- the joint base

CJoint::~CJoint() { CJoint::Detach(); }

void CJoint::SetPositions(const QuatVect &, const QuatVect &) {}

void CJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = IDENTITY_PLACEMENT;
  qvInDst = IDENTITY_PLACEMENT;
}

void CJoint::Detach(void) {
  // Makes a repeated call harmless, such as the destructor's after an explicit Detach.
  if (jo_pboSrc == nullptr && jo_pboDst == nullptr) return;
  // Waking has to come first, because Unlink clears the body pointers.
  WakeBodies();
  Unlink();
}

QuatVect &CJoint::GetPositionInSrc(QuatVect &qv) {
  qv = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  return qv;
}

void CJoint::RenderDebug(void) {}

void CJoint::SetTargetOrientation(const Quaternion4f &) {}

void CJoint::KeepAwake(void) {}

void CJoint::StoreSolution(const CFloatVector &, INDEX) {}

void CJoint::LoadSolution(CFloatVector &, INDEX) {}

CJoint *CJoint::GetNextInBody(const CBody *pbo) const {
  if (pbo == nullptr) return nullptr;
  if (pbo == jo_pboSrc) return jo_pjoNextInSrc;
  if (pbo == jo_pboDst) return jo_pjoNextInDst;
  return nullptr;
}

// Returns the link itself, so that Unlink can overwrite it. The body must be one of the joint's
// two: any other would get the destination's link.
CJoint *&CJoint::NextLinkFor(const CBody *pbo) { return pbo == jo_pboSrc ? jo_pjoNextInSrc : jo_pjoNextInDst; }

void CJoint::WakeBodies(void) {
  if (jo_pboSrc != nullptr) jo_pboSrc->Activate();
  if (jo_pboDst != nullptr) jo_pboDst->Activate();
}

void CJoint::Unlink(void) {
  for (CBody *pbo : {jo_pboSrc, jo_pboDst}) {
    if (pbo == nullptr) continue;
    // Read while the joint still names the body; afterwards the rest of the list could not be
    // found.
    CJoint *pjoNext = GetNextInBody(pbo);
    if (pbo->bo_pjoFirst == this) {
      pbo->bo_pjoFirst = pjoNext;
      continue;
    }
    // The predecessor's link for this body is the one to repair; the walk
    // stops at a joint that does not name the body.
    for (CJoint *pjo = pbo->bo_pjoFirst; pjo != nullptr;) {
      if (pjo->jo_pboSrc != pbo && pjo->jo_pboDst != pbo) break;
      CJoint *&pjoLink = pjo->NextLinkFor(pbo);
      if (pjoLink == this) {
        pjoLink = pjoNext;
        break;
      }
      pjo = pjoLink;
    }
    // A joint whose two bodies are one is unlinked once.
    if (jo_pboSrc == jo_pboDst) break;
  }
  // Cleared only after the loop, since choosing a link compares against these pointers.
  jo_pboSrc = nullptr;
  jo_pjoNextInSrc = nullptr;
  jo_pboDst = nullptr;
  jo_pjoNextInDst = nullptr;
  ClearFlags(JOF_ENABLED);
}

// ---- templates

CJointTemplate::CJointTemplate(void) : jt_qvRelPlacement(IDENTITY_PLACEMENT) {}

void CJointTemplate::RenderGizmo(const QuatVect &qvPlacement, COLOR) {
  gfxSetModelMatrix(phyPlacementMatrix(qvPlacement));
  gfuDrawPrimitive(Sphere(0.2f), 0xFF00FF00, FALSE);
}

BOOL CJointTemplate::HitTestGizmo(const QuatVect &qvPlacement, const Ray3f &ray) {
  const Box1f box = mthIntersectRayPrimitive(phyRayIntoPlacement(qvPlacement, ray), Sphere(GIZMO_HIT_SIZE));
  return cldTakeRayHitDistance(box.x0);
}

Box3f CJointTemplate::GetGizmoBox(void) { return {-0.01f, -0.01f, -0.01f, 0.01f, 0.01f, 0.01f}; }

// ---- limits

void CJointLimit::SetVelocity(FLOAT fVelocity) {
  jol_fVelocity = fVelocity;
  // Speeds of up to one degree per second, in either direction, do not count as an update.
  jol_bAngVelocityUpdated = std::fabs(fVelocity) > PHY_DEGREES_TO_RADIANS;
}

void CJointLimit::SetDesiredPosition(FLOAT fPosition) {
  const FLOAT fOld = jol_fDesiredPosition;
  jol_fDesiredPosition = fPosition;
  // Changes within one degree count as the same position; the new target is stored all the same.
  const BOOL bSame = std::fabs(fOld - fPosition) <= PHY_DEGREES_TO_RADIANS;
  jol_bSameAngPosition = bSame;
  jol_bAngVelocityUpdated = !bSame;
}

// Writes up to three rows, in the order friction, stop, motor. Absent rows leave no gap, so the
// mask bits are what tells which row is which.
void CJointLimit::AddAngularEquations(CJointEquations &je, const Vector3f &vAxis, FLOAT fAngle, CBody *, CBody *pboDst,
                                      INDEX &iRow, UWORD &uwMask, INDEX iBit) {
  const FLOAT fLo = jol_fLoStop, fHi = jol_fHiStop, h = je.je_fStep;
  // With both stops open the difference overflows to infinity, so neither the stop test nor the
  // motor's clamp below applies.
  const FLOAT fRange = fHi - fLo;
  // The angle measured upwards from the low stop. With stops at -1 and 1, an angle of 1.2 gives d
  // = 2.2 against a range of 2, and an angle of -1.2 gives about 6.08.
  const FLOAT d = WrapTwoPi(fAngle - fLo);

  const BOOL bFriction = phy_fJointFriction > 0.0f;
  if (bFriction) {
    AngularRow(je, iRow, vAxis, pboDst);
    je.je_vC[iRow] = 0.0f;
    je.SetBounds(iRow, -phy_fJointFriction, phy_fJointFriction);
    iRow++;
  }
  SetBit(uwMask, iBit, bFriction);

  const BOOL bStop = d > fRange;
  if (bStop) {
    const FLOAT fOver = d - fRange, fUnder = TWO_PI - d;
    FLOAT fError;
    // Past the range, the nearer stop wins. At d = 2.2 the high stop is 0.2 away and the error is
    // -0.2, pushing down only; at d = 6.08 the low stop is 0.2 away and the push is upwards only.
    if (fOver < fUnder) {
      fError = -fOver;
      je.SetBounds(iRow, PHY_MINUS_INFINITY, 0.0f);
    } else {
      fError = fUnder;
      je.SetBounds(iRow, 0.0f, PHY_PLUS_INFINITY);
    }
    // Equal stops lock the angle, so the row may push both ways.
    if (fHi == fLo) je.SetBounds(iRow, PHY_MINUS_INFINITY, PHY_PLUS_INFINITY);
    AngularRow(je, iRow, vAxis, pboDst);
    // Only a share of the error is corrected per substep: 0.2 * 0.2 / 0.01 asks for a speed of 4.
    je.je_vC[iRow] = fError * phy_fLimitSp / h;
    je.je_vCfmRelative[iRow] = jol_fStopCsp;
    iRow++;
  }
  SetBit(uwMask, iBit + 1, bStop);

  BOOL bMotor = jol_fFmax > 0.0f;
  if (bMotor) {
    FLOAT v = jol_fVelocity;
    if (fRange < TWO_PI) {
      // The motor never asks to pass a stop within one substep.
      if (v > 0.0f && v > std::fabs(d - fRange) / h) v = std::fabs(d - fRange) / h;
      if (v < 0.0f && -v > std::fabs(d) / h) v = -std::fabs(d) / h;
    }
    if (jol_fDesiredPosition != PHY_MINUS_INFINITY) {
      // Takes the shorter way round, from -pi up to pi. From an angle of -3 to a target of 3 the
      // result is about -0.28, not 6.
      const FLOAT e = WrapTwoPi(jol_fDesiredPosition - fAngle + PI) - PI;
      const FLOAT fMax = std::fabs(jol_fVelocity);
      v = e * phy_fLimitSp / h;
      if (v < -fMax) v = -fMax;
      if (v > fMax) v = fMax;
      // Close enough to the target, the motor row is dropped and its mask bit is cleared below.
      if (std::fabs(v) <= DEAD_BAND) bMotor = FALSE;
    }
    if (bMotor) {
      AngularRow(je, iRow, vAxis, pboDst);
      je.je_vC[iRow] = v;
      je.SetBounds(iRow, -jol_fFmax, jol_fFmax);
      je.je_vCfmRelative[iRow] = 0.01f;
      iRow++;
    }
  }
  SetBit(uwMask, iBit + 2, bMotor);
}

// The linear counterpart, with no friction row and no wrapping: stop first, then motor.
void CJointLimit::AddLinearEquations(CJointEquations &je, const Vector3f &vAxis, FLOAT fPosition, CBody *,
                                     CBody *pboDst, INDEX &iRow, UWORD &uwMask, INDEX iBit) {
  const FLOAT fLo = jol_fLoStop, fHi = jol_fHiStop, h = je.je_fStep, p = fPosition;

  // Touching a stop already counts as reaching it, with an error of 0. Stops in reverse order,
  // high below low, switch the stop row off.
  const BOOL bStop = !(fLo < p && p < fHi) && fHi >= fLo;
  if (bStop) {
    FLOAT fError = 0.0f;
    if (p <= fLo) {
      fError = fLo - p;
      je.SetBounds(iRow, 0.0f, PHY_PLUS_INFINITY);
    }
    if (p >= fHi) {
      fError = fHi - p;
      je.SetBounds(iRow, PHY_MINUS_INFINITY, 0.0f);
    }
    LinearRow(je, iRow, vAxis, pboDst);
    je.je_vC[iRow] = fError * phy_fLimitSp / h;
    je.je_vCfmRelative[iRow] = jol_fStopCsp;
    iRow++;
  }
  SetBit(uwMask, iBit, bStop);

  BOOL bMotor = jol_fFmax > 0.0f;
  if (bMotor) {
    FLOAT v = jol_fVelocity;
    // Outside the stops, the set speed gives way to the one that returns to the stop in a single
    // substep.
    if (p <= fLo) v = (fLo - p) / h;
    if (p >= fHi) v = (fHi - p) / h;
    if (jol_fDesiredPosition != PHY_MINUS_INFINITY) {
      // A target overrides the speeds above: from 0.5 to 1 with a step of 0.01 it asks for 0.5 *
      // 0.2 / 0.01 = 10, which is then limited by jol_fVelocity.
      v = (jol_fDesiredPosition - p) * phy_fLimitSp / h;
      if (v < -jol_fVelocity) v = -jol_fVelocity;
      if (v > jol_fVelocity) v = jol_fVelocity;
      if (std::fabs(v) <= DEAD_BAND) bMotor = FALSE;
    }
    if (bMotor) {
      LinearRow(je, iRow, vAxis, pboDst);
      je.je_vC[iRow] = v;
      je.SetBounds(iRow, -jol_fFmax, jol_fFmax);
      je.je_vCfmRelative[iRow] = jol_fStopCsp;
      iRow++;
    }
  }
  SetBit(uwMask, iBit + 1, bMotor);
}

MD_DECLARATIONS(Engine) {
  MD_ENUM(JointFlags, 1)
    MD_VALUE(JOF_ENABLED, "Enabled")
    MD_VALUE(JOF_CLOSED, "Closed")
  MD_END_ENUM()
  // The owner entity is not owned through the joint: the world owns its
  // entities, and an object owned twice cannot be read back.
  MD_STRUCT(CJoint, 4)
    MD_MEMBER(CEntity *, jo_penOwner, 1, 0)
    MD_MEMBER(JointFlags, jo_ulFlags, 2, 0)
    MD_MEMBER(CBody *, jo_pboSrc, 3, 0)
    MD_MEMBER(CJoint *, jo_pjoNextInSrc, 4, 0)
    MD_MEMBER(CBody *, jo_pboDst, 5, 0)
    MD_MEMBER(CJoint *, jo_pjoNextInDst, 6, 0)
    MD_MEMBER(FLOAT, jo_fBreakForce, 7, 0)
  MD_END_CLASS()
  MD_STRUCT(CJointTemplate, 4)
    MD_MEMBER(QuatVect, jt_qvRelPlacement, 1, 0, "Rel. placement")
  MD_END_CLASS()
  MD_STRUCT(CJointLimit, 7)
    MD_MEMBER(FLOAT, jol_fLoStop, 1, 0)
    MD_MEMBER(FLOAT, jol_fHiStop, 2, 0)
    MD_MEMBER(FLOAT, jol_fStopCsp, 3, 0)
    MD_MEMBER(FLOAT, jol_fBounce, 5, 0)
    MD_MEMBER(FLOAT, jol_fFmax, 6, 0)
    MD_MEMBER(FLOAT, jol_fVelocity, 7, 0)
    MD_MEMBER(FLOAT, jol_fDesiredPosition, 8, 0)
    MD_MEMBER(BOOL, jol_bSameAngPosition, 12, 0)
    MD_MEMBER(BOOL, jol_bAngVelocityUpdated, 11, 0)
  MD_END_CLASS()
  MD_VARIABLE(FLOAT, phy_fJointFriction, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, phy_fLimitSp, MGF_COMPLETION)
}
