/*
 * Supplies the geometry, fixed rows and gizmo for joints that turn about a heading axis, the
 * destination frame's Y, and a pitch axis, the source frame's X. The row writer pins the anchor
 * with three rows, keeps the two axes perpendicular with a fourth, and returns the measured axes
 * and angles for the caller's limits. A null destination body stands for the world; the source
 * body is required.
 */
#include "engine/physics/two_axis_rows.h"

#include <algorithm>
#include <cmath>

#include "core/math/euler.h"
#include "engine/physics/joint.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"
#include "engine/render/shape_drawing.h"
#include "platform/gfx/gfx_state.h"

namespace {
constexpr FLOAT TWO_PI = 6.2831855f;
constexpr FLOAT HALF_PI = 1.5707964f;

FLOAT Wrapped(FLOAT fAngle) {
  // fmod keeps the sign of its argument, so a negative remainder is moved up one turn: -1.5708
  // becomes about 4.7124.
  FLOAT f = std::fmod(fAngle, TWO_PI);
  if (f < 0.0f) f += TWO_PI;
  return f;
}
}  // namespace

TwoAxisState phyTwoAxisAngles(const Matrix33f &mFrameS, const Matrix33f &mFrameD) {
  TwoAxisState tas;
  tas.tas_vAxisH = mFrameD.Column(1);
  tas.tas_vAxisP = mFrameS.Column(0);
  // Axes are directions: only the frames' rotations express them.
  const Vector3f vPInD = mthTransposeMatrix33(mFrameD) * tas.tas_vAxisP;
  const Vector3f vHInS = mthTransposeMatrix33(mFrameS) * tas.tas_vAxisH;
  // A heading of 30 degrees puts the pitch axis at (0.866, 0, -0.5) in the destination frame;
  // negating atan2(-0.5, 0.866) gives +0.5236. Pitch works the same way from the heading axis seen
  // in the source frame. A turn of -10 degrees is reported as about 6.11.
  tas.tas_fAngleH = Wrapped(-std::atan2(vPInD.z, vPInD.x));
  tas.tas_fAngleP = Wrapped(-std::atan2(vHInS.z, vHInS.y));
  return tas;
}

TwoAxisState phyWriteTwoAxisRows(CJointEquations &je, const CBody *pboSrc, const CBody *pboDst, const QuatVect &qvInSrc,
                                 const QuatVect &qvInDst, FLOAT kA, BOOL bWriteSoftness, Vector3f &vError) {
  const INDEX iFirst = je.je_iFirstRow;
  vError = phyWriteAnchorRows(je, iFirst, pboSrc, pboDst, qvInSrc, qvInDst, bWriteSoftness);
  const QuatVect qvS = je.GetBodyPlacement(pboSrc);
  QuatVect qvD = {{0, 0, 0, 1}, {0, 0, 0}};
  if (pboDst != nullptr) qvD = je.GetBodyPlacement(pboDst);
  // The right sides use the caller's kA, so each joint type can choose its own stiffness for the
  // anchor.
  for (INDEX i = 0; i < 3; i++) je.je_vC[iFirst + i] = kA * vError[i];

  const Matrix33f mQs = mthQuatToMatrix(qvS.q * qvInSrc.q), mQd = mthQuatToMatrix(qvD.q * qvInDst.q);
  TwoAxisState tas = phyTwoAxisAngles(mQs, mQd);
  Vector3f n = mthCross(tas.tas_vAxisP, tas.tas_vAxisH);
  const FLOAT fLength = mthLength(n);
  // The inverse of a tiny length can overflow to infinity, and infinity times a zero component is
  // NaN; the cap keeps the factor finite.
  n = n * (fLength > 0.0f ? std::min(1.0f / fLength, 3e38f) : 3e38f);  // parallel axes: a zero row
  const INDEX r = iFirst + 3;
  je.SetRowSrc(r, {0, 0, 0}, n);
  if (pboDst != nullptr) je.SetRowDst(r, {0, 0, 0}, -n);
  // The dot product is the cosine between the axes and changes with the relative spin about n. At
  // 80 degrees it is about 0.174, so kA = 10 asks for -1.74, which opens the angle back towards
  // 90.
  je.je_vC[r] = -mthDot(tas.tas_vAxisP, tas.tas_vAxisH) * kA;

  return tas;
}

void phyDrawTwoAxisGizmo(const QuatVect &qvPlacement, COLOR col, FLOAT fLoH, FLOAT fHiH, FLOAT fLoP, FLOAT fHiP) {
  const Matrix33f mTurn = mthEulerToMatrix({HALF_PI, 0.0f, 0.0f});
  Matrix34f mTurn34 = MTH_IDENTITY34;
  for (INDEX r = 0; r < 3; r++) {
    for (INDEX c = 0; c < 3; c++) mTurn34(r, c) = mTurn(r, c);
  }
  gfxSetModelMatrix(phyPlacementMatrix(qvPlacement) * mTurn34);
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  gfuDrawPrimitive({PRT_SPHERE, 0.025f, 0.025f, 0.025f}, col, FALSE);
  const Vector3f vO = {0, 0, 0}, vX = {1, 0, 0}, vY = {0, 1, 0}, vZ = {0, 0, 1};
  gfuFillRectangle(vO, vX, vY, 0.015f, 0.075f, 0x4000FF00);
  gfuDrawRectangle(vO, vX, vY, 0.015f, 0.075f, 0xFFFFFF00);
  gfuFillRectangle(vO, vX, vZ, 0.075f, 0.015f, 0x40FF0000);
  gfuDrawRectangle(vO, vX, vZ, 0.075f, 0.015f, 0xFFFFFF00);
  gfuFillSector(vO, vX, vZ, 0.075f, 0.075f, fLoH, fHiH, 0x8000FF00);
  gfuDrawSector(vO, vX, vZ, 0.075f, 0.075f, fLoH, fHiH, 0xFF00FF00);
  gfuFillSector(vO, vY, vZ, 0.075f, 0.075f, fLoP, fHiP, 0x80FF0000);
  gfuDrawSector(vO, vY, vZ, 0.075f, 0.075f, fLoP, fHiP, 0xFFFF0000);
  for (FLOAT fHeading : {fLoH, fHiH}) {
    // The pitch range as it stands with the heading at that limit, measured
    // as the heading sector measures its angles.
    const Vector3f vDir = {std::cos(fHeading), 0.0f, -std::sin(fHeading)};
    // At heading 0 vDir is X and vSide is Z, the plane of the central pitch sector. The offset of
    // 0.075 along vDir moves this copy out to the rim of the heading sector.
    const Vector3f vSide = mthCross(vDir, vY);
    gfuFillSector(vDir * 0.075f, vY, vSide, 0.075f, 0.075f, fLoP, fHiP, 0x40FFFF00);
    gfuDrawSector(vDir * 0.075f, vY, vSide, 0.075f, 0.075f, fLoP, fHiP, 0xFFFFFF00);
  }
  // The model matrix is shared drawing state, so it is put back to the identity for whatever is
  // drawn next.
  gfxSetModelMatrix(MTH_IDENTITY34);
}
