/*
 * Turns placements and orientation errors into constraint rows and wanted velocities for the joint
 * kinds, and moves multipliers between a joint's own array and the solver's vector. The anchor
 * rows scale the position error by the stabilisation factor; the servo helpers start from
 * phyServoError, whose vector phyServoAngle and phyServoVelocity then read. Loading and storing
 * must use the same bit order and first row, or values land on the wrong rows.
 */
#include "engine/physics/joint_rows.h"

#include <algorithm>
#include <cmath>

#include "core/math/validity.h"
#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/solver_storage.h"

FLOAT phy_fGlobalSp = 0.2f;
FLOAT phy_fBallCsp = 0.0f;

FLOAT phyStabilisation(const CJointEquations &je) { return phy_fGlobalSp / je.je_fStep; }

void phySpringRow(FLOAT h, FLOAT c, FLOAT k, FLOAT &fCfm, FLOAT &fSpring) {
  // With h = 0.02, c = 100 and k = 3 the sum is 5, so the softness is 0.2 and the spring factor
  // 20.
  fCfm = 1.0f / (h * c + k);
  fSpring = fCfm * c;
  // With c and k both 0 the division gives infinity, and infinity times 0 is NaN, so both results
  // are tested.
  if (mthIsFiniteF(fCfm) && mthIsFiniteF(fSpring)) return;
  fCfm = 0.0f;
  fSpring = 0.0f;
}

Vector3f phyYAxis(const Quaternion4f &q) {
  return {2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x)};
}

Vector3f phyWriteAnchorRows(CJointEquations &je, INDEX iRow, const CBody *pboSrc, const CBody *pboDst,
                            const QuatVect &qvInSrc, const QuatVect &qvInDst, BOOL bWriteSoftness) {
  const FLOAT k = phyStabilisation(je);
  const QuatVect qvA = je.GetBodyPlacement(pboSrc);
  const Vector3f rA = mthQuatToMatrix(qvA.q) * qvInSrc.v;
  // Without a destination body qvInDst is already a world point, so rB takes it unrotated and pB
  // stays 0.
  Vector3f rB = qvInDst.v, pB = {0.0f, 0.0f, 0.0f};
  if (pboDst != nullptr) {
    const QuatVect qvB = je.GetBodyPlacement(pboDst);
    rB = mthQuatToMatrix(qvB.q) * qvInDst.v;
    pB = qvB.v;
  }
  const Matrix33f mSkewA = mthSkewMatrix(rA), mSkewB = mthSkewMatrix(rB);
  const Vector3f vError = (pB + rB) - (qvA.v + rA);
  for (INDEX i = 0; i < 3; i++) {
    const INDEX r = iRow + i;
    Vector3f vUnit = {0.0f, 0.0f, 0.0f};
    vUnit[i] = 1.0f;
    // An anchor moves at v + w x r, which equals v - skew(r) w. That gives the minus here and, as
    // the destination is subtracted, the plus below.
    je.SetRowSrc(r, vUnit, -mSkewA.Row(i));
    if (pboDst != nullptr) je.SetRowDst(r, -vUnit, mSkewB.Row(i));
    // Only the right side and, if asked for, the relative softness are set; the caller has to set
    // the bounds.
    je.je_vC[r] = k * vError[i];
    if (bWriteSoftness) je.je_vCfmRelative[r] = phy_fBallCsp;
  }
  return vError;
}

void phyWriteAngularRows(CJointEquations &je, INDEX iRow, const CBody *pboDst, const Vector3f &vC, FLOAT fLo,
                         FLOAT fHi) {
  for (INDEX i = 0; i < 3; i++) {
    const INDEX r = iRow + i;
    Vector3f vUnit = {0.0f, 0.0f, 0.0f};
    vUnit[i] = 1.0f;
    je.SetRowSrc(r, {0, 0, 0}, vUnit);
    if (pboDst != nullptr) je.SetRowDst(r, {0, 0, 0}, -vUnit);
    je.je_vC[r] = vC[i];
    je.SetBounds(r, fLo, fHi);
  }
}

Quaternion4f phyNormalisedOrIdentity(const Quaternion4f &q) {
  const FLOAT fLength = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // The negated test also sends a NaN length to the identity.
  if (!(fLength > 0.0f)) return MTH_IDENTITYQUAT;
  return {q.x / fLength, q.y / fLength, q.z / fLength, q.w / fLength};
}

Quaternion4f phyShortRotation(const Quaternion4f &q) {
  Quaternion4f qN = phyNormalisedOrIdentity(q);
  // q and -q are the same rotation. For 270 degrees about Z, z = 0.707 and w = -0.707; z becomes
  // -0.707, a quarter turn back. As w keeps its sign, read only the vector part as the error.
  if (qN.w < 0.0f) qN = {-qN.x, -qN.y, -qN.z, qN.w};
  return qN;
}

Vector3f phyServoError(const Quaternion4f &qA, const Quaternion4f &qB, const Quaternion4f &qWanted) {
  const Quaternion4f qRelative = phyNormalisedOrIdentity(mthQuatConjugate(qA) * qB);
  const Quaternion4f qE = phyShortRotation(qWanted * mthQuatConjugate(qRelative));
  return {qE.x, qE.y, qE.z};
}

// The error's length is the sine of half the angle: 0.5 gives 60 degrees. The clamp keeps a length
// rounded above 1 from making asin return NaN.
FLOAT phyServoAngle(const Vector3f &vError) { return 2.0f * std::asin(std::clamp(mthLength(vError), -1.0f, 1.0f)); }

Vector3f phyServoVelocity(const Vector3f &vError, FLOAT fSpeed) {
  const FLOAT s = std::clamp(mthLength(vError), -1.0f, 1.0f);
  if (!(s > 0.00001f)) return {0.0f, 0.0f, 0.0f};
  return vError * (fSpeed / s);
}

void phyLoadSolution(const FLOAT *afSolution, UWORD uwActive, INDEX ctBits, CFloatVector &vLambda, INDEX iFirstRow) {
  INDEX iRow = iFirstRow;
  for (INDEX n = 0; n < ctBits; n++) {
    // The row moves on only for a set bit: with bits 0 and 2 set and first row 8, they take rows 8
    // and 9.
    if (uwActive & (1u << n)) vLambda[iRow++] = afSolution[n];
  }
}

void phyStoreSolution(FLOAT *afSolution, UWORD &uwActive, INDEX ctBits, const CFloatVector &vLambda, INDEX iFirstRow) {
  INDEX iRow = iFirstRow;
  for (INDEX n = 0; n < ctBits; n++) {
    if (uwActive & (1u << n)) {
      afSolution[n] = vLambda[iRow++];
      // Until the bit is set again, a later load or store takes no row for it.
      uwActive = UWORD(uwActive & ~(1u << n));
    } else {
      afSolution[n] = 0.0f;
    }
  }
}

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(FLOAT, phy_fGlobalSp, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, phy_fBallCsp, MGF_COMPLETION)
}
