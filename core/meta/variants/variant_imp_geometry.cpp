// The variant kinds of geometry: vectors, rotations and placements.

#include <cmath>

#include "core/format/print.h"
#include "core/log/console.h"
#include "core/math/euler.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/variants/variant_imp.h"

namespace {
// Degrees per radian as the FLOAT 0x42652EE0, one unit in the last place
// below the nearest FLOAT to 180/pi; shown angles depend on it.
constexpr FLOAT VNT_DEGREES_PER_RADIAN = 57.2957763671875f;

CVariantImp *NewVector(const Vector3f &v) { return vntNewHolding(&CVariantImpV3f::vi_vValue, v); }
CVariantImp *NewQuaternion(const Quaternion4f &q) { return vntNewHolding(&CVariantImpQ::vi_qValue, q); }
CVariantImp *NewPlacement(const QuatVect &qv) { return vntNewHolding(&CVariantImpQV::vi_qvValue, qv); }

// Rotations and placements have no sum, difference, quotient, negation or
// order; asking for one is a scripting mistake worth a line in the log.
CVariantImp *Refuse(const char *strMessage) {
  // The message is passed as an argument, not as the format. The null result lets an operator
  // return this call directly, while IsGreater drops it and answers FALSE.
  conError("%1\n", strMessage);
  return nullptr;
}
}  // namespace

Vector3f vntQuatToDegrees(const Quaternion4f &q) {
  // mthQuatToEuler yields radians, scaled here for display: pi/2 becomes about 90. The ToString
  // functions below use the result, while the products work on the quaternions themselves.
  const Vector3f vRadians = mthQuatToEuler(q);
  return {vRadians.x * VNT_DEGREES_PER_RADIAN, vRadians.y * VNT_DEGREES_PER_RADIAN,
          vRadians.z * VNT_DEGREES_PER_RADIAN};
}

// The order of the operands matters: with components as x, y, z, w, {1, 0, 0, 0} times {0, 1, 0,
// 0} gives {0, 0, 1, 0}, and the swapped product gives {0, 0, -1, 0}. Lengths multiply, so two
// quaternions of length 2 give one of length 4.
Quaternion4f vntHamiltonProduct(const Quaternion4f &p, const Quaternion4f &q) {
  return {
      p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
      p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
      p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
      p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z,
  };
}

// B is placed in the frame of A. Take A at (10, 0, 0) turned 90 degrees about y, its q about {0,
// 0.707, 0, 0.707}, and B at (0, 0, 1). Then m13 is 1 and m33 is 0, so B's position turns to (1,
// 0, 0) and the result lies at (11, 0, 0).
QuatVect vntComposePlacements(const QuatVect &qvA, const QuatVect &qvB) {
  QuatVect qv;
  const Quaternion4f r = vntHamiltonProduct(qvA.q, qvB.q);
  const FLOAT fNorm = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
  // A squared length of 4 gives the scale 0.5. The test keeps a zero product from a division by
  // zero, and a NaN fails it too; both end as the identity rotation.
  if (fNorm > 0.0f) {
    const FLOAT fScale = 1.0f / std::sqrt(fNorm);
    qv.q = {r.x * fScale, r.y * fScale, r.z * fScale, r.w * fScale};
  } else {
    qv.q = MTH_IDENTITYQUAT;
  }
  // The rotation matrix of qa written out as is, without normalizing qa.
  const FLOAT x = qvA.q.x, y = qvA.q.y, z = qvA.q.z, w = qvA.q.w;
  const Vector3f &vb = qvB.v;
  // These terms form a pure rotation only for a unit quaternion. An all-zero one leaves just the
  // constant ones, the identity matrix, so B's position is then merely moved by A's.
  const FLOAT m11 = 1.0f - 2.0f * y * y - 2.0f * z * z, m12 = 2.0f * x * y - 2.0f * w * z,
              m13 = 2.0f * x * z + 2.0f * w * y;
  const FLOAT m21 = 2.0f * x * y + 2.0f * w * z, m22 = 1.0f - 2.0f * x * x - 2.0f * z * z,
              m23 = 2.0f * y * z - 2.0f * w * x;
  const FLOAT m31 = 2.0f * x * z - 2.0f * w * y, m32 = 2.0f * y * z + 2.0f * w * x,
              m33 = 1.0f - 2.0f * x * x - 2.0f * y * y;
  qv.v = {qvA.v.x + (m11 * vb.x + m12 * vb.y + m13 * vb.z), qvA.v.y + (m21 * vb.x + m22 * vb.y + m23 * vb.z),
          qvA.v.z + (m31 * vb.x + m32 * vb.y + m33 * vb.z)};
  return qv;
}

// ---- Vector3f

void CVariantImpV3f::CopyFrom(const CVariantImp &viOther) {
  vi_vValue = static_cast<const CVariantImpV3f &>(viOther).vi_vValue;
}
CVariantImp *CVariantImpV3f::Clone(void) const { return vntCloneAs(*this); }

CVariantImp *CVariantImpV3f::Negate(void) const { return NewVector(-vi_vValue); }

CVariantImp *CVariantImpV3f::Add(const CVariantImp *pviOperand) const {
  const CVariantImpV3f *pvi = vntAsKind<CVariantImpV3f>(pviOperand);
  return pvi != nullptr ? NewVector(vi_vValue + pvi->vi_vValue) : nullptr;
}

CVariantImp *CVariantImpV3f::Sub(const CVariantImp *pviOperand) const {
  const CVariantImpV3f *pvi = vntAsKind<CVariantImpV3f>(pviOperand);
  return pvi != nullptr ? NewVector(vi_vValue - pvi->vi_vValue) : nullptr;
}

CVariantImp *CVariantImpV3f::Mul(const CVariantImp *pviOperand) const {
  FLOAT f;
  // A number scales a vector only from the right: the INDEX and FLOAT kinds return null for a
  // vector operand, so v * 2 has a result and 2 * v has none.
  return vntNumberAsFloat(pviOperand, f) ? NewVector(vi_vValue * f) : nullptr;
}

CVariantImp *CVariantImpV3f::Div(const CVariantImp *pviOperand) const {
  FLOAT f;
  // One reciprocal serves all three components: (2, 4, 6) / 2 is multiplied by 0.5. For a divisor
  // such as 3 the last bit can differ from a direct division.
  return vntNumberAsFloat(pviOperand, f) ? NewVector(vi_vValue * (1.0f / f)) : nullptr;
}

BOOL CVariantImpV3f::IsEqual(const CVariantImp *pviOperand) const {
  if (const CVariantImpV3f *pvi = vntAsKind<CVariantImpV3f>(pviOperand)) {
    const Vector3f &v = pvi->vi_vValue;
    return vi_vValue.x == v.x && vi_vValue.y == v.y && vi_vValue.z == v.z;
  }
  // A FLOAT is compared with the length, so (3, 4, 0) equals 5.0 but not the INDEX 5. With the
  // FLOAT on the left the answer is FALSE, as that kind does not read vectors.
  if (const CVariantImpFLOAT *pvi = vntAsKind<CVariantImpFLOAT>(pviOperand))
    return mthLength(vi_vValue) == pvi->vi_fValue;
  return FALSE;
}

BOOL CVariantImpV3f::IsGreater(const CVariantImp *pviOperand) const {
  if (const CVariantImpV3f *pvi = vntAsKind<CVariantImpV3f>(pviOperand)) {
    // Length alone decides the order: (3, 4, 0) is greater than (0, 0, 4). Two different vectors
    // of equal length are neither equal nor greater either way.
    return mthLength(vi_vValue) > mthLength(pvi->vi_vValue);
  }
  if (const CVariantImpFLOAT *pvi = vntAsKind<CVariantImpFLOAT>(pviOperand))
    return mthLength(vi_vValue) > pvi->vi_fValue;
  return FALSE;
}

CDataType *CVariantImpV3f::GetValueType(void) const { return mdFindDataTypeByName("Vector3f"); }

CString CVariantImpV3f::ToString(void) const {
  return strPrintF("%1, %2, %3", DOUBLE(vi_vValue.x), DOUBLE(vi_vValue.y), DOUBLE(vi_vValue.z));
}

// ---- Quaternion4f

void CVariantImpQ::CopyFrom(const CVariantImp &viOther) {
  vi_qValue = static_cast<const CVariantImpQ &>(viOther).vi_qValue;
}
CVariantImp *CVariantImpQ::Clone(void) const { return vntCloneAs(*this); }

CVariantImp *CVariantImpQ::Negate(void) const { return Refuse("Quaternion variant can't perform negation"); }
CVariantImp *CVariantImpQ::Add(const CVariantImp *) const { return Refuse("Quaternion variant can't perform adding"); }
CVariantImp *CVariantImpQ::Sub(const CVariantImp *) const {
  return Refuse("Quaternion variant can't perform subtraction");
}
CVariantImp *CVariantImpQ::Div(const CVariantImp *) const {
  return Refuse("Quaternion variant can't perform division");
}

// The receiver stands on the left of the product. The result is not normalized, unlike the
// rotation of a composed placement, so a drift in length carries on through a chain of products.
CVariantImp *CVariantImpQ::Mul(const CVariantImp *pviOperand) const {
  if (const CVariantImpQ *pvi = vntAsKind<CVariantImpQ>(pviOperand)) {
    return NewQuaternion(vntHamiltonProduct(vi_qValue, pvi->vi_qValue));
  }
  if (const CVariantImpV3f *pvi = vntAsKind<CVariantImpV3f>(pviOperand)) {
    // The vector is read as Euler angles and passed on without scaling, although ToString shows
    // degrees.
    return NewQuaternion(vntHamiltonProduct(vi_qValue, mthEulerToQuat(pvi->vi_vValue)));
  }
  return nullptr;
}

BOOL CVariantImpQ::IsEqual(const CVariantImp *pviOperand) const {
  const CVariantImpQ *pvi = vntAsKind<CVariantImpQ>(pviOperand);
  if (pvi == nullptr) return FALSE;
  const Quaternion4f &q = pvi->vi_qValue;
  // Components must match exactly: q and -q describe the same rotation yet compare unequal.
  return vi_qValue.x == q.x && vi_qValue.y == q.y && vi_qValue.z == q.z && vi_qValue.w == q.w;
}

BOOL CVariantImpQ::IsGreater(const CVariantImp *) const {
  Refuse("Quaternion variant doesn't have \"is greater\" operator");
  return FALSE;
}

CDataType *CVariantImpQ::GetValueType(void) const { return mdFindDataTypeByName("Quaternion4f"); }

CString CVariantImpQ::ToString(void) const {
  const Vector3f vHPB = vntQuatToDegrees(vi_qValue);
  return strPrintF("%1, %2, %3", DOUBLE(vHPB.x), DOUBLE(vHPB.y), DOUBLE(vHPB.z));
}

// ---- QuatVect

void CVariantImpQV::CopyFrom(const CVariantImp &viOther) {
  vi_qvValue = static_cast<const CVariantImpQV &>(viOther).vi_qvValue;
}
CVariantImp *CVariantImpQV::Clone(void) const { return vntCloneAs(*this); }

CVariantImp *CVariantImpQV::Negate(void) const { return Refuse("QuatVect variant can't perform negation"); }
CVariantImp *CVariantImpQV::Add(const CVariantImp *) const { return Refuse("QuatVect variant can't perform adding"); }
CVariantImp *CVariantImpQV::Sub(const CVariantImp *) const {
  return Refuse("QuatVect variant can't perform subtraction");
}
CVariantImp *CVariantImpQV::Div(const CVariantImp *) const { return Refuse("QuatVect variant can't perform division"); }

CVariantImp *CVariantImpQV::Mul(const CVariantImp *pviOperand) const {
  const CVariantImpQV *pvi = vntAsKind<CVariantImpQV>(pviOperand);
  // The receiver is the outer placement. An operand of another kind, or null, gives null without
  // the log line of the refused operations.
  return pvi != nullptr ? NewPlacement(vntComposePlacements(vi_qvValue, pvi->vi_qvValue)) : nullptr;
}

BOOL CVariantImpQV::IsEqual(const CVariantImp *pviOperand) const {
  const CVariantImpQV *pvi = vntAsKind<CVariantImpQV>(pviOperand);
  if (pvi == nullptr) return FALSE;
  const Quaternion4f &qA = vi_qvValue.q, &qB = pvi->vi_qvValue.q;
  const Vector3f &vA = vi_qvValue.v, &vB = pvi->vi_qvValue.v;
  return qA.x == qB.x && qA.y == qB.y && qA.z == qB.z && qA.w == qB.w && vA.x == vB.x && vA.y == vB.y && vA.z == vB.z;
}

BOOL CVariantImpQV::IsGreater(const CVariantImp *) const {
  Refuse("QuatVect variant doesn't have \"is greater\" operator");
  return FALSE;
}

CDataType *CVariantImpQV::GetValueType(void) const { return mdFindDataTypeByName("QuatVect"); }

CString CVariantImpQV::ToString(void) const {
  const Vector3f &v = vi_qvValue.v;
  // Only the rotation is converted to angles; the position is printed as stored.
  const Vector3f vHPB = vntQuatToDegrees(vi_qvValue.q);
  return strPrintF("Pos = %1, %2, %3 Rot = %4, %5, %6", DOUBLE(v.x), DOUBLE(v.y), DOUBLE(v.z), DOUBLE(vHPB.x),
                   DOUBLE(vHPB.y), DOUBLE(vHPB.z));
}
