/*
 * Drives up to five axes between two bodies, each through its own CJointLimit. The template copies
 * its stops into a new joint and draws the editor gizmo. On each build the joint derives world
 * frames from the body placements, takes the heading and pitch angles and the anchor offset from
 * them, and passes each value to the matching limit, which writes the rows. Axes without motor
 * force are skipped, so the row count varies from build to build while the bit positions in
 * jo_uwActiveEquation stay fixed.
 */
#include "engine/physics/generic_motor_joint.h"

#include <cmath>

#include "core/math/ray_shapes.h"
#include "core/meta/types/declare.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/ray_query.h"
#include "engine/physics/two_axis_rows.h"
#include "engine/render/shape_drawing.h"
#include "platform/gfx/gfx_state.h"

namespace {
constexpr CPrimitiveDesc GIZMO_BOX = {PRT_BOX, 0.1f, 0.1f, 0.1f};

// An arrow standing on the Y axis of the model frame: a shaft centred 0.165
// out and a cone capping it.
void DrawArrow(const Matrix34f &mFrame, COLOR col) {
  Matrix34f m = mFrame;
  // The shaft spans 0.165 - 0.15 = 0.015 to 0.315, where the cone's base begins: 0.34 - 0.025 =
  // 0.315. Change these numbers together.
  m.SetColumn(3, mFrame * Vector3f{0.0f, 0.165f, 0.0f});
  gfxSetModelMatrix(m);
  gfuDrawPrimitive({PRT_CYLINDER, 0.025f, 0.3f, 0.025f}, col, FALSE);
  m.SetColumn(3, mFrame * Vector3f{0.0f, 0.34f, 0.0f});
  gfxSetModelMatrix(m);
  gfuDrawPrimitive({PRT_CONE, 0.045f, 0.05f, 0.045f}, col, FALSE);
}
}  // namespace

// ---- template

CJoint *CGenericMotorJointTemplate::CreateJoint(void) {
  CGenericMotorJoint *pjo = new (mdGetType<CGenericMotorJoint>()) CGenericMotorJoint;
  // Angles turn from degrees into radians here, so 90 becomes about 1.5708; the X, Y and Z stops
  // below are lengths and are copied unchanged. Only stops are set: motor force and velocity stay
  // as CJointLimit initialises them.
  pjo->jo_jolHeadingLimit.jol_fLoStop = jt_fLo_H * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolHeadingLimit.jol_fHiStop = jt_fHi_H * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolPitchLimit.jol_fLoStop = jt_fLo_P * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolPitchLimit.jol_fHiStop = jt_fHi_P * PHY_DEGREES_TO_RADIANS;
  pjo->jo_jolXAxisLimit.jol_fLoStop = jt_fLo_X;
  pjo->jo_jolXAxisLimit.jol_fHiStop = jt_fHi_X;
  pjo->jo_jolYAxisLimit.jol_fLoStop = jt_fLo_Y;
  pjo->jo_jolYAxisLimit.jol_fHiStop = jt_fHi_Y;
  pjo->jo_jolZAxisLimit.jol_fLoStop = jt_fLo_Z;
  pjo->jo_jolZAxisLimit.jol_fHiStop = jt_fHi_Z;
  return pjo;
}

// The colour argument is ignored; the gizmo's colours are fixed.
void CGenericMotorJointTemplate::RenderGizmo(const QuatVect &qvPlacement, COLOR) {
  const Matrix34f mFrame = phyPlacementMatrix(qvPlacement);
  gfxSetModelMatrix(mFrame);
  gfuDrawPrimitive(GIZMO_BOX, 0xFFFFFF00, FALSE);
  // Green along the heading axis (Y), red along the pitch axis (X).
  DrawArrow(mFrame, 0xFF00FF00);
  // A quarter turn about Z that takes Y to X and X to -Y. The -1 keeps it a rotation rather than a
  // mirroring.
  Matrix34f mOntoX = MTH_IDENTITY34;
  mOntoX(0, 0) = 0.0f;
  mOntoX(1, 0) = -1.0f;
  mOntoX(0, 1) = 1.0f;
  mOntoX(1, 1) = 0.0f;
  DrawArrow(mFrame * mOntoX, 0xFFFF0000);
  // Resets the model matrix so that later drawing does not inherit the arrow's frame.
  gfxSetModelMatrix(MTH_IDENTITY34);
}

BOOL CGenericMotorJointTemplate::HitTestGizmo(const QuatVect &qvPlacement, const Ray3f &ray) {
  // The ray is moved into the gizmo's own space, where the box is centred on the origin. Only the
  // box is tested, so the arrows cannot be picked.
  const Box1f box = mthIntersectRayPrimitive(phyRayIntoPlacement(qvPlacement, ray), GIZMO_BOX);
  return cldTakeRayHitDistance(box.x0);
}

Box3f CGenericMotorJointTemplate::GetGizmoBox(void) { return CPrimitiveDesc{PRT_SPHERE, 0.025f, 0.0f, 0.0f}.GetBox(); }

// ---- joint

void CGenericMotorJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CGenericMotorJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CGenericMotorJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

INDEX CGenericMotorJoint::BuildEquations(CJointEquations &je) {
  if (jo_pboSrc == nullptr) return 0;
  const INDEX iFirst = je.je_iFirstRow;
  const QuatVect qvA = je.GetBodyPlacement(jo_pboSrc), qvB = je.GetBodyPlacement(jo_pboDst);
  const Matrix33f mRA = mthQuatToMatrix(qvA.q), mRB = mthQuatToMatrix(qvB.q);
  const Vector3f vAnchorA = qvA.v + mRA * jo_qvPosInSrc.v, vAnchorB = qvB.v + mRB * jo_qvPosInDst.v;
  const Matrix33f mFrameS = mthQuatToMatrix(qvA.q * jo_qvPosInSrc.q);
  const Matrix33f mFrameD = mthQuatToMatrix(qvB.q * jo_qvPosInDst.q);
  const TwoAxisState tas = phyTwoAxisAngles(mFrameS, mFrameD);
  jo_avAxes[0] = tas.tas_vAxisH;
  jo_avAxes[1] = tas.tas_vAxisP;

  // An axis without motor force is free: its bits say no row was written.
  INDEX iRow = iFirst;
  // The limit advances iRow by the rows it writes, so free axes leave no gaps. With only pitch
  // driven, its rows start at iFirst although its bits start at 3.
  const auto Angular = [&](CJointLimit &jol, const Vector3f &vAxis, FLOAT fAngle, INDEX iBit) {
    if (jol.jol_fFmax > 0.0f) {
      jol.AddAngularEquations(je, vAxis, fAngle, jo_pboSrc, jo_pboDst, iRow, jo_uwActiveEquation, iBit);
    } else {
      // Clears bits left from an earlier build in which the axis still had force. For pitch the
      // mask is 0x7 << 3 = 0x38.
      jo_uwActiveEquation = UWORD(jo_uwActiveEquation & ~(0x7u << iBit));
    }
  };
  Angular(jo_jolHeadingLimit, jo_avAxes[0], tas.tas_fAngleH, 0);
  Angular(jo_jolPitchLimit, jo_avAxes[1], tas.tas_fAngleP, 3);
  // Runs from the destination anchor to the source anchor, so a position grows as the source moves
  // along the positive axis.
  const Vector3f d = vAnchorA - vAnchorB;
  CJointLimit *apjol[3] = {&jo_jolXAxisLimit, &jo_jolYAxisLimit, &jo_jolZAxisLimit};
  for (INDEX i = 0; i < 3; i++) {
    // Linear axes own two bits each, after the six angular ones: X has 6-7, Y 8-9 and Z 10-11.
    const INDEX iBit = 6 + 2 * i;
    if (apjol[i]->jol_fFmax > 0.0f) {
      // The axes belong to the destination's joint frame and turn with it.
      const Vector3f vAxis = mFrameD.Column(i);
      apjol[i]->AddLinearEquations(je, vAxis, mthDot(vAxis, d), jo_pboSrc, jo_pboDst, iRow, jo_uwActiveEquation, iBit);
    } else {
      jo_uwActiveEquation = UWORD(jo_uwActiveEquation & ~(0x3u << iBit));
    }
  }
  return iRow - iFirst;
}

// The bodies are left to fall asleep only if the heading limit has jol_bSameAngPosition set and
// the pitch velocity is practically zero; otherwise the motor keeps them awake.
void CGenericMotorJoint::KeepAwake(void) {
  if (jo_jolHeadingLimit.jol_bSameAngPosition && std::fabs(jo_jolPitchLimit.jol_fVelocity) <= 0.00001f) return;
  phyKeepBodiesAwake(this);
}

namespace {
CString GenericMotorName(CDataType *, void *) { return "Generic motor joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CGenericMotorJointTemplate, CJointTemplate, 1)
    MD_MEMBER(FLOAT, jt_fLo_H, 1, 0, "Low H")
    MD_MEMBER(FLOAT, jt_fHi_H, 2, 0, "High H")
    MD_MEMBER(FLOAT, jt_fLo_P, 3, 0, "Low P")
    MD_MEMBER(FLOAT, jt_fHi_P, 4, 0, "High P")
    MD_MEMBER(FLOAT, jt_fLo_X, 5, 0, "Low X")
    MD_MEMBER(FLOAT, jt_fHi_X, 6, 0, "High X")
    MD_MEMBER(FLOAT, jt_fLo_Y, 7, 0, "Low Y")
    MD_MEMBER(FLOAT, jt_fHi_Y, 8, 0, "High Y")
    MD_MEMBER(FLOAT, jt_fLo_Z, 9, 0, "Low Z")
    MD_MEMBER(FLOAT, jt_fHi_Z, 10, 0, "High Z")
    MD_OPERATION(MDF_DESCRIBE, &GenericMotorName)
  MD_END_CLASS()
  MD_CLASS(CGenericMotorJoint, CJoint, 1)
    MD_MEMBER(CJointLimit, jo_jolXAxisLimit, 1, 0)
    MD_MEMBER(CJointLimit, jo_jolYAxisLimit, 2, 0)
    MD_MEMBER(CJointLimit, jo_jolZAxisLimit, 3, 0)
    MD_MEMBER(CJointLimit, jo_jolHeadingLimit, 4, 0)
    MD_MEMBER(CJointLimit, jo_jolPitchLimit, 5, 0)
    MD_MEMBER(Vector3f[2], jo_avAxes, 6, 0)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 7, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 8, 0)
    MD_MEMBER(FLOAT[12], jo_afSolution, 9, 0)
    MD_MEMBER(UWORD, jo_uwActiveEquation, 10, 0)
  MD_END_CLASS()
  MD_STRUCT(CGenericMotorJointValues, 1)
    MD_MEMBER(FLOAT[5], jov_afForce, 1, 0)
    MD_MEMBER(FLOAT[5], jov_afVelocity, 2, 0)
    MD_MEMBER(FLOAT[5], jov_afPosition, 3, 0)
    MD_MEMBER(UBYTE, jov_ubNoDesiredPos, 4, 0)
  MD_END_CLASS()
}
