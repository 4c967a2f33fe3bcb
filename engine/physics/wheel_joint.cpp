/*
 * Builds and runs a wheel joint: a template holds the settings, and CreateJoint copies them into a
 * joint between two bodies. Each step BuildEquations writes four fixed rows, softens the vertical
 * one unless the suspension is fixed, and lets the steering and drive limits append theirs. It
 * leaves its axes for RenderDebug and its active bits for StoreSolution and LoadSolution, so these
 * reflect the latest build. SetTargetOrientation turns both limits into servos.
 */
#include "engine/physics/wheel_joint.h"

#include "core/math/euler.h"
#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"
#include "engine/physics/two_axis_rows.h"
#include "engine/render/shape_drawing.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/gfx_state.h"

namespace {
// Share of the position error taken out in one step: BuildEquations passes 0.98 / h, so a step of
// 0.02 scales the error by 49.
constexpr FLOAT WHEEL_SP = 0.98f;
constexpr FLOAT STOP_185 = 3.2288592f;
}  // namespace

// ---- template

CJoint *CWheelJointTemplate::CreateJoint(void) {
  CWheelJoint *pjo = new (mdGetType<CWheelJoint>()) CWheelJoint;
  // The template's stops are in degrees, but BuildEquations hands the limits angles in radians, so
  // -185 becomes about -3.229 here.
  pjo->jo_jolSteerLimit.jol_fLoStop = jt_fLimitLo_Steer * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolSteerLimit.jol_fHiStop = jt_fLimitHi_Steer * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolDriveLimit.jol_fLoStop = jt_fLimitLo_Drive * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolDriveLimit.jol_fHiStop = jt_fLimitHi_Drive * PHY_DEGREES_TO_RADIANS;
  for (CJointLimit *pjol : {&pjo->jo_jolSteerLimit, &pjo->jo_jolDriveLimit}) {
    pjol->jol_fFmax = 0.0f;
    pjol->jol_fVelocity = 0.0f;
  }
  pjo->jo_fc = jt_fc;
  pjo->jo_fk = jt_fk;
  pjo->jo_fSpringOffset = jt_fSpringOffset;
  pjo->jo_bFixedSuspension = jt_bFixedSuspension;
  return pjo;
}

void CWheelJointTemplate::RenderGizmo(const QuatVect &qvPlacement, COLOR col) {
  phyDrawTwoAxisGizmo(qvPlacement, col, jt_fLimitLo_Steer * PHY_DEGREES_TO_RADIANS,
                      jt_fLimitHi_Steer * PHY_DEGREES_TO_RADIANS, jt_fLimitLo_Drive * PHY_DEGREES_TO_RADIANS,
                      jt_fLimitHi_Drive * PHY_DEGREES_TO_RADIANS);
}

Box3f CWheelJointTemplate::GetGizmoBox(void) { return {-0.0125f, -0.0125f, -0.0125f, 0.0125f, 0.0125f, 0.0125f}; }

// ---- joint

CWheelJoint::CWheelJoint(void) {
  for (CJointLimit *pjol : {&jo_jolSteerLimit, &jo_jolDriveLimit}) {
    pjol->jol_fLoStop = -STOP_185;
    pjol->jol_fHiStop = STOP_185;
  }
}

void CWheelJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CWheelJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CWheelJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

INDEX CWheelJoint::BuildEquations(CJointEquations &je) {
  // Without a source body there are no rows, and the axes and active bits keep their last values.
  if (jo_pboSrc == nullptr) return 0;
  const INDEX iFirst = je.je_iFirstRow;
  const FLOAT h = je.je_fStep;
  Vector3f vError;
  const TwoAxisState tas =
      phyWriteTwoAxisRows(je, jo_pboSrc, jo_pboDst, jo_qvPosInSrc, jo_qvPosInDst, WHEEL_SP / h, TRUE, vError);
  if (!jo_bFixedSuspension) {
    // The vertical row becomes a spring and damper around the rest height.
    FLOAT fCfm, fSpring;
    // Row iFirst + 1 has just been written as an anchor row, so its softness and right side can be
    // replaced only after that call. With the default offset of 0.2, an error of 0.2 gives a right
    // side of 0, and one of 0.5 gives 0.3 * fSpring.
    phySpringRow(h, jo_fc, jo_fk, fCfm, fSpring);
    je.je_vCfmAbsolute[iFirst + 1] = fCfm;
    je.je_vC[iFirst + 1] = (vError.y - jo_fSpringOffset) * fSpring;
  }
  jo_avAxes[0] = tas.tas_vAxisH;
  jo_avAxes[1] = tas.tas_vAxisP;
  // The four fixed rows are there at each build, so bits 0-3 are set here, while the limits start
  // at bits 4 and 7. At most 4 + 3 + 3 = 10 rows result, which GetMaxEquations and the size of
  // jo_afSolution must match.
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0xF);
  INDEX iRow = iFirst + 4;
  jo_jolSteerLimit.AddAngularEquations(je, jo_avAxes[0], tas.tas_fAngleH, jo_pboSrc, jo_pboDst, iRow,
                                       jo_uwActiveEquation, 4);
  jo_jolDriveLimit.AddAngularEquations(je, jo_avAxes[1], tas.tas_fAngleP, jo_pboSrc, jo_pboDst, iRow,
                                       jo_uwActiveEquation, 7);
  return iRow - iFirst;
}

// Steering is read from the rotation and drive from its inverse; negating the first angles would
// not do, as the Euler angles of an inverse are in general not the negated ones.
void CWheelJoint::SetTargetOrientation(const Quaternion4f &q) {
  const Vector3f vAngles = mthQuatToEuler(q);
  const Vector3f vAnglesBack = mthQuatToEuler(mthQuatConjugate(q));
  jo_jolSteerLimit.SetDesiredPosition(vAngles.x);
  jo_jolDriveLimit.SetDesiredPosition(vAnglesBack.y);
  for (CJointLimit *pjol : {&jo_jolSteerLimit, &jo_jolDriveLimit}) {
    pjol->SetVelocity(1.5707964f);
    pjol->SetFmax(2000.0f);
  }
  WakeBodies();
}

// The bodies are left to fall asleep only when neither limit reports a changed position or
// velocity.
void CWheelJoint::KeepAwake(void) {
  const BOOL bSettled = jo_jolSteerLimit.IsSameAngPosition() && !jo_jolSteerLimit.IsAngVelocityUpdated() &&
                        jo_jolDriveLimit.IsSameAngPosition() && !jo_jolDriveLimit.IsAngVelocityUpdated();
  if (bSettled) return;
  phyKeepBodiesAwake(this);
}

// The 4 is the count of fixed rows, as in GetBilateralEquations; LoadSolution must pass the same
// count, array and mask to find the values again.
void CWheelJoint::StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) {
  phyStoreSolution(jo_afSolution, jo_uwActiveEquation, 4, vLambda, iFirstRow);
}

void CWheelJoint::LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) {
  phyLoadSolution(jo_afSolution, jo_uwActiveEquation, 4, vLambda, iFirstRow);
}

void CWheelJoint::RenderDebug(void) {
  QuatVect qvS = jo_qvPosInSrc, qvD = jo_qvPosInDst;
  if (jo_pboSrc != nullptr) {
    // Only the anchor point is moved to world space, as the axes are there already; with no body
    // the stored point is used as it is.
    const QuatVect &qvBody = jo_pboSrc->as_qvAbsPlacement;
    qvS.v = mthQuatToMatrix(qvBody.q) * qvS.v + qvBody.v;
  }
  if (jo_pboDst != nullptr) {
    const QuatVect &qvBody = jo_pboDst->as_qvAbsPlacement;
    qvD.v = mthQuatToMatrix(qvBody.q) * qvD.v + qvBody.v;
  }
  gfxSetModelMatrix(MTH_IDENTITY34);
  gfuDrawLine(qvD.v, qvD.v + jo_avAxes[0], 0xFFFFFF00, ULONG(-1));
  gfuDrawLine(qvS.v, qvS.v + jo_avAxes[1], 0xFF00FFFF, ULONG(-1));
}

namespace {
CString WheelName(CDataType *, void *) { return "Wheel joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CWheelJointTemplate, CJointTemplate, 6)
    MD_MEMBER(FLOAT, jt_fLimitLo_Steer, 1, 0, "Steer Low")
    MD_MEMBER(FLOAT, jt_fLimitHi_Steer, 2, 0, "Steer High")
    MD_MEMBER(FLOAT, jt_fLimitLo_Drive, 3, 0, "Drive Low")
    MD_MEMBER(FLOAT, jt_fLimitHi_Drive, 4, 0, "Drive High")
    MD_MEMBER(FLOAT, jt_fc, 6, 0, "Suspension spring constant")
    MD_MEMBER(FLOAT, jt_fk, 7, 0, "Suspension damping constant")
    MD_MEMBER(FLOAT, jt_fSpringOffset, 8, 0, "Spring offset")
    MD_MEMBER(BOOL, jt_bFixedSuspension, 9, 0, "Fixed suspension")
    MD_OPERATION(MDF_DESCRIBE, &WheelName)
  MD_END_CLASS()
  MD_CLASS(CWheelJoint, CJoint, 13)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(Vector3f[2], jo_avAxes, 8, 0)
    MD_MEMBER(CJointLimit, jo_jolSteerLimit, 10, 0)
    MD_MEMBER(CJointLimit, jo_jolDriveLimit, 11, 0)
    MD_MEMBER(FLOAT, jo_fc, 12, 0)
    MD_MEMBER(FLOAT, jo_fk, 13, 0)
    MD_MEMBER(FLOAT, jo_fSpringOffset, 14, 0)
    MD_MEMBER(BOOL, jo_bFixedSuspension, 15, 0)
    MD_MEMBER(FLOAT[10], jo_afSolution, 16, 0)
    MD_MEMBER(UWORD, jo_uwActiveEquation, 17, 0)
  MD_END_CLASS()
}
