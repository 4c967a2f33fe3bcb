/*
 * Computes random placements and directions for the pieces of an effect. A placement is drawn in
 * the distribution's own space, then Disturb turns its orientation by a random heading, pitch and
 * banking. Every draw advances one shared generator, so adding, dropping or reordering draws
 * changes all results that follow. Forward is the -z axis throughout, and angles are stored in
 * degrees but converted to radians before use.
 */
#include "engine/model/dfx_distribution.h"

#include <cmath>

#include "core/math/euler.h"
#include "core/meta/types/declare.h"
#include "core/modules/random.h"

namespace {
constexpr FLOAT DFX_DEG_TO_RAD = 0.017453292f;
// Lengths below this count as zero, where a direction can no longer be derived from the vector.
constexpr FLOAT DFX_TINY_LENGTH = 1.2e-7f;

// The next draw of the shared generator, placed in [fMin, fMax].
FLOAT Draw(FLOAT fMin, FLOAT fMax) { return fMin + rndGetRandomFloat() * (fMax - fMin); }

Vector3f Rotate(const Quaternion4f &q, const Vector3f &v) { return mthQuatToMatrix(q) * v; }

// The -z axis of the rotation.
Vector3f ForwardAxis(const Quaternion4f &q) {
  // This is the negated third column of the rotation matrix and expects a unit quaternion; the
  // identity gives (0, 0, -1).
  return {-2.0f * (q.x * q.z + q.y * q.w), 2.0f * (q.w * q.x - q.y * q.z), 2.0f * (q.x * q.x + q.y * q.y) - 1.0f};
}
}  // namespace

void CDisturbOrientation::GetRotation(Quaternion4f &qRotation) const {
  // Each angle uses up one draw even when its minimum equals its maximum, so the default zero
  // ranges give no turn but still advance the generator by three.
  const FLOAT fH = Draw(do_fHMin, do_fHMax) * DFX_DEG_TO_RAD;
  const FLOAT fP = Draw(do_fPMin, do_fPMax) * DFX_DEG_TO_RAD;
  const FLOAT fB = Draw(do_fBMin, do_fBMax) * DFX_DEG_TO_RAD;
  qRotation = mthEulerToQuat({fH, fP, fB});
}

INDEX CDFXDistribution::GetPlacementCount(void) { return 1; }

// Neither the relative placement nor the disturbance is applied here, and nothing is drawn.
void CDFXDistribution::GetPlacement(INDEX, QuatVect &qvPlacement) {
  qvPlacement = {MTH_IDENTITYQUAT, {0.0f, 0.0f, 0.0f}};
}

void CDFXDistribution::GetDirection(Vector3f &vDirection, const Vector3f &vCenter, const QuatVect &qvPlacement) {
  const Vector3f v = qvPlacement.v - vCenter;
  const FLOAT fLength = mthLength(v);
  // An offset of (0, 3, 4) has length 5 and gives (0, 0.6, 0.8).
  vDirection = fLength >= DFX_TINY_LENGTH ? v * mthClampedReciprocal(fLength) : ForwardAxis(qvPlacement.q);
}

// Resetting discards the facing but keeps the disturbance, which is drawn in both cases.
// Quaternion products do not commute, so the disturbance must stay on the right.
void CDFXDistribution::Disturb(const Quaternion4f &qFacing, BOOL bReset, Quaternion4f &qResult) const {
  const Quaternion4f qOrientation = bReset ? MTH_IDENTITYQUAT : qFacing;
  Quaternion4f qDisturbance;
  dfxd_doDisturbOrientation.GetRotation(qDisturbance);
  qResult = qOrientation * qDisturbance;
}

void CDFXDistributionSphere::GetPlacement(INDEX, QuatVect &qvPlacement) {
  const FLOAT fH = Draw(dfxds_fHMin, dfxds_fHMax) * DFX_DEG_TO_RAD;
  const FLOAT fP = Draw(dfxds_fPMin, dfxds_fPMax) * DFX_DEG_TO_RAD;
  const FLOAT fR = Draw(dfxds_fRMin, dfxds_fRMax);
  const Quaternion4f q = mthEulerToQuat({fH, fP, 0.0f});
  // The piece is pushed out along the forward axis of q, so q also serves as its outward facing.
  // Radius and angles are drawn evenly, which places pieces more densely near the centre than an
  // even spread over the volume would.
  qvPlacement.v = Rotate(q, {0.0f, 0.0f, -fR});
  Disturb(q, dfxds_bResetOrientation, qvPlacement.q);
}

void CDFXDistributionLine::GetPlacement(INDEX iPlacement, QuatVect &qvPlacement) {
  const INDEX ct = dfxdl_ctPlacements;
  FLOAT fOffset = 0.0f;
  // A single placement sits at the middle; this also avoids dividing by ct - 1 = 0 and skips one
  // draw. With length 10 and 5 placements the spacing is 2.5 and the offsets are -5, -2.5, 0, 2.5
  // and 5; a ratio of 1 shifts each by up to 1.25 either way.
  if (ct != 1) {
    const FLOAT fSpacing = dfxdl_fLength / FLOAT(ct - 1);
    fOffset = (FLOAT(iPlacement) / FLOAT(ct - 1) - 0.5f) * dfxdl_fLength +
              (rndGetRandomFloat() - 0.5f) * dfxdl_fRndOffsetRatio * fSpacing;
  }
  const FLOAT fAngle = Draw(dfxdl_fAngleMin, dfxdl_fAngleMax) * DFX_DEG_TO_RAD;
  const FLOAT fRadius = rndGetRandomFloat() * dfxdl_fRadius;
  // Pitch alone turns about the line, so the radius moves the piece in the yz plane and leaves its
  // x offset unchanged.
  const Quaternion4f q = mthEulerToQuat({0.0f, fAngle, 0.0f});
  qvPlacement.v = Vector3f{fOffset, 0.0f, 0.0f} + Rotate(q, {0.0f, 0.0f, -fRadius});
  Disturb(q, dfxdl_bResetOrientation, qvPlacement.q);
}

void CDFXDistributionLine::GetDirection(Vector3f &vDirection, const Vector3f &, const QuatVect &) {
  // Draws a fresh angle, independent of the one GetPlacement used for the same piece. Angle 0
  // gives (0, 0, -1) and 90 gives (0, 1, 0).
  const FLOAT fAngle = Draw(dfxdl_fAngleMin, dfxdl_fAngleMax) * DFX_DEG_TO_RAD;
  vDirection = {0.0f, std::sin(fAngle), -std::cos(fAngle)};
}

void CDFXDistributionBox::GetPlacement(INDEX, QuatVect &qvPlacement) {
  const Vector3f &vSize = dfxdb_vSize;
  // With a size of 10 an axis covers -5 to 5.
  const FLOAT fX = rndGetRandomFloat() * vSize.x - vSize.x / 2.0f;
  const FLOAT fY = rndGetRandomFloat() * vSize.y - vSize.y / 2.0f;
  const FLOAT fZ = rndGetRandomFloat() * vSize.z - vSize.z / 2.0f;
  qvPlacement.v = {fX, fY, fZ};
  const FLOAT fLength = mthLength(qvPlacement.v);
  Quaternion4f qFacing = MTH_IDENTITYQUAT;
  // A piece at the centre has no outward direction, so it is treated as reset.
  const BOOL bReset = dfxdl_bResetOrientation || fLength <= DFX_TINY_LENGTH;
  if (!bReset) {
    // The forward axis points away from the centre.
    const Vector3f n = qvPlacement.v * mthClampedReciprocal(fLength);
    // Rounding can push n.y slightly past 1, for which asin would return NaN.
    const FLOAT fPitch = std::asin(std::fmin(std::fmax(n.y, -1.0f), 1.0f));
    // Near the vertical x and z are too small to give a steady heading, so it is fixed at 0. For n
    // = (1, 0, 0) the heading is -90 degrees.
    const FLOAT fHeading = std::fabs(n.y) > 0.99f ? 0.0f : std::atan2(-n.x, -n.z);
    qFacing = mthEulerToQuat({fHeading, fPitch, 0.0f});
  }
  Disturb(qFacing, bReset, qvPlacement.q);
}

MD_DECLARATIONS(Engine) {
  // The ranges stay in degrees here; the conversion happens where they are drawn.
  MD_STRUCT(CDisturbOrientation, 2)
    MD_MEMBER(FLOAT, do_fHMin, 2, 0, "H min")
    MD_MEMBER(FLOAT, do_fHMax, 3, 0, "H max")
    MD_MEMBER(FLOAT, do_fPMin, 4, 0, "P min")
    MD_MEMBER(FLOAT, do_fPMax, 5, 0, "P max")
    MD_MEMBER(FLOAT, do_fBMin, 6, 0, "B min")
    MD_MEMBER(FLOAT, do_fBMax, 7, 0, "B max")
  MD_END_CLASS()

  MD_CLASS(CDFXDistribution, CObject, 4)
    MD_CAPTION("Normal distribution")
    MD_MEMBER(IDENT, dfxd_idBoneName, 3, 0, "Relative from bone")
    MD_MEMBER(QuatVect, dfxd_qvRelPlacement, 1, 0, "Placement")
    MD_MEMBER(CDisturbOrientation, dfxd_doDisturbOrientation, 2, 0, "Disturb orientation")
  MD_END_CLASS()

  MD_CLASS(CDFXDistributionSphere, CDFXDistribution, 2)
    MD_CAPTION("Sphere distribution")
    MD_MEMBER(INDEX, dfxds_ctPlacements, 9, 0, "Count of placements")
    MD_MEMBER(FLOAT, dfxds_fRMin, 2, 0, "R min")
    MD_MEMBER(FLOAT, dfxds_fRMax, 3, 0, "R max")
    MD_MEMBER(FLOAT, dfxds_fHMin, 4, 0, "H min")
    MD_MEMBER(FLOAT, dfxds_fHMax, 5, 0, "H max")
    MD_MEMBER(FLOAT, dfxds_fPMin, 6, 0, "P min")
    MD_MEMBER(FLOAT, dfxds_fPMax, 7, 0, "P max")
    MD_MEMBER(BOOL, dfxds_bResetOrientation, 8, 0, "Reset orientation")
  MD_END_CLASS()

  MD_CLASS(CDFXDistributionLine, CDFXDistribution, 5)
    MD_CAPTION("Line distribution")
    MD_MEMBER(FLOAT, dfxdl_fLength, 1, 0, "Length")
    MD_MEMBER(FLOAT, dfxdl_fRadius, 4, 0, "Radius")
    MD_MEMBER(FLOAT, dfxdl_fAngleMin, 8, 0, "Angle min")
    MD_MEMBER(FLOAT, dfxdl_fAngleMax, 9, 0, "Angle max")
    MD_MEMBER(FLOAT, dfxdl_fRndOffsetRatio, 6, 0, "Rnd line offset ratio")
    MD_MEMBER(INDEX, dfxdl_ctPlacements, 2, 0, "Count of placements")
    MD_MEMBER(BOOL, dfxdl_bResetOrientation, 7, 0, "Reset orientation")
  MD_END_CLASS()

  MD_CLASS(CDFXDistributionBox, CDFXDistribution, 2)
    MD_CAPTION("Box distribution")
    MD_MEMBER(Vector3f, dfxdb_vSize, 2, 0, "Size")
    MD_MEMBER(INDEX, dfxdb_ctPlacements, 3, 0, "Count of placements")
    MD_MEMBER(BOOL, dfxdl_bResetOrientation, 4, 0, "Reset orientation")
  MD_END_CLASS()
}
