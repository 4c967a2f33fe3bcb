/*
 * Welds two bodies by writing six rows on each build: three that hold the anchors together and
 * three that cancel the relative rotation. The placements given to SetPositions define the joint
 * frame in each body, and the weld holds when both frames coincide in the world. BuildEquations
 * also marks the rows as active, and StoreSolution and LoadSolution use that mask to carry the
 * solver's result between the joint and the solver's vector.
 */
#include "engine/physics/fixed_joint.h"

#include <cmath>

#include "core/meta/types/declare.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"

CJoint *CFixedJointTemplate::CreateJoint(void) { return new (mdGetType<CFixedJoint>()) CFixedJoint; }

void CFixedJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CFixedJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CFixedJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

INDEX CFixedJoint::BuildEquations(CJointEquations &je) {
  if (jo_pboSrc == nullptr) return 0;
  const INDEX iFirst = je.je_iFirstRow;
  phyWriteAnchorRows(je, iFirst, jo_pboSrc, jo_pboDst, jo_qvPosInSrc, jo_qvPosInDst, FALSE);

  const Quaternion4f qWS = je.GetBodyPlacement(jo_pboSrc).q * jo_qvPosInSrc.q;
  const Quaternion4f qWD = je.GetBodyPlacement(jo_pboDst).q * jo_qvPosInDst.q;
  Quaternion4f qE = mthQuatConjugate(qWS) * qWD;
  const FLOAT fLengthSq = qE.x * qE.x + qE.y * qE.y + qE.z * qE.z + qE.w * qE.w;
  // Written as a negated test so that a NaN length also ends up here. The identity means no
  // orientation error, hence no correction.
  if (!(fLengthSq > 0.0f)) {
    qE = {0.0f, 0.0f, 0.0f, 1.0f};
  } else {
    const FLOAT f = 1.0f / std::sqrt(fLengthSq);
    qE = {qE.x * f, qE.y * f, qE.z * f, qE.w * f};
  }
  // The shorter way round.
  if (qE.w < 0.0f) qE = {-qE.x, -qE.y, -qE.z, qE.w};
  // The vector part is the axis times the sine of half the angle, so doubling it approximates the
  // angle: an error of 0.1 radians gives 2 * sin(0.05) = 0.09996.
  const FLOAT k2 = 2.0f * phyStabilisation(je);
  // The error was measured in the source joint frame, while the rows below use world axes.
  const Vector3f vC = mthQuatToMatrix(qWS) * Vector3f{qE.x * k2, qE.y * k2, qE.z * k2};
  for (INDEX i = 0; i < 3; i++) {
    const INDEX r = iFirst + 3 + i;
    Vector3f vUnit = {0.0f, 0.0f, 0.0f};
    vUnit[i] = 1.0f;
    je.SetRowSrc(r, {0, 0, 0}, vUnit);
    if (jo_pboDst != nullptr) je.SetRowDst(r, {0, 0, 0}, -vUnit);
    je.je_vC[r] = vC[i];
  }
  // 0x3F sets bits 0 to 5, one for each row written above.
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x3F);
  return 6;
}

void CFixedJoint::StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) {
  phyStoreSolution(jo_afSolution, jo_uwActiveEquation, 6, vLambda, iFirstRow);
}

void CFixedJoint::LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) {
  phyLoadSolution(jo_afSolution, jo_uwActiveEquation, 6, vLambda, iFirstRow);
}

namespace {
CString FixedName(CDataType *, void *) { return "Fixed joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CFixedJointTemplate, CJointTemplate, 1)
    MD_OPERATION(MDF_DESCRIBE, &FixedName)
  MD_END_CLASS()
  MD_CLASS(CFixedJoint, CJoint, 1)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(UWORD, jo_uwActiveEquation, 3, 0)
    MD_MEMBER(FLOAT[6], jo_afSolution, 4, 0)
  MD_END_CLASS()
}
