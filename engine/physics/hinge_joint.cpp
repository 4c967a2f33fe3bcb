/*
 * Pins two bodies at a common anchor and leaves them one axis to turn about. The template keeps
 * its limits in degrees and hands them to each new joint in radians. BuildEquations writes the
 * anchor rows, then the axis rows, then lets the axis limit append its own, while
 * jo_uwActiveEquation collects the bits of the rows in use. StoreSolution and LoadSolution pass
 * that same mask on with the solver's values. Measured and target angles go through one formula,
 * so they share a zero and a direction.
 */
#include "engine/physics/hinge_joint.h"

#include <cmath>

#include "core/math/euler.h"
#include "core/math/frame.h"
#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"
#include "engine/render/shape_drawing.h"
#include "engine/world/simulation.h"
#include "platform/gfx/gfx_state.h"

namespace {
constexpr FLOAT PI = 3.1415927f;
constexpr FLOAT TWO_PI = 6.2831855f;
constexpr FLOAT HALF_PI = 1.5707964f;
}  // namespace

// ---- template

CJoint *CHingeJointTemplate::CreateJoint(void) {
  CHingeJoint *pjo = new (mdGetType<CHingeJoint>()) CHingeJoint;
  pjo->jo_jolAxisLimit.jol_fLoStop = jt_fLoLimit * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolAxisLimit.jol_fHiStop = jt_fHiLimit * PHY_DEGREES_TO_RADIANS;
  return pjo;
}

void CHingeJointTemplate::RenderGizmo(const QuatVect &qvPlacement, COLOR col) {
  // The quarter turn is multiplied in on the right of the placement, so it acts in the joint's own
  // frame and the placement follows.
  const Matrix33f mTurn = mthEulerToMatrix({HALF_PI, 0.0f, 0.0f});
  Matrix34f m = phyPlacementMatrix(qvPlacement);
  Matrix34f mTurn34 = MTH_IDENTITY34;
  for (INDEX r = 0; r < 3; r++) {
    for (INDEX c = 0; c < 3; c++) mTurn34(r, c) = mTurn(r, c);
  }
  gfxSetModelMatrix(m * mTurn34);
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  gfuDrawPrimitive({PRT_CYLINDER, 0.025f, 0.125f, 0.025f}, col, FALSE);
  const Vector3f vX = {1, 0, 0}, vY = {0, 1, 0}, vZ = {0, 0, 1};
  // The centre lies at half the plate's 0.075 width, so the plate runs from the axis out to the
  // radius of the sector below.
  gfuFillRectangle({0.0375f, 0, 0}, vY, vX, 0.125f, 0.075f, 0x55FF0000);
  gfuDrawRectangle({0.0375f, 0, 0}, vY, vX, 0.125f, 0.075f, 0xFFFF0000);
  const FLOAT fLo = jt_fLoLimit * PHY_DEGREES_TO_RADIANS, fHi = jt_fHiLimit * PHY_DEGREES_TO_RADIANS;
  gfuFillSector({0, 0, 0}, vX, vZ, 0.075f, 0.075f, fLo, fHi, 0x55FFFF00);
  gfuDrawSector({0, 0, 0}, vX, vZ, 0.075f, 0.075f, fLo, fHi, 0xFFFFFF00);
  for (FLOAT fAngle : {fLo, fHi}) {
    // The plate turned to the limit, as the sector measures its angles.
    const Vector3f vDir = {std::cos(fAngle), 0.0f, -std::sin(fAngle)};
    gfuFillRectangle(vDir * 0.0375f, vY, vDir, 0.125f, 0.075f, 0x19FFFF00);
    gfuDrawRectangle(vDir * 0.0375f, vY, vDir, 0.125f, 0.075f, 0xFFFFFF00);
  }
}

// ---- joint

void CHingeJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CHingeJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CHingeJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

FLOAT CHingeJoint::GetAngleOfOrientation(const Quaternion4f &qRelative) const {
  // The turn that carries the source's joint frame onto the destination's, in source body space;
  // frames that coincide give the identity and angle 0.
  const Quaternion4f qM = qRelative * jo_qvPosInDst.q * mthQuatConjugate(jo_qvPosInSrc.q);
  const Vector3f v = {qM.x, qM.y, qM.z};
  const Vector3f vAxis = phyYAxis(jo_qvPosInSrc.q);
  // The vector length has no sign, so this gives 0 to 2 pi, and the dot product with the axis then
  // tells which way the turn goes. A quaternion and its negative end up at the same angle after
  // the wraps below.
  FLOAT fPhi = 2.0f * std::atan2(mthLength(v), qM.w);
  if (mthDot(v, vAxis) < 0.0f) fPhi = -fPhi;
  if (fPhi > PI) fPhi -= TWO_PI;
  // The angle counts against the turn about the axis: +90 degrees gives -1.571 here and 4.712
  // after the wrap, -90 degrees gives 1.571. The addition is needed because fmod keeps the sign of
  // its first argument.
  FLOAT fTheta = std::fmod(-fPhi, TWO_PI);
  if (fTheta < 0.0f) fTheta += TWO_PI;
  return fTheta;
}

FLOAT CHingeJoint::GetAngle(const CJointEquations &je) const {
  const Quaternion4f qA = je.GetBodyPlacement(jo_pboSrc).q;
  const Quaternion4f qB = je.GetBodyPlacement(jo_pboDst).q;
  return GetAngleOfOrientation(mthQuatConjugate(qA) * qB);
}

INDEX CHingeJoint::BuildEquations(CJointEquations &je) {
  if (jo_pboSrc == nullptr) return 0;
  const INDEX iFirst = je.je_iFirstRow;
  phyWriteAnchorRows(je, iFirst, jo_pboSrc, jo_pboDst, jo_qvPosInSrc, jo_qvPosInDst, TRUE);
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x7);

  const FLOAT k = phyStabilisation(je);
  const Quaternion4f qA = je.GetBodyPlacement(jo_pboSrc).q;
  const Vector3f a1 = mthQuatToMatrix(qA) * phyYAxis(jo_qvPosInSrc.q);
  // Without a destination body this axis is used as it stands, in world space, and the rows below
  // get no destination side.
  Vector3f a2 = phyYAxis(jo_qvPosInDst.q);
  if (jo_pboDst != nullptr) a2 = mthQuatToMatrix(je.GetBodyPlacement(jo_pboDst).q) * a2;
  Vector3f p, q;
  mthMakePerpendicularBasis(a1, p, q);
  // The cross product is zero when the axes line up and grows with the sine of the angle between
  // them. Its parts along p and q are the errors of the two rows; turning about a1 itself stays
  // free.
  const Vector3f u = mthCross(a1, a2);
  const Vector3f aAxes[2] = {p, q};
  for (INDEX i = 0; i < 2; i++) {
    const INDEX r = iFirst + 3 + i;
    je.SetRowSrc(r, {0, 0, 0}, aAxes[i]);
    if (jo_pboDst != nullptr) je.SetRowDst(r, {0, 0, 0}, -aAxes[i]);
    je.je_vC[r] = k * mthDot(u, aAxes[i]);
  }
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x18);

  // The limit starts after the five fixed rows and moves iRow past what it adds, so the difference
  // returned counts both.
  INDEX iRow = iFirst + 5;
  jo_jolAxisLimit.AddAngularEquations(je, a1, GetAngle(je), jo_pboSrc, jo_pboDst, iRow, jo_uwActiveEquation, 5);
  return iRow - iFirst;
}

void CHingeJoint::SetTargetOrientation(const Quaternion4f &q) {
  jo_jolAxisLimit.SetDesiredPosition(GetAngleOfOrientation(q));
  jo_jolAxisLimit.SetVelocity(300.0f);
  jo_jolAxisLimit.SetFmax(100000.0f);
  WakeBodies();
}

void phyKeepBodiesAwake(CJoint *pjo) {
  pjo->WakeBodies();
  const Time tmNow = simGetCurrentTime();
  if (pjo->jo_pboSrc != nullptr) pjo->jo_pboSrc->bo_tmLastMove = tmNow;
  if (pjo->jo_pboDst != nullptr) pjo->jo_pboDst->bo_tmLastMove = tmNow;
}

void CHingeJoint::KeepAwake(void) {
  // Once the limit reports the same position, the bodies are no longer kept from resting.
  if (jo_jolAxisLimit.jol_bSameAngPosition) return;
  phyKeepBodiesAwake(this);
}

void CHingeJoint::StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) {
  // The 5 matches GetBilateralEquations, the anchor and axis rows; the mask describes the rows of
  // the latest build.
  phyStoreSolution(jo_afSolution, jo_uwActiveEquation, 5, vLambda, iFirstRow);
}

void CHingeJoint::LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) {
  phyLoadSolution(jo_afSolution, jo_uwActiveEquation, 5, vLambda, iFirstRow);
}

namespace {
CString HingeName(CDataType *, void *) { return "Hinge joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CHingeJointTemplate, CJointTemplate, 1)
    MD_MEMBER(FLOAT, jt_fLoLimit, 1, 0, "Low limit")
    MD_MEMBER(FLOAT, jt_fHiLimit, 2, 0, "High limit")
    MD_OPERATION(MDF_DESCRIBE, &HingeName)
  MD_END_CLASS()
  MD_CLASS(CHingeJoint, CJoint, 1)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(CJointLimit, jo_jolAxisLimit, 3, 0)
    MD_MEMBER(FLOAT[8], jo_afSolution, 4, 0)
    MD_MEMBER(UWORD, jo_uwActiveEquation, 5, 0)
  MD_END_CLASS()
}
