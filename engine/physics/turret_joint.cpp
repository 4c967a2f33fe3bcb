/*
 * Joins two bodies at an anchor with a heading and a pitch axis, each limited separately. The
 * template converts its limits from degrees to radians, both for a new joint and for the gizmo.
 * BuildEquations has the shared two-axis code write four fixed rows and return the axes and
 * angles, which it then feeds to the two limits. Rows are packed one after another, while each
 * limit keeps its own fixed range of mask bits.
 */
#include "engine/physics/turret_joint.h"

#include "core/meta/types/declare.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/two_axis_rows.h"

namespace {
// The turret holds its anchor and axes with a fixed factor of its own, not
// the console's.
constexpr FLOAT TURRET_SP = 0.2f;
}  // namespace

// ---- template

CJoint *CTurretJointTemplate::CreateJoint(void) {
  CTurretJoint *pjo = new (mdGetType<CTurretJoint>()) CTurretJoint;
  // Index 0 is heading and index 1 is pitch, the order BuildEquations relies on. A limit of -185
  // degrees becomes about -3.23 radians.
  pjo->jo_jolAxisLimit[0].jol_fLoStop = jt_fLimitLo_H * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolAxisLimit[0].jol_fHiStop = jt_fLimitHi_H * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolAxisLimit[1].jol_fLoStop = jt_fLimitLo_P * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolAxisLimit[1].jol_fHiStop = jt_fLimitHi_P * PHY_DEGREES_TO_RADIANS;
  return pjo;
}

void CTurretJointTemplate::RenderGizmo(const QuatVect &qvPlacement, COLOR col) {
  phyDrawTwoAxisGizmo(qvPlacement, col, jt_fLimitLo_H * PHY_DEGREES_TO_RADIANS, jt_fLimitHi_H * PHY_DEGREES_TO_RADIANS,
                      jt_fLimitLo_P * PHY_DEGREES_TO_RADIANS, jt_fLimitHi_P * PHY_DEGREES_TO_RADIANS);
}

// A cube 0.025 on a side, the size given to the gizmo's centre sphere; the sectors are drawn with
// 0.075 and reach beyond it.
Box3f CTurretJointTemplate::GetGizmoBox(void) { return {-0.0125f, -0.0125f, -0.0125f, 0.0125f, 0.0125f, 0.0125f}; }

// ---- joint

CTurretJoint::CTurretJoint(void) {
  // Equal stops leave no range; CreateJoint replaces all four values.
  for (CJointLimit &jol : jo_jolAxisLimit) {
    jol.jol_fLoStop = 0.0f;
    jol.jol_fHiStop = 0.0f;
  }
}

void CTurretJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CTurretJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CTurretJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

INDEX CTurretJoint::BuildEquations(CJointEquations &je) {
  // phyWriteTwoAxisRows looks up the source placement without a null test, so this check must come
  // first.
  if (jo_pboSrc == nullptr) return 0;
  const INDEX iFirst = je.je_iFirstRow;
  Vector3f vError;
  // Dividing by the step turns an error into a speed that closes a fifth of it per step: with a
  // step of 0.02 the factor is 10, an error of 0.1 asks for speed 1, and one step covers 0.02. The
  // step must not be zero.
  const TwoAxisState tas = phyWriteTwoAxisRows(je, jo_pboSrc, jo_pboDst, jo_qvPosInSrc, jo_qvPosInDst,
                                               TURRET_SP / je.je_fStep, FALSE, vError);
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0xF);
  INDEX iRow = iFirst + 4;
  // iRow carries on from the heading limit to the pitch limit, so pitch rows follow directly even
  // when heading adds fewer than its three. The bases 4 and 7 do not move with it.
  jo_jolAxisLimit[0].AddAngularEquations(je, tas.tas_vAxisH, tas.tas_fAngleH, jo_pboSrc, jo_pboDst, iRow,
                                         jo_uwActiveEquation, 4);
  jo_jolAxisLimit[1].AddAngularEquations(je, tas.tas_vAxisP, tas.tas_fAngleP, jo_pboSrc, jo_pboDst, iRow,
                                         jo_uwActiveEquation, 7);
  return iRow - iFirst;
}

namespace {
CString TurretName(CDataType *, void *) { return "Turret joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CTurretJointTemplate, CJointTemplate, 1)
    MD_MEMBER(FLOAT, jt_fLimitLo_H, 1, 0, "Limit Low H")
    MD_MEMBER(FLOAT, jt_fLimitHi_H, 2, 0, "Limit High H")
    MD_MEMBER(FLOAT, jt_fLimitLo_P, 3, 0, "Limit Low P")
    MD_MEMBER(FLOAT, jt_fLimitHi_P, 4, 0, "Limit High P")
    MD_OPERATION(MDF_DESCRIBE, &TurretName)
  MD_END_CLASS()
  MD_CLASS(CTurretJoint, CJoint, 2)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(CJointLimit[2], jo_jolAxisLimit, 3, 0)
    MD_MEMBER(FLOAT[10], jo_afSolution, 4, 0)
    MD_MEMBER(UWORD, jo_uwActiveEquation, 5, 0)
  MD_END_CLASS()
}
