/*
 * Holds two bodies together at a point and limits how far the source may twist and swing against
 * the destination, the swing within an elliptical cone. The template keeps its angle limits in
 * degrees, and CreateJoint hands them to the joint in radians. BuildEquations writes the rows in a
 * fixed order, anchor, orientation, twist, swing, and marks the ones in use in
 * jo_uwActiveEquation. StoreSolution and LoadSolution go by these bits, so they must follow the
 * BuildEquations that set them.
 */
#include "engine/physics/cone_joint.h"

#include <algorithm>
#include <cmath>

#include "core/math/ellipse.h"
#include "core/meta/types/declare.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"
#include "engine/render/shape_drawing.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/simple_shaders.h"

namespace {
// The anchor is left alone within the slop and pulled back at most this fast.
constexpr FLOAT ANCHOR_SLOP = 0.015f;
constexpr FLOAT ANCHOR_MAX_SPEED = 1.0f;
// The share of an error to be removed in one step: the rows ask for a speed of error * CONE_RATE /
// step.
constexpr FLOAT CONE_RATE = 0.8f;
constexpr FLOAT ELLIPSE_TOLERANCE = 1e-10f;
constexpr INDEX ELLIPSE_ITERATIONS = 10;
constexpr Vector3f AXIS_Z = {0.0f, 0.0f, 1.0f};

FLOAT Squared(FLOAT f) { return f * f; }

// Where an ellipse point lies: below 0 inside, above 0 outside.
FLOAT EllipseLevel(FLOAT x, FLOAT y, FLOAT a, FLOAT b) { return Squared(x / a) + Squared(y / b) - 1.0f; }

// The rotation about the swing point's direction by its length.
Quaternion4f SwingRotation(FLOAT x, FLOAT y) {
  // The swing pair is a rotation vector in the XY plane: (0.3, 0.4) turns by 0.5 radians about
  // (0.6, 0.8, 0).
  const Vector3f v = {x, y, 0.0f};
  const FLOAT fAngle = mthLength(v);
  const Vector3f vAxis = mthNormalize(v);
  return mthAxisAngleToQuat({vAxis.x, vAxis.y, vAxis.z, fAngle});
}

// Blended triangles, both sides, in the current model space.
void FillTriangles(const Vector3f *av, INDEX ctTriangles, COLOR col) {
  // Culling is off for this one draw, so that both sides show. Back-face culling is set at the
  // end, whatever the state was on entry.
  gfx_ftAPI.CullFace(GFX_NONE);
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  gfx_ftAPI.DisableAllArrays();
  gfx_ftAPI.SetArray(GFU_SSI_POS, av, GFX_FLOAT3, 3 * ctTriangles, 12);
  gfuSetSimpleShader(GFU_SHD_POS);
  gfuSetColor(col);
  gfx_ftAPI.DrawArrays(GFX_TRIANGLES, ctTriangles, 0);
  gfx_ftAPI.CullFace(GFX_BACK);
}
}  // namespace

// ---- template

CJoint *CConeJointTemplate::CreateJoint(void) {
  CConeJoint *pjo = new (mdGetType<CConeJoint>()) CConeJoint;
  // Only the angle limits are converted; the torque and motor values are copied as they are.
  pjo->jo_jolTwistLimit.jol_fLoStop = jt_fTwistLimit_Lo * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolTwistLimit.jol_fHiStop = jt_fTwistLimit_Hi * PHY_DEGREES_TO_RADIANS;
  pjo->jo_fSwingX = jt_fSwingX * PHY_DEGREES_TO_RADIANS;
  pjo->jo_fSwingY = jt_fSwingY * PHY_DEGREES_TO_RADIANS;
  pjo->jo_fStiffnessTorque = jt_fStiffnessTorque;
  pjo->jo_fMotorForce = jt_fMotorForce;
  pjo->jo_fMotorVelocity = jt_fMotorVelocity;
  return pjo;
}

void CConeJointTemplate::RenderGizmo(const QuatVect &qvPlacement, COLOR col) {
  gfxSetModelMatrix(phyPlacementMatrix(qvPlacement));
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  gfuDrawPrimitive({PRT_SPHERE, 0.025f, 0.025f, 0.025f}, col, FALSE);

  // The cone's rim: the boundary swing at every 8 degrees around the axis.
  constexpr INDEX CT_FACES = 45;
  constexpr FLOAT LENGTH = 0.075f;
  const FLOAT fSwingX = jt_fSwingX * PHY_DEGREES_TO_RADIANS, fSwingY = jt_fSwingY * PHY_DEGREES_TO_RADIANS;
  Vector3f avRim[CT_FACES + 1];
  for (INDEX i = 0; i <= CT_FACES; i++) {
    // The modulo makes point 45 repeat point 0 exactly, so rounding at 360 degrees leaves no gap
    // in the rim.
    const FLOAT fAround = FLOAT(i % CT_FACES) * 8.0f * PHY_DEGREES_TO_RADIANS;
    // A point (a cos t, b sin t) is on the ellipse where EllipseLevel is 0, so the rim drawn is
    // the limit at which the swing rows start.
    const Quaternion4f q = SwingRotation(fSwingX * std::cos(fAround), fSwingY * std::sin(fAround));
    avRim[i] = mthQuatToMatrix(q) * AXIS_Z * LENGTH;
  }
  Vector3f avFaces[3 * CT_FACES];
  const Vector3f vO = {0.0f, 0.0f, 0.0f};
  for (INDEX i = 0; i < CT_FACES; i++) {
    avFaces[3 * i] = vO;
    avFaces[3 * i + 1] = avRim[i];
    avFaces[3 * i + 2] = avRim[i + 1];
  }
  FillTriangles(avFaces, CT_FACES, 0x40FFFF00);
  for (INDEX i = 0; i < CT_FACES; i++) {
    gfuDrawLine(vO, avRim[i], 0xFFFFFF00, GFU_SOLID);
    gfuDrawLine(avRim[i], avRim[i + 1], 0xFFFFFF00, GFU_SOLID);
  }

  const Vector3f vX = {1, 0, 0}, vY = {0, 1, 0}, vZ = AXIS_Z;
  gfuFillRectangle(vO, vZ, vY, 0.015f, 0.075f, 0x5500FF00);
  gfuDrawRectangle(vO, vZ, vY, 0.015f, 0.075f, 0xFFFFFF00);
  gfuFillRectangle(vO, vZ, vX, 0.075f, 0.015f, 0x55FF0000);
  gfuDrawRectangle(vO, vZ, vX, 0.075f, 0.015f, 0xFFFFFF00);

  // The twist range about Z, measured from X towards Y as the twist turns.
  const FLOAT fLo = jt_fTwistLimit_Lo * PHY_DEGREES_TO_RADIANS, fHi = jt_fTwistLimit_Hi * PHY_DEGREES_TO_RADIANS;
  gfuFillSector(vO, vX, -vY, 0.0375f, 0.0375f, fLo, fHi, 0x190000FF);
  gfuDrawSector(vO, vX, -vY, 0.0375f, 0.0375f, fLo, fHi, 0xFF0000FF);
  // The template's twist is the frame's own: a marker on its X axis.
  Matrix34f mMarker = phyPlacementMatrix(qvPlacement);
  // Moves the matrix's origin along its own X axis by the radius of the sector drawn above.
  mMarker.SetColumn(3, mMarker * Vector3f{0.0375f, 0.0f, 0.0f});
  gfxSetModelMatrix(mMarker);
  gfuDrawPrimitive({PRT_SPHERE, 0.01f, 0.01f, 0.01f}, 0x190000FF, FALSE);
  // Later drawing must not inherit the marker's placement.
  gfxSetModelMatrix(MTH_IDENTITY34);
}

Box3f CConeJointTemplate::GetGizmoBox(void) { return CPrimitiveDesc{PRT_SPHERE, 0.025f, 0.0f, 0.0f}.GetBox(); }

// ---- joint

void CConeJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CConeJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CConeJoint::GetPositionInSrc(QuatVect &qv) {
  // The result is the caller's own qv, so changing it leaves the joint as it was.
  qv = jo_qvPosInSrc;
  return qv;
}

void CConeJoint::DecomposeSwingTwist(const Quaternion4f &qT, FLOAT &fTwist, FLOAT &fSwingX, FLOAT &fSwingY) const {
  // Splits qT into a twist about Z followed by a swing about an axis in the XY plane. The twist
  // comes from z and w alone; turning (x, y) by half of it undoes its share in them. That leaves a
  // vector as long as the sine of half the swing angle, and g stretches it to the full angle. For
  // 90 degrees about X, x = w = 0.7071, fSigma = 0.7854 and g = 2.2214, so fSwingX = 1.5708.
  const FLOAT x = qT.x, y = qT.y, z = qT.z, w = qT.w;
  fTwist = 2.0f * std::atan2(z, w);
  const FLOAT fSigma = std::atan2(std::sqrt(x * x + y * y), std::sqrt(z * z + w * w));
  // The ratio tends to 1 at zero swing, where the division would be 0 / 0.
  const FLOAT f = std::fabs(fSigma) < 0.00001f ? 1.0f : std::sin(fSigma) / fSigma;
  const FLOAT g = 2.0f / f;
  const FLOAT c = std::cos(fTwist / 2.0f), s = std::sin(fTwist / 2.0f);
  fSwingX = (x * c - y * s) * g;
  fSwingY = (y * c + x * s) * g;
}

INDEX CConeJoint::BuildEquations(CJointEquations &je) {
  // The result is the number of rows written from je_iFirstRow on; without a source body there are
  // none.
  if (jo_pboSrc == nullptr) return 0;
  const INDEX iFirst = je.je_iFirstRow;
  const FLOAT kP = CONE_RATE / je.je_fStep;
  const Quaternion4f qA = je.GetBodyPlacement(jo_pboSrc).q;
  const Quaternion4f qB = je.GetBodyPlacement(jo_pboDst).q;
  const Matrix33f mRA = mthQuatToMatrix(qA);
  // Clears bits 3 to 5 (orientation) and 9 and 10 (swing), whose rows may be absent this time.
  // Bits 6 to 8 are left for the twist limit, which is given 6 as its first bit.
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation & ~0x638u);

  // Anchor rows: nothing within the slop, then at most the capped speed.
  const Vector3f e = phyWriteAnchorRows(je, iFirst, jo_pboSrc, jo_pboDst, jo_qvPosInSrc, jo_qvPosInDst, TRUE);
  const FLOAT fLength = mthLength(e);
  // With a step of 0.01, kP is 80: an error of 0.025 is 0.01 past the slop and asks for a speed of
  // 0.8, while 0.05 would ask for 2.8 and is held to 1.
  const FLOAT fMove = std::min(ANCHOR_MAX_SPEED, std::max(0.0f, fLength - ANCHOR_SLOP) * kP);
  // Keeps the direction of the error and gives it the length fMove. A tiny error is used as it is,
  // which avoids dividing by zero.
  const Vector3f vAnchorC = fLength > 0.00001f ? e * (fMove / fLength) : e;
  for (INDEX i = 0; i < 3; i++) je.je_vC[iFirst + i] = vAnchorC[i];
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x7);
  INDEX iRow = iFirst + 3;

  // Orientation rows: held stiff, or servoed towards the target.
  const Quaternion4f qNoTarget = {0.0f, 0.0f, 0.0f, 0.0f};
  // Stiffness wins over a target, since both use the same three bits and only one set of rows is
  // written. An all-zero quaternion, which is no rotation, means that no target is set.
  if (jo_fStiffnessTorque != 0.0f) {
    phyWriteAngularRows(je, iRow, jo_pboDst, {0, 0, 0}, -jo_fStiffnessTorque, jo_fStiffnessTorque);
    iRow += 3;
    jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x38);
  } else if (!(jo_qDesiredDstInSrc == qNoTarget)) {
    const Vector3f vE = phyServoError(qA, qB, jo_qDesiredDstInSrc);
    // The servo slows down near the target, asking for 0.8 of the remaining angle per step, and
    // elsewhere runs at the motor velocity at most. The motor force bounds its rows.
    const FLOAT fSpeed = std::min(phyServoAngle(vE) * kP, jo_fMotorVelocity);
    const Vector3f w = phyServoVelocity(vE, fSpeed);
    phyWriteAngularRows(je, iRow, jo_pboDst, -(mRA * w), -jo_fMotorForce, jo_fMotorForce);
    iRow += 3;
    jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x38);
  }

  // Twist about the cone's axis.
  const Quaternion4f qFrameD = qB * jo_qvPosInDst.q;
  FLOAT fTwist, fSwingX, fSwingY;
  // The source body's orientation as seen from the joint frame on the destination.
  DecomposeSwingTwist(mthQuatConjugate(qFrameD) * qA, fTwist, fSwingX, fSwingY);
  jo_avAxes[0] = mthQuatToMatrix(qA * jo_qvPosInSrc.q).Column(2);
  jo_jolTwistLimit.AddAngularEquations(je, jo_avAxes[0], fTwist, jo_pboSrc, jo_pboDst, iRow, jo_uwActiveEquation, 6);

  // A cone without width has no inside to measure against: (swing / 0)
  // would make the stop rows NaN and freeze the bodies.
  if (!(jo_fSwingX > 0.0f && jo_fSwingY > 0.0f)) return iRow - iFirst;
  // For a cone of 0.5 by 0.25, swing (0.3, 0.1) gives 0.36 + 0.16 - 1 = -0.48 and needs no row,
  // while (0.4, 0.2) gives 0.28 and is pushed back.
  const FLOAT fLevel = EllipseLevel(fSwingX, fSwingY, jo_fSwingX, jo_fSwingY);
  if (fLevel < 0.0f && std::isfinite(fLevel)) return iRow - iFirst;
  iRow += AddSwingRows(je, iRow, fSwingX, fSwingY, qFrameD, mRA);
  return iRow - iFirst;
}

INDEX CConeJoint::AddSwingRows(CJointEquations &je, INDEX iRow, FLOAT fSwingX, FLOAT fSwingY,
                               const Quaternion4f &qFrameD, const Matrix33f &mRA) {
  const FLOAT a = jo_fSwingX, b = jo_fSwingY;
  INDEX ctIterations = 0;
  FLOAT cx = 0.0f, cy = 0.0f;
  FLOAT fDepth = mthClosestPointOnEllipse(fSwingX, fSwingY, a - 1e-10f, b - 1e-10f, ELLIPSE_TOLERANCE,
                                          ELLIPSE_ITERATIONS, ctIterations, cx, cy);
  // A failed search gives no boundary point to push towards. The swing bits were cleared in
  // BuildEquations, so returning no rows keeps bits and rows in step.
  if (ctIterations == -1) return 0;
  if (EllipseLevel(cx, cy, a, b) > 0.0f) {
    // The point found lies just outside the full cone: add the rest of the
    // way in. A second search that fails has no distance to add.
    INDEX ctMore = 0;
    FLOAT ox = cx, oy = cy;
    const FLOAT fMore = mthClosestPointOnEllipse(cx, cy, a, b, ELLIPSE_TOLERANCE, ELLIPSE_ITERATIONS, ctMore, ox, oy);
    if (ctMore != -1 && EllipseLevel(ox, oy, a, b) > 0.0f) fDepth += fMore;
  }

  // The axis turning the source's Z axis back towards the nearest boundary
  // direction of the cone.
  Vector2f vN = {0.5f * cx, 0.5f * cy * (a * a) / (b * b)};
  // vN follows the ellipse's gradient at the boundary point, scaled by a * a / 2. Where x is
  // nearly zero the normal is taken along Y, which also keeps it from having no length.
  if (std::fabs(1.5f * cx) <= 1e-6f) vN = {0.0f, cy < 0.0f ? -1.0f : 1.0f};
  const Matrix33f mWD = mthQuatToMatrix(qFrameD);
  const Vector3f v2 = mWD * (mthQuatToMatrix(SwingRotation(cx, cy)) * AXIS_Z);
  const Vector3f v1 = mWD * (mthQuatToMatrix(SwingRotation(cx + 25.0f * vN.x, cy + 25.0f * vN.y)) * AXIS_Z);
  const Vector3f vC = mRA * AXIS_Z;
  Vector3f vCross = mthCross(vC, v2);
  // When the source's axis already points at the boundary direction, their cross product has no
  // usable direction. The axis is then taken from v1, a swing farther along the normal.
  if (mthLength(vCross) < 0.00001f) vCross = mthCross(v1, v2);
  const Vector3f n = mthNormalize(vCross);
  jo_avAxes[1] = n;

  const FLOAT kP = CONE_RATE / je.je_fStep;
  // The row measures the destination's turning speed about n minus the source's, so a negative
  // target turns the source about n, towards the boundary.
  je.SetRowSrc(iRow, {0, 0, 0}, -n);
  if (jo_pboDst != nullptr) je.SetRowDst(iRow, {0, 0, 0}, n);
  // A depth of 0.02 radians with a step of 0.01 gives -1.6 radians per second.
  je.je_vC[iRow] = -fDepth * kP;
  // The multiplier may not be positive, so the stop can push the source back but never hold it at
  // the boundary when it swings inwards.
  je.SetBounds(iRow, PHY_MINUS_INFINITY, 0.0f);
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x200);
  if (!(phy_fJointFriction > 0.0f)) return 1;

  // Friction acts about the same axis, but only while the stop is active: it aims at no relative
  // turning, within a fixed bound to either side. It follows the stop row just as bit 10 follows
  // bit 9.
  const INDEX r = iRow + 1;
  je.SetRowSrc(r, {0, 0, 0}, -n);
  if (jo_pboDst != nullptr) je.SetRowDst(r, {0, 0, 0}, n);
  je.je_vC[r] = 0.0f;
  je.SetBounds(r, -phy_fJointFriction, phy_fJointFriction);
  je.je_vCfmRelative[r] = 0.0001f;
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x400);
  return 2;
}

void CConeJoint::SetTargetOrientation(const Quaternion4f &q) {
  // The servo rows use this from the next BuildEquations on, and only while the stiffness torque
  // is zero. Sleeping bodies have to be woken to follow it.
  jo_qDesiredDstInSrc = q;
  WakeBodies();
}

void CConeJoint::StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) {
  // The rows are packed without gaps, while the bits name fixed places. With 0x207 set, four rows
  // stand for bits 0, 1, 2 and 9: the anchor and the swing stop.
  phyStoreSolution(jo_afSolution, jo_uwActiveEquation, 3, vLambda, iFirstRow);
}

void CConeJoint::LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) {
  phyLoadSolution(jo_afSolution, jo_uwActiveEquation, 3, vLambda, iFirstRow);
}

namespace {
CString ConeName(CDataType *, void *) { return "Cone joint"; }
}  // namespace

// The swing widths appear in both classes, in degrees for the template and in radians for the
// joint. jo_afSolution has eleven entries, as many as bits 0 to 10, so a new kind of row needs
// room in both.
MD_DECLARATIONS(Engine) {
  MD_CLASS(CConeJointTemplate, CJointTemplate, 1)
    MD_MEMBER(FLOAT, jt_fSwingX, 1, 0, "Swing X")
    MD_MEMBER(FLOAT, jt_fSwingY, 2, 0, "Swing Y")
    MD_MEMBER(FLOAT, jt_fTwistLimit_Lo, 3, 0, "Twist limit low")
    MD_MEMBER(FLOAT, jt_fTwistLimit_Hi, 4, 0, "Twist limit high")
    MD_MEMBER(FLOAT, jt_fStiffnessTorque, 5, 0, "Stiffness torque")
    MD_MEMBER(FLOAT, jt_fMotorForce, 6, 0, "Motor force")
    MD_MEMBER(FLOAT, jt_fMotorVelocity, 7, 0, "Motor velocity")
    MD_OPERATION(MDF_DESCRIBE, &ConeName)
  MD_END_CLASS()
  MD_CLASS(CConeJoint, CJoint, 1)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(CJointLimit, jo_jolTwistLimit, 3, 0)
    MD_MEMBER(Vector3f[3], jo_avAxes, 4, 0)
    MD_MEMBER(FLOAT, jo_fSwingX, 5, 0)
    MD_MEMBER(FLOAT, jo_fSwingY, 6, 0)
    MD_MEMBER(Quaternion4f, jo_qDesiredDstInSrc, 7, 0)
    MD_MEMBER(FLOAT, jo_fStiffnessTorque, 8, 0)
    MD_MEMBER(FLOAT, jo_fMotorForce, 9, 0)
    MD_MEMBER(FLOAT, jo_fMotorVelocity, 10, 0)
    MD_MEMBER(FLOAT[11], jo_afSolution, 11, 0)
    MD_MEMBER(UWORD, jo_uwActiveEquation, 12, 0)
  MD_END_CLASS()
}
