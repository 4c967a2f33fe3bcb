/*
 * Turns the gap between the present and the wanted relative orientation into a capped correcting
 * velocity at each build, and asks for it in three torque-limited rows.
 */
#include "engine/physics/balance_joint.h"

#include <algorithm>

#include "core/meta/types/declare.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"

// Both limits are copied, so a later change to the template does not reach joints already made.
CJoint *CBalanceJointTemplate::CreateJoint(void) {
  CBalanceJoint *pjo = new (mdGetType<CBalanceJoint>()) CBalanceJoint;
  pjo->jo_fMotorForce = jt_fMotorForce;
  pjo->jo_fMotorVelocity = jt_fMotorVelocity;
  return pjo;
}

void CBalanceJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CBalanceJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CBalanceJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

INDEX CBalanceJoint::BuildEquations(CJointEquations &je) {
  // The negated comparison turns away a NaN force as well as zero and negative ones.
  if (jo_pboSrc == nullptr || !(jo_fMotorForce > 0.0f)) return 0;
  const INDEX iFirst = je.je_iFirstRow;
  const Quaternion4f qA = je.GetBodyPlacement(jo_pboSrc).q;
  const Quaternion4f qB = je.GetBodyPlacement(jo_pboDst).q;
  const Vector3f vE = phyServoError(qA, qB, jo_qDesiredDstInSrc);
  // Aims to close 80% of the error within one step: an angle of 0.1 over a step of 0.02 asks for
  // 4, which a jo_fMotorVelocity of 1.5 then caps at 3.
  const FLOAT fSpeed = std::min(phyServoAngle(vE) / je.je_fStep * 0.8f, 2.0f * jo_fMotorVelocity);
  const Vector3f w = phyServoVelocity(vE, fSpeed);
  // w is in the source's frame, and qA turns it into the world frame.
  phyWriteAngularRows(je, iFirst, jo_pboDst, -(mthQuatToMatrix(qA) * w), -jo_fMotorForce, jo_fMotorForce);
  for (INDEX i = 0; i < 3; i++) je.je_vCfmRelative[iFirst + i] = phy_fBallCsp;
  return 3;
}

// Only awake bodies are simulated, so without the wake-up a new target would wait until something
// else woke them.
void CBalanceJoint::SetTargetOrientation(const Quaternion4f &q) {
  jo_qDesiredDstInSrc = q;
  WakeBodies();
}

namespace {
CString BalanceName(CDataType *, void *) { return "Balance joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CBalanceJointTemplate, CJointTemplate, 1)
    MD_MEMBER(FLOAT, jt_fMotorForce, 1, 0, "Motor force")
    MD_MEMBER(FLOAT, jt_fMotorVelocity, 2, 0, "Motor velocity")
    MD_OPERATION(MDF_DESCRIBE, &BalanceName)
  MD_END_CLASS()
  MD_CLASS(CBalanceJoint, CJoint, 1)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(Vector3f, jo_vOffset, 3, 0)
    MD_MEMBER(Quaternion4f, jo_qDesiredDstInSrc, 4, 0)
    MD_MEMBER(FLOAT, jo_fMotorForce, 5, 0)
    MD_MEMBER(FLOAT, jo_fMotorVelocity, 6, 0)
  MD_END_CLASS()
}
