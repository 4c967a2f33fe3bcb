/*
 * Pulls one body's joint frame towards another's through rows with capped speed and bounded force.
 * The template's limits are copied into each joint at creation, so changing the template later
 * leaves existing joints as they are. BuildEquations lets the shared anchor helper write the
 * position rows, then replaces their right sides and sets their bounds, and adds the rotation rows
 * last.
 */
#include "engine/physics/manipulator_joint.h"

#include <cmath>

#include "core/meta/types/declare.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"

namespace {
// v no longer than fMax.
Vector3f Capped(const Vector3f &v, FLOAT fMax) {
  const FLOAT fLength = mthLength(v);
  if (!(fLength > fMax)) return v;
  // The whole vector is scaled, so its direction is kept: a length of 10 with a limit of 5 halves
  // each component.
  return v * (mthClampedReciprocal(fLength) * fMax);
}
}  // namespace

CJoint *CManipulatorJointTemplate::CreateJoint(void) {
  CManipulatorJoint *pjo = new (mdGetType<CManipulatorJoint>()) CManipulatorJoint;
  pjo->jo_fMaxLinVel = jt_fMaxLinVel;
  pjo->jo_fMaxAngVel = jt_fMaxAngVel;
  pjo->jo_fMaxForce = jt_fMaxForce;
  pjo->jo_fMaxTorque = jt_fMaxTorque;
  return pjo;
}

void CManipulatorJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CManipulatorJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CManipulatorJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

INDEX CManipulatorJoint::BuildEquations(CJointEquations &je) {
  if (jo_pboSrc == nullptr) return 0;
  const INDEX iFirst = je.je_iFirstRow;
  const FLOAT k = phyStabilisation(je);

  // Position rows: the anchor rows with the pull capped in speed, and force
  // bounds that let the held body push up far more weakly than it pulls down.
  const Vector3f e = phyWriteAnchorRows(je, iFirst, jo_pboSrc, jo_pboDst, jo_qvPosInSrc, jo_qvPosInDst, FALSE);
  const Vector3f v = Capped(e * k, jo_fMaxLinVel);
  // 100 x 3e38 overflows to infinity on purpose: open bounds.
  const FLOAT f = jo_fMaxForce;
  // With f = 10 the Y row is bounded by -10 and 1, and the X and Z rows by -1000 and 1000.
  const FLOAT afLo[3] = {-100.0f * f, -f, -100.0f * f}, afHi[3] = {100.0f * f, 0.1f * f, 100.0f * f};
  for (INDEX i = 0; i < 3; i++) {
    // This replaces the uncapped value that phyWriteAnchorRows wrote, so it must come after that
    // call.
    je.je_vC[iFirst + i] = v[i];
    je.SetBounds(iFirst + i, afLo[i], afHi[i]);
  }
  // Six rows are reserved, but only the three position rows are reported as used here.
  if (std::fabs(jo_fMaxTorque) <= 0.00001f) return 3;

  // Rotation rows: turn the frames into line, the short way round.
  const QuatVect qvS = je.GetBodyPlacement(jo_pboSrc), qvD = je.GetBodyPlacement(jo_pboDst);
  // This is the rotation left between the two joint frames; in line, its vector part is 0. Without
  // a destination body qvD is the identity, so jo_qvPosInDst.q counts as a world orientation.
  const Quaternion4f qe = phyShortRotation(mthQuatConjugate(qvS.q * jo_qvPosInSrc.q) * qvD.q * jo_qvPosInDst.q);
  // Twice the vector part is 2 sin(angle / 2), close to the angle for small turns: 0.2 radians
  // gives 0.1997. Times k it becomes an angular speed, which is capped before it is used.
  const Vector3f w = Capped(mthQuatToMatrix(qvS.q) * Vector3f{qe.x, qe.y, qe.z} * (2.0f * k), jo_fMaxAngVel);
  phyWriteAngularRows(je, iFirst + 3, jo_pboDst, w, -jo_fMaxTorque, jo_fMaxTorque);
  return 6;
}

namespace {
CString ManipulatorName(CDataType *, void *) { return "Manipulator joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  // These four limits are the ones CreateJoint copies; the joint stores its own copies below.
  MD_CLASS(CManipulatorJointTemplate, CJointTemplate, 2)
    MD_MEMBER(FLOAT, jt_fMaxLinVel, 1, 0, "Max linear vel")
    MD_MEMBER(FLOAT, jt_fMaxAngVel, 2, 0, "Max angular vel")
    MD_MEMBER(FLOAT, jt_fMaxForce, 3, 0, "Max force")
    MD_MEMBER(FLOAT, jt_fMaxTorque, 4, 0, "Max torque")
    MD_OPERATION(MDF_DESCRIBE, &ManipulatorName)
  MD_END_CLASS()
  MD_CLASS(CManipulatorJoint, CJoint, 1)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(FLOAT, jo_fMaxLinVel, 3, 0)
    MD_MEMBER(FLOAT, jo_fMaxAngVel, 4, 0)
    MD_MEMBER(FLOAT, jo_fMaxForce, 5, 0)
    MD_MEMBER(FLOAT, jo_fMaxTorque, 6, 0)
  MD_END_CLASS()
}
