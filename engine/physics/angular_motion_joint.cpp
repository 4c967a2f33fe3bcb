/*
 * Turns a world axis, a speed and a torque limit into three angular velocity rows, reading the
 * fields afresh at each BuildEquations call, so a changed value takes effect at the next build.
 */
#include "engine/physics/angular_motion_joint.h"

#include "core/meta/types/declare.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"

CJoint *CAngularMotionJointTemplate::CreateJoint(void) {
  return new (mdGetType<CAngularMotionJoint>()) CAngularMotionJoint;
}

void CAngularMotionJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CAngularMotionJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CAngularMotionJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

INDEX CAngularMotionJoint::BuildEquations(CJointEquations &je) {
  if (jo_pboSrc == nullptr && jo_pboDst == nullptr) return 0;
  // A zero axis gives a zero right side.
  const Vector3f vAxis = jo_vRotAxis * mthClampedReciprocal(mthLength(jo_vRotAxis));
  // With jo_vRotAxis (0, 2, 0) and a speed of 3, the reciprocal length 0.5 makes vAxis (0, 1, 0)
  // and vC (0, 3, 0), so the length of the axis does not scale the speed.
  const Vector3f vC = vAxis * jo_fAngVelocity;
  // The limit holds for each row alone, so about a diagonal axis the combined torque can reach
  // 1.73 times jo_fTorque.
  phyWriteAngularRows(je, je.je_iFirstRow, jo_pboDst, vC, -jo_fTorque, jo_fTorque);
  for (INDEX i = 0; i < 3; i++) je.je_vCfmRelative[je.je_iFirstRow + i] = phy_fBallCsp;
  return 3;
}

namespace {
CString AngularMotionName(CDataType *, void *) { return "Angular motion joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CAngularMotionJointTemplate, CJointTemplate, 1)
    MD_OPERATION(MDF_DESCRIBE, &AngularMotionName)
  MD_END_CLASS()
  MD_CLASS(CAngularMotionJoint, CJoint, 1)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(FLOAT, jo_fAngVelocity, 3, 0)
    MD_MEMBER(FLOAT, jo_fTorque, 4, 0)
    MD_MEMBER(Vector3f, jo_vRotAxis, 5, 0)
  MD_END_CLASS()
}
