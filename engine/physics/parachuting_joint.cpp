/*
 * Builds a parachute's single solver row: its axis is the Y axis of the joint's source frame
 * turned by the body's rotation, and its upper bound grows with the square of the body's speed.
 * The template supplies the coefficient when it creates the joint. Both positions are stored as
 * given, but the destination one does not enter the row.
 */
#include "engine/physics/parachuting_joint.h"

#include <algorithm>

#include "core/meta/types/declare.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"

CJoint *CParachutingJointTemplate::CreateJoint(void) {
  CParachutingJoint *pjo = new (mdGetType<CParachutingJoint>()) CParachutingJoint;
  pjo->jo_fParachuteCoefficient = jt_fParachuteCoefficient;
  return pjo;
}

void CParachutingJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CParachutingJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CParachutingJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

INDEX CParachutingJoint::BuildEquations(CJointEquations &je) {
  if (jo_pboSrc == nullptr) return 0;
  Vector3f vAxis = mthQuatToMatrix(je.GetBodyPlacement(jo_pboSrc).q) * phyYAxis(jo_qvPosInSrc.q);
  const FLOAT fLength = mthLength(vAxis);
  // Normalises the axis; the cap keeps the factor finite for a tiny length, and a zero axis stays
  // zero.
  vAxis = vAxis * (fLength > 0.0f ? std::min(1.0f / fLength, 3e38f) : 3e38f);
  const FLOAT s = mthLength(je.GetBodyVelocity(jo_pboSrc));
  const INDEX r = je.je_iFirstRow;
  je.je_mJ1.SetVector3(r, 0, vAxis);
  je.je_vC[r] = 0.0f;
  // The lower bound of zero makes the row one-sided. With coefficient 13.3 and speed 10 the upper
  // bound is 1330; at rest both bounds are zero.
  je.SetBounds(r, 0.0f, jo_fParachuteCoefficient * s * s);
  je.je_vCfmRelative[r] = 0.0f;
  return 1;
}

namespace {
CString ParachutingName(CDataType *, void *) { return "Parachuting joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CParachutingJointTemplate, CJointTemplate, 2)
    MD_MEMBER(FLOAT, jt_fParachuteCoefficient, 1, 0, "Parachute coeff")
    MD_OPERATION(MDF_DESCRIBE, &ParachutingName)
  MD_END_CLASS()
  MD_CLASS(CParachutingJoint, CJoint, 1)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(FLOAT, jo_fParachuteCoefficient, 3, 0)
  MD_END_CLASS()
}
