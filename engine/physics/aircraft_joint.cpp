/*
 * Limits the heading, banking and pitch of a source body and drives it along three axes with
 * motors. BuildEquations derives the angles from the body's current rotation, lets the three
 * limits add their rows, and then appends three motor rows. All of them go into the shared
 * equation set from the joint's first row on, and a bit mask records the active ones. KeepAwake
 * uses the state of the limits and the motor velocities to decide whether the bodies may rest.
 */
#include "engine/physics/aircraft_joint.h"

#include <algorithm>
#include <cmath>

#include "core/math/primitive.h"
#include "core/meta/types/declare.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/joint_equations.h"

namespace {
constexpr FLOAT TWO_PI = 6.2831855f;
constexpr FLOAT STOP_185_DEGREES = 3.2288592f;
}  // namespace

CJoint *CAircraftJointTemplate::CreateJoint(void) { return new (mdGetType<CAircraftJoint>()) CAircraftJoint; }

Box3f CAircraftJointTemplate::GetGizmoBox(void) { return CPrimitiveDesc{PRT_SPHERE, 0.025f, 0.0f, 0.0f}.GetBox(); }

CAircraftJoint::CAircraftJoint(void) {
  // Banking and pitch are computed within a quarter turn either way, so neither can reach these
  // starting stops. They begin to matter once narrower ones are set.
  for (CJointLimit *pjol : {&jo_jolHeadingLimit, &jo_jolBankingLimit, &jo_jolPitchLimit}) {
    pjol->jol_fLoStop = -STOP_185_DEGREES;
    pjol->jol_fHiStop = STOP_185_DEGREES;
    pjol->jol_fFmax = 0.0f;
    pjol->jol_fVelocity = 0.0f;
  }
}

void CAircraftJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CAircraftJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CAircraftJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

INDEX CAircraftJoint::BuildEquations(CJointEquations &je) {
  // Everything here is measured on the source body, so without one the joint adds no rows.
  if (jo_pboSrc == nullptr) return 0;
  const INDEX iFirst = je.je_iFirstRow;
  // The body's rotation times the joint's rotation within it, so the columns of R are the joint's
  // own axes as the body stands now. Heading turns about the fixed vertical axis instead, while
  // banking and pitch use columns 2 and 0.
  const Matrix33f R = mthQuatToMatrix(je.GetBodyPlacement(jo_pboSrc).q * jo_qvPosInSrc.q);
  jo_vHeadingAxis = {0.0f, 1.0f, 0.0f};
  jo_vBankingAxis = R.Column(2);
  jo_vPitchAxis = R.Column(0);
  // Brings the angle from the range of -pi to pi into that of 0 to two pi. If column 0 is (0, 0,
  // 1), the first result is -1.571 and the heading becomes 4.712.
  FLOAT fHeading = std::fmod(-std::atan2(R(2, 0), R(0, 0)), TWO_PI);
  if (fHeading < 0.0f) fHeading += TWO_PI;
  // The rise of column 0 over its horizontal length. A column of (0.866, 0.5, 0) gives about
  // 0.524, or 30 degrees.
  const FLOAT fBanking = std::atan2(R(1, 0), std::sqrt(R(0, 0) * R(0, 0) + R(2, 0) * R(2, 0)));
  // Rounding can push the matrix element slightly past 1, and asin would then return NaN and spoil
  // the pitch row.
  const FLOAT fPitch = std::asin(std::clamp(-R(1, 2), -1.0f, 1.0f));

  INDEX iRow = iFirst;
  jo_jolHeadingLimit.AddAngularEquations(je, jo_vHeadingAxis, fHeading, jo_pboSrc, jo_pboDst, iRow, jo_uwActiveEquation,
                                         0);
  jo_jolBankingLimit.AddAngularEquations(je, jo_vBankingAxis, fBanking, jo_pboSrc, jo_pboDst, iRow, jo_uwActiveEquation,
                                         3);
  jo_jolPitchLimit.AddAngularEquations(je, jo_vPitchAxis, fPitch, jo_pboSrc, jo_pboDst, iRow, jo_uwActiveEquation, 6);

  // The motors push the source alone, always written (with zero bounds they
  // apply no force).
  const struct {
    // The order right, up, front decides which row and which mask bit each motor gets. The three
    // axes are used as they stand, so they must be set before this runs, unlike the limit axes
    // computed above.
    Vector3f vAxis;
    FLOAT fDeccel, fAccel, fVelocity;
  } aMotors[3] = {
      {jo_vRightAxis, jo_fRightAxisDeccelForce, jo_fRightAxisAccelForce, jo_fRightAxisVel},
      {jo_vUpAxis, jo_fUpAxisDeccelForce, jo_fUpAxisAccelForce, jo_fUpAxisVel},
      {jo_vFrontAxis, jo_fFrontAxisDeccelForce, jo_fFrontAxisAccelForce, jo_fFrontAxisVel},
  };
  for (INDEX i = 0; i < 3; i++) {
    je.SetRowSrc(iRow, aMotors[i].vAxis, {0, 0, 0});
    // The two forces are given as positive sizes: 5 for slowing and 20 for speeding up allow from
    // -5 to 20 along the axis.
    je.SetBounds(iRow, -aMotors[i].fDeccel, aMotors[i].fAccel);
    je.je_vC[iRow] = aMotors[i].fVelocity;
    je.je_vCfmRelative[iRow] = 0.0f;
    // The motors use bits 9, 10 and 11, which still fit the 16-bit mask.
    jo_uwActiveEquation = UWORD(jo_uwActiveEquation | (1u << (9 + i)));
    iRow++;
  }
  return iRow - iFirst;
}

// The bodies may rest only if all three limits report an unchanged angle and no velocity update,
// and all three motor velocities are practically zero. One exception is enough to keep them awake,
// so a motor set to 0.01 does so even while the limits are still.
void CAircraftJoint::KeepAwake(void) {
  BOOL bSettled = TRUE;
  for (const CJointLimit *pjol : {&jo_jolHeadingLimit, &jo_jolBankingLimit, &jo_jolPitchLimit}) {
    bSettled = bSettled && pjol->jol_bSameAngPosition && !pjol->jol_bAngVelocityUpdated;
  }
  for (FLOAT fVelocity : {jo_fUpAxisVel, jo_fFrontAxisVel, jo_fRightAxisVel}) {
    bSettled = bSettled && std::fabs(fVelocity) <= 0.0001f;
  }
  if (bSettled) return;
  phyKeepBodiesAwake(this);
}

namespace {
CString AircraftName(CDataType *, void *) { return "Aircraft joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CAircraftJointTemplate, CJointTemplate, 1)
    MD_OPERATION(MDF_DESCRIBE, &AircraftName)
  MD_END_CLASS()
  MD_CLASS(CAircraftJoint, CJoint, 1)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(CJointLimit, jo_jolHeadingLimit, 3, 0)
    MD_MEMBER(CJointLimit, jo_jolBankingLimit, 4, 0)
    MD_MEMBER(CJointLimit, jo_jolPitchLimit, 5, 0)
    MD_MEMBER(Vector3f, jo_vHeadingAxis, 6, 0)
    MD_MEMBER(Vector3f, jo_vBankingAxis, 7, 0)
    MD_MEMBER(Vector3f, jo_vPitchAxis, 8, 0)
    MD_MEMBER(FLOAT, jo_fUpAxisDeccelForce, 9, 0)
    MD_MEMBER(FLOAT, jo_fUpAxisAccelForce, 10, 0)
    MD_MEMBER(FLOAT, jo_fUpAxisVel, 11, 0)
    MD_MEMBER(FLOAT, jo_fFrontAxisDeccelForce, 12, 0)
    MD_MEMBER(FLOAT, jo_fFrontAxisAccelForce, 13, 0)
    MD_MEMBER(FLOAT, jo_fFrontAxisVel, 14, 0)
    MD_MEMBER(Vector3f, jo_vFrontAxis, 15, 0)
    MD_MEMBER(Vector3f, jo_vRightAxis, 16, 0)
    MD_MEMBER(Vector3f, jo_vUpAxis, 17, 0)
    MD_MEMBER(FLOAT, jo_fRightAxisDeccelForce, 18, 0)
    MD_MEMBER(FLOAT, jo_fRightAxisAccelForce, 19, 0)
    MD_MEMBER(FLOAT, jo_fRightAxisVel, 20, 0)
    MD_MEMBER(FLOAT[12], jo_afSolution, 21, 0)
    MD_MEMBER(UWORD, jo_uwActiveEquation, 22, 0)
  MD_END_CLASS()
}
