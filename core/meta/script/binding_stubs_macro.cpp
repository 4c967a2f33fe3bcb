// Binding stubs of the macro language's arithmetic, vector and quaternion
// functions; the bodies live here. Angles reach macros in degrees.

#include "core/math/euler.h"
#include "core/meta/script/binding_stub_frame.h"
#include "core/meta/types/declare.h"

namespace {

// The single-precision factors that macros have always used.
constexpr FLOAT MAC_DEG_TO_RAD = 0.01745329238474369f;
// The reverse factor, applied by the getters to radians from mthQuatToEuler. Both factors are
// rounded to single precision, so an angle sent through Q and read back can differ in its last
// digits.
constexpr FLOAT MAC_RAD_TO_DEG = 57.2957763671875f;

// Division by zero, and the one quotient that does not fit, give a value
// instead of stopping the process: 0 for a zero divisor, and the wrapped
// quotient (with remainder 0) for the most negative value by -1.
INDEX DivI(INDEX iA, INDEX iB) {
  // The zero test has to come before the division, since an integer division by zero is undefined
  // in C++.
  if (iB == 0) return 0;
  // Negation in unsigned arithmetic wraps instead of overflowing: 7 gives -7, and -2147483648
  // gives itself.
  if (iB == -1) return INDEX(0u - ULONG(iA));
  // C++ truncates toward zero, so -7 by 2 gives -3, not -4.
  return iA / iB;
}
INDEX ModI(INDEX iA, INDEX iB) {
  // The remainder by -1 is 0 for any dividend, yet the most negative value % -1 is undefined in
  // C++, so -1 must not reach the operator.
  if (iB == 0 || iB == -1) return 0;
  // The sign follows the dividend: -7 by 3 gives -1, and 7 by -3 gives 1.
  return iA % iB;
}

Vector3f V3f(FLOAT fX, FLOAT fY, FLOAT fZ) { return {fX, fY, fZ}; }
// Packs heading, pitch and banking as x, y and z. GetH, GetP, GetB and the index of SetAngle rely
// on the same order.
Quaternion4f Q(FLOAT fH, FLOAT fP, FLOAT fB) {
  return mthEulerToQuat({fH * MAC_DEG_TO_RAD, fP * MAC_DEG_TO_RAD, fB * MAC_DEG_TO_RAD});
}
QuatVect QV(Quaternion4f q, Vector3f v) { return {q, v}; }

FLOAT GetX(Vector3f v) { return v.x; }
FLOAT GetY(Vector3f v) { return v.y; }
FLOAT GetZ(Vector3f v) { return v.z; }
// The setters get a copy and return a new value; the caller's vector stays as it was. SetX of (1,
// 2, 3) with 9 returns (9, 2, 3).
Vector3f SetX(Vector3f v, FLOAT f) { return {f, v.y, v.z}; }
Vector3f SetY(Vector3f v, FLOAT f) { return {v.x, f, v.z}; }
Vector3f SetZ(Vector3f v, FLOAT f) { return {v.x, v.y, f}; }

// One conversion gives all three angles, while GetH, GetP and GetB each repeat the whole
// conversion for one component.
Vector3f GetHPB(Quaternion4f q) { return mthQuatToEuler(q) * MAC_RAD_TO_DEG; }
FLOAT GetH(Quaternion4f q) { return mthQuatToEuler(q).x * MAC_RAD_TO_DEG; }
FLOAT GetP(Quaternion4f q) { return mthQuatToEuler(q).y * MAC_RAD_TO_DEG; }
FLOAT GetB(Quaternion4f q) { return mthQuatToEuler(q).z * MAC_RAD_TO_DEG; }
// Replaces one of heading (0), pitch (1) and banking (2).
template <INDEX iAngle> Quaternion4f SetAngle(Quaternion4f q, FLOAT fDegrees) {
  // The quaternion is taken apart into angles, one is replaced and the whole is rebuilt. Euler
  // angles are not unique, so the two kept angles are those that mthQuatToEuler finds, not
  // necessarily the ones once given to Q.
  Vector3f vAngles = mthQuatToEuler(q);
  vAngles[iAngle] = fDegrees * MAC_DEG_TO_RAD;
  return mthEulerToQuat(vAngles);
}

Quaternion4f GetQ(QuatVect qv) { return qv.q; }
Vector3f GetV(QuatVect qv) { return qv.v; }
// Builds a new pair with the rotation replaced and the vector half carried over; SetV does the
// reverse.
QuatVect SetQ(QuatVect qv, Quaternion4f q) { return {q, qv.v}; }
QuatVect SetV(QuatVect qv, Vector3f v) { return {qv.q, v}; }
FLOAT LenV3f(Vector3f v) { return mthLength(v); }

}  // namespace

// clang-format off
MD_DECLARATIONS(Core) {
  // The argument types and their order must match the C++ function, because the generic call lays
  // out the frame from these declarations.
  MD_FUNCTION(INDEX, macDivI, stbStub<&DivI>, 0) MD_ARG(INDEX, iA) MD_ARG(INDEX, iB) MD_END_FUNCTION()
  MD_FUNCTION(INDEX, macModI, stbStub<&ModI>, 0) MD_ARG(INDEX, iA) MD_ARG(INDEX, iB) MD_END_FUNCTION()
  MD_FUNCTION(Vector3f, macV3f, stbStub<&V3f>, 0)
    MD_ARG(FLOAT, fX) MD_ARG(FLOAT, fY) MD_ARG(FLOAT, fZ)
  MD_END_FUNCTION()
  MD_FUNCTION(Quaternion4f, macQ, stbStub<&Q>, 0)
    MD_ARG(FLOAT, fH) MD_ARG(FLOAT, fP) MD_ARG(FLOAT, fB)
  MD_END_FUNCTION()
  MD_FUNCTION(QuatVect, macQV, stbStub<&QV>, 0) MD_ARG(Quaternion4f, q) MD_ARG(Vector3f, v) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, macGetX, stbStub<&GetX>, 0) MD_ARG(Vector3f, v) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, macGetY, stbStub<&GetY>, 0) MD_ARG(Vector3f, v) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, macGetZ, stbStub<&GetZ>, 0) MD_ARG(Vector3f, v) MD_END_FUNCTION()
  MD_FUNCTION(Vector3f, macSetX, stbStub<&SetX>, 0) MD_ARG(Vector3f, v) MD_ARG(FLOAT, fX) MD_END_FUNCTION()
  MD_FUNCTION(Vector3f, macSetY, stbStub<&SetY>, 0) MD_ARG(Vector3f, v) MD_ARG(FLOAT, fY) MD_END_FUNCTION()
  MD_FUNCTION(Vector3f, macSetZ, stbStub<&SetZ>, 0) MD_ARG(Vector3f, v) MD_ARG(FLOAT, fZ) MD_END_FUNCTION()
  MD_FUNCTION(Vector3f, macGetHPB, stbStub<&GetHPB>, 0) MD_ARG(Quaternion4f, q) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, macGetH, stbStub<&GetH>, 0) MD_ARG(Quaternion4f, q) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, macGetP, stbStub<&GetP>, 0) MD_ARG(Quaternion4f, q) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, macGetB, stbStub<&GetB>, 0) MD_ARG(Quaternion4f, q) MD_END_FUNCTION()
  MD_FUNCTION(Quaternion4f, macSetH, stbStub<&SetAngle<0>>, 0) MD_ARG(Quaternion4f, q) MD_ARG(FLOAT, fH) MD_END_FUNCTION()
  MD_FUNCTION(Quaternion4f, macSetP, stbStub<&SetAngle<1>>, 0) MD_ARG(Quaternion4f, q) MD_ARG(FLOAT, fP) MD_END_FUNCTION()
  MD_FUNCTION(Quaternion4f, macSetB, stbStub<&SetAngle<2>>, 0) MD_ARG(Quaternion4f, q) MD_ARG(FLOAT, fB) MD_END_FUNCTION()
  MD_FUNCTION(Quaternion4f, macGetQ, stbStub<&GetQ>, 0) MD_ARG(QuatVect, qv) MD_END_FUNCTION()
  MD_FUNCTION(Vector3f, macGetV, stbStub<&GetV>, 0) MD_ARG(QuatVect, qv) MD_END_FUNCTION()
  MD_FUNCTION(QuatVect, macSetQ, stbStub<&SetQ>, 0) MD_ARG(QuatVect, qv) MD_ARG(Quaternion4f, q) MD_END_FUNCTION()
  MD_FUNCTION(QuatVect, macSetV, stbStub<&SetV>, 0) MD_ARG(QuatVect, qv) MD_ARG(Vector3f, v) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, macLenV3f, stbStub<&LenV3f>, 0) MD_ARG(Vector3f, v) MD_END_FUNCTION()
}
// clang-format on
