/*
 * Builds the solver rows that leave two bodies free to move relative to each other along one axis,
 * and draws that slide. The template hands its stops to a new joint, and SetPositions then gives
 * the joint frame in each body. BuildEquations turns the current placements into three rotation
 * rows, two side rows and whatever the axis limit adds, marking them in jo_uwActiveEquation.
 * StoreSolution and LoadSolution pass on that mask with jo_afSolution, so row order and bit order
 * must stay in step. A null destination body stands for the world.
 */
#include "engine/physics/slider_joint.h"

#include <cmath>

#include "core/math/euler.h"
#include "core/math/frame.h"
#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"
#include "engine/render/shape_drawing.h"
#include "platform/gfx/gfx_state.h"

namespace {
constexpr FLOAT HALF_PI = 1.5707964f;

// The slide picture about the X axis of the current model frame: the rod
// between the stops, the carriage sphere, and a plate at each stop.
void DrawSlide(const Matrix34f &mFrame, FLOAT fLo, FLOAT fHi, COLOR colRod) {
  // The cylinder stands on its Y axis: turn it onto the slide and centre it
  // halfway between the stops.
  Matrix34f mRod = MTH_IDENTITY34;
  // Columns 0 and 1 become (0, -1, 0) and (1, 0, 0): the cylinder's Y axis lands on X, and the
  // minus sign keeps this a rotation instead of a mirror. Stops at -1 and 3 give a centre at 1 and
  // a length of 4.
  mRod(0, 0) = 0.0f;
  mRod(1, 0) = -1.0f;
  mRod(0, 1) = 1.0f;
  mRod(1, 1) = 0.0f;
  mRod(0, 3) = (fLo + fHi) * 0.5f;
  gfxSetModelMatrix(mFrame * mRod);
  gfuDrawPrimitive({PRT_CYLINDER, 0.025f, fHi - fLo, 0.025f}, colRod, FALSE);
  gfxSetModelMatrix(mFrame);
  gfuDrawPrimitive({PRT_SPHERE, 0.2f, 0.2f, 0.2f}, 0xFF00FF00, FALSE);
  // Equal or reversed stops leave no range to mark; the negated test also ends here when a stop is
  // NaN.
  if (!(fLo < fHi)) return;
  const Vector3f vY = {0, 1, 0}, vZ = {0, 0, 1};
  const struct {
    FLOAT fAt;
    COLOR col;
  } aStops[2] = {{fLo, 0xFFFF0000}, {fHi, 0xFF00FF00}};
  for (const auto &s : aStops) {
    const Vector3f vAt = {s.fAt, 0.0f, 0.0f};
    gfuFillRectangle(vAt, vY, vZ, 0.15f, 0.15f, s.col);
    gfuFillRectangle(vAt, vZ, vY, 0.15f, 0.15f, s.col);
  }
}
}  // namespace

// ---- template

CJoint *CSliderJointTemplate::CreateJoint(void) {
  CSliderJoint *pjo = new (mdGetType<CSliderJoint>()) CSliderJoint;
  // The stops are lengths, so they are copied without conversion. The joint has its own copy: a
  // later change to the template does not reach it.
  pjo->jo_jolAxisLimit.jol_fLoStop = jt_fLoLimit;
  pjo->jo_jolAxisLimit.jol_fHiStop = jt_fHiLimit;
  return pjo;
}

void CSliderJointTemplate::RenderGizmo(const QuatVect &qvPlacement, COLOR col) {
  const Matrix33f mTurn = mthEulerToMatrix({HALF_PI, 0.0f, 0.0f});
  Matrix34f mTurn34 = MTH_IDENTITY34;
  for (INDEX r = 0; r < 3; r++) {
    for (INDEX c = 0; c < 3; c++) mTurn34(r, c) = mTurn(r, c);
  }
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  DrawSlide(phyPlacementMatrix(qvPlacement) * mTurn34, jt_fLoLimit, jt_fHiLimit, col);
  gfxSetModelMatrix(MTH_IDENTITY34);
}

// ---- joint

void CSliderJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CSliderJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CSliderJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

INDEX CSliderJoint::BuildEquations(CJointEquations &je) {
  if (jo_pboSrc == nullptr) return 0;
  const INDEX iFirst = je.je_iFirstRow;
  const FLOAT k = phyStabilisation(je);
  const QuatVect qvS = je.GetBodyPlacement(jo_pboSrc);
  QuatVect qvD = {{0, 0, 0, 1}, {0, 0, 0}};
  if (jo_pboDst != nullptr) qvD = je.GetBodyPlacement(jo_pboDst);
  const Matrix33f mRs = mthQuatToMatrix(qvS.q), mRd = mthQuatToMatrix(qvD.q);

  // Rotation rows: the error rotation between the two joint frames, taken
  // as the short way round.
  const Quaternion4f qFrameS = qvS.q * jo_qvPosInSrc.q, qFrameD = qvD.q * jo_qvPosInDst.q;
  // For a small angle, twice the vector part of the quaternion is close to the rotation vector:
  // 0.1 rad gives 2 * sin(0.05), about 0.09996. The error is expressed in the source joint frame,
  // so qFrameS turns it into world space below.
  const Quaternion4f qe = phyShortRotation(mthQuatConjugate(qFrameS) * qFrameD);
  const Vector3f vRotC = mthQuatToMatrix(qFrameS) * Vector3f{qe.x, qe.y, qe.z} * (2.0f * k);
  phyWriteAngularRows(je, iFirst, jo_pboDst, vRotC, PHY_MINUS_INFINITY, PHY_PLUS_INFINITY);
  for (INDEX i = 0; i < 3; i++) je.je_vCfmAbsolute[iFirst + i] = 0.00001f;
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x7);

  // Side rows: no travel across the slide axis.
  const Vector3f a = mRd * mthQuatToMatrix(jo_qvPosInDst.q).Column(0);
  Vector3f s1, s2;
  mthMakePerpendicularBasis(a, s1, s2);
  const Vector3f d = qvD.v - qvS.v;
  const Vector3f vAnchorS = mRs * jo_qvPosInSrc.v + qvS.v, vAnchorD = mRd * jo_qvPosInDst.v + qvD.v;
  const Vector3f e = vAnchorD - vAnchorS;
  const Vector3f aSides[2] = {s1, s2};
  for (INDEX i = 0; i < 2; i++) {
    const INDEX r = iFirst + 3 + i;
    je.SetRowSrc(r, aSides[i], {0, 0, 0});
    if (jo_pboDst != nullptr) je.SetRowDst(r, -aSides[i], mthCross(d, aSides[i]) * 0.5f);
    // If the destination anchor is 0.1 ahead along a side, the row asks the source for a relative
    // speed of 0.1 * k towards it.
    je.je_vC[r] = k * mthDot(e, aSides[i]);
  }
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x18);

  INDEX iRow = iFirst + 5;
  // The travel is the source anchor's lead over the destination anchor along the axis: 0.5 ahead
  // gives e . a = -0.5 and so a travel of 0.5. The last argument is the first mask bit for the
  // limit's rows, after the five set above.
  jo_jolAxisLimit.AddLinearEquations(je, a, -mthDot(e, a), jo_pboSrc, jo_pboDst, iRow, jo_uwActiveEquation, 5);
  return iRow - iFirst;
}

void CSliderJoint::RenderDebug(void) {
  QuatVect qvD = {{0, 0, 0, 1}, {0, 0, 0}};
  if (jo_pboDst != nullptr) qvD = jo_pboDst->as_qvAbsPlacement;
  const QuatVect qvFrame = {qvD.q * jo_qvPosInDst.q, mthQuatToMatrix(qvD.q) * jo_qvPosInDst.v + qvD.v};
  DrawSlide(phyPlacementMatrix(qvFrame), jo_jolAxisLimit.jol_fLoStop, jo_jolAxisLimit.jol_fHiStop, 0xFFFFFF00);
  gfxSetModelMatrix(MTH_IDENTITY34);
}

void CSliderJoint::KeepAwake(void) { phyKeepBodiesAwake(this); }

void CSliderJoint::StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) {
  // The 5 is the count from GetBilateralEquations; LoadSolution must use the same one to find the
  // values again.
  phyStoreSolution(jo_afSolution, jo_uwActiveEquation, 5, vLambda, iFirstRow);
}

void CSliderJoint::LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) {
  phyLoadSolution(jo_afSolution, jo_uwActiveEquation, 5, vLambda, iFirstRow);
}

namespace {
CString SliderName(CDataType *, void *) { return "Slider joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CSliderJointTemplate, CJointTemplate, 2)
    MD_MEMBER(FLOAT, jt_fLoLimit, 1, 0, "Low Limit")
    MD_MEMBER(FLOAT, jt_fHiLimit, 2, 0, "High Limit")
    MD_OPERATION(MDF_DESCRIBE, &SliderName)
  MD_END_CLASS()
  MD_CLASS(CSliderJoint, CJoint, 7)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(CJointLimit, jo_jolAxisLimit, 3, 0)
    MD_MEMBER(FLOAT[7], jo_afSolution, 4, 0)
    MD_MEMBER(UWORD, jo_uwActiveEquation, 5, 0)
  MD_END_CLASS()
}
