/*
 * Ties two anchor points together with three rows and keeps their solved values in the joint, so
 * that a later solve can start from the last answer.
 */
#include "engine/physics/ball_joint.h"

#include "core/math/primitive.h"
#include "core/meta/types/declare.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"

CJoint *CBallJointTemplate::CreateJoint(void) { return new (mdGetType<CBallJoint>()) CBallJoint; }

Box3f CBallJointTemplate::GetGizmoBox(void) { return CPrimitiveDesc{PRT_SPHERE, 0.025f, 0.0f, 0.0f}.GetBox(); }

void CBallJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CBallJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CBallJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

INDEX CBallJoint::BuildEquations(CJointEquations &je) {
  // A source body is required, while a null jo_pboDst is passed on and stands for the world.
  if (jo_pboSrc == nullptr) return 0;
  phyWriteAnchorRows(je, je.je_iFirstRow, jo_pboSrc, jo_pboDst, jo_qvPosInSrc, jo_qvPosInDst, TRUE);
  // 0x7 marks rows 0 to 2 as in use; StoreSolution and LoadSolution hand this mask on with the
  // saved values.
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x7);
  return 3;
}

// The values are kept under the joint's own row numbers 0 to 2, so iFirstRow may differ between
// storing and loading.
void CBallJoint::StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) {
  phyStoreSolution(jo_afSolution, jo_uwActiveEquation, 3, vLambda, iFirstRow);
}

void CBallJoint::LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) {
  phyLoadSolution(jo_afSolution, jo_uwActiveEquation, 3, vLambda, iFirstRow);
}

namespace {
CString BallName(CDataType *, void *) { return "Ball joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CBallJointTemplate, CJointTemplate, 1)
    MD_OPERATION(MDF_DESCRIBE, &BallName)
  MD_END_CLASS()
  MD_CLASS(CBallJoint, CJoint, 1)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(FLOAT[3], jo_afSolution, 3, 0)
    MD_MEMBER(UWORD, jo_uwActiveEquation, 4, 0)
  MD_END_CLASS()
}
