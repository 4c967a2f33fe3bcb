/*
 * Samples animation envelopes: finds the keys around a frame, interpolates between them and mixes
 * the result into an accumulated value. The anmInterpolate overloads share one path, in which
 * FindKeyPair calls FindKeyIn for the first key, picks the second and works out the fraction, and
 * the overload then blends the two values in the way its type needs. The search relies on the
 * first frame and the reciprocal frame count that Prepare derives, so Prepare must run after the
 * keys change and before a query. The templates serve all key types because each has
 * af_iFrameNumber.
 */
#include "engine/model/anim_envelope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/meta/types/declare.h"

namespace {
// The search from an estimate that assumes evenly spread keys. The estimate
// is kept within the keys, so a frame outside them never reads past the
// array; within them the answer is the last key at or before the frame.
template <class Frame> INDEX FindKeyIn(const CAnimEnvelope &ae, const CStaticArray<Frame> &aaf, INDEX iFrame) {
  const INDEX ctKeys = aaf.Count();
  if (ctKeys <= 0) return 0;
  // Scales the frame's place within the envelope to a key index. With keys at 0, 10, 20, 30 and 40
  // the reciprocal is 1/41, so frame 25 gives 25 / 41 * 5, about 3.05, and the search starts at
  // key 3. That key lies at 30, past the frame, so the backward scan settles on key 2.
  const FLOAT fEstimate = FLOAT(iFrame - ae.ae_iFirstFrame) * ae.ae_fOoFrameNum * FLOAT(ctKeys);
  INDEX iKey = 0;
  // Compared as a float before the conversion, so that a large estimate is never cast to an index.
  if (fEstimate >= FLOAT(ctKeys - 1)) {
    iKey = ctKeys - 1;
  } else if (fEstimate > 0.0f) {
    iKey = INDEX(fEstimate);
  }
  const INDEX iKeyFrame = aaf[iKey].af_iFrameNumber;
  if (iKeyFrame == iFrame) return iKey;
  if (iKeyFrame > iFrame) {
    for (INDEX i = iKey - 1; i >= 0; i--) {
      if (aaf[i].af_iFrameNumber <= iFrame) return i;
    }
    // The frame lies before the first key, so that key is the answer.
    return 0;
  }
  for (INDEX i = iKey + 1; i < ctKeys; i++) {
    if (aaf[i].af_iFrameNumber == iFrame) return i;
    if (aaf[i].af_iFrameNumber > iFrame) return i - 1;
  }
  return 0;
}

// The pair of keys around the position and the fraction between them.
template <class Frame>
BOOL FindKeyPair(const CAnimEnvelope &ae, const CStaticArray<Frame> &aaf, const AnimKeyPosition &akp,
                 const Frame *&pfrA, const Frame *&pfrB, FLOAT &fT) {
  const INDEX ctKeys = aaf.Count();
  if (ctKeys <= 0) return FALSE;
  const INDEX i = FindKeyIn(ae, aaf, akp.akp_iFrame);
  INDEX j = i + 1;
  if (!akp.akp_bLooping) {
    // At the last key both pointers end up on the same key, so its value is held whatever the
    // fraction is.
    j = std::min(j, ctKeys - 1);
  } else if (j >= ctKeys) {
    j = 0;
  }
  pfrA = &aaf[i];
  pfrB = &aaf[j];
  const FLOAT fFrameA = FLOAT(pfrA->af_iFrameNumber), fFrameB = FLOAT(pfrB->af_iFrameNumber);
  // The strict comparison also keeps the division away from two keys on the same frame.
  if (pfrB->af_iFrameNumber > pfrA->af_iFrameNumber) {
    fT = (akp.akp_fPosition - fFrameA) / (fFrameB - fFrameA);
  } else if (akp.akp_ctLoopFrames != 0) {
    // From the last key over the loop's end to the first one.
    fT = (akp.akp_fPosition - fFrameA) / (fFrameB + FLOAT(akp.akp_ctLoopFrames) - fFrameA);
  } else {
    fT = 0.0f;
  }
  return TRUE;
}

Vector3f Lerp(const Vector3f &vA, const Vector3f &vB, FLOAT fT) { return vA + fT * (vB - vA); }
}  // namespace

// The key arrays differ in type from class to class, so the kind selects the cast. A class must
// therefore return its own kind from GetKind, and a new kind needs a case here and in
// anmGetKeyFrame, or both answer 0.
INDEX anmGetKeyCount(const CAnimEnvelope &ae) {
  switch (ae.GetKind()) {
    case AEK_FLOAT: return static_cast<const CFloatAnimEnvelope &>(ae).ae_aafKeyFrames.Count();
    case AEK_VEC3: return static_cast<const CVec3AnimEnvelope &>(ae).ae_aafKeyFrames.Count();
    case AEK_QUAT: return static_cast<const CQuatAnimEnvelope &>(ae).ae_aafKeyFrames.Count();
    case AEK_COLOR: return static_cast<const CColorAnimEnvelope &>(ae).ae_aafKeyFrames.Count();
    case AEK_VEC3LEN: return static_cast<const CVec3LenAnimEnvelope &>(ae).ae_aafKeyFrames.Count();
  }
  return 0;
}

// The key index is not checked here; it must be below anmGetKeyCount.
INDEX anmGetKeyFrame(const CAnimEnvelope &ae, INDEX iKey) {
  switch (ae.GetKind()) {
    case AEK_FLOAT: return static_cast<const CFloatAnimEnvelope &>(ae).ae_aafKeyFrames[iKey].af_iFrameNumber;
    case AEK_VEC3: return static_cast<const CVec3AnimEnvelope &>(ae).ae_aafKeyFrames[iKey].af_iFrameNumber;
    case AEK_QUAT: return static_cast<const CQuatAnimEnvelope &>(ae).ae_aafKeyFrames[iKey].af_iFrameNumber;
    case AEK_COLOR: return static_cast<const CColorAnimEnvelope &>(ae).ae_aafKeyFrames[iKey].af_iFrameNumber;
    case AEK_VEC3LEN: return static_cast<const CVec3LenAnimEnvelope &>(ae).ae_aafKeyFrames[iKey].af_iFrameNumber;
  }
  return 0;
}

// Equal identifiers share one interned text, so equal addresses mean equal names. Comparing the
// addresses, instead of returning their difference, avoids squeezing a pointer-sized number into
// an INDEX.
INDEX anmCompareIdents(IDENT idA, IDENT idB) {
  const intptr_t iA = reinterpret_cast<intptr_t>(idA.GetText());
  const intptr_t iB = reinterpret_cast<intptr_t>(idB.GetText());
  return iA < iB ? -1 : (iA > iB ? 1 : 0);
}

INDEX anmFindKey(const CFloatAnimEnvelope &ae, INDEX iFrame) { return FindKeyIn(ae, ae.ae_aafKeyFrames, iFrame); }
// Colour envelopes have this search but no anmInterpolate overload.
INDEX anmFindKey(const CColorAnimEnvelope &ae, INDEX iFrame) { return FindKeyIn(ae, ae.ae_aafKeyFrames, iFrame); }
INDEX anmFindKey(const CVec3AnimEnvelope &ae, INDEX iFrame) { return FindKeyIn(ae, ae.ae_aafKeyFrames, iFrame); }
INDEX anmFindKey(const CQuatAnimEnvelope &ae, INDEX iFrame) { return FindKeyIn(ae, ae.ae_aafKeyFrames, iFrame); }
INDEX anmFindKey(const CVec3LenAnimEnvelope &ae, INDEX iFrame) { return FindKeyIn(ae, ae.ae_aafKeyFrames, iFrame); }

BOOL anmInterpolate(const CFloatAnimEnvelope &ae, const AnimKeyPosition &akp, FLOAT &fValue) {
  const CFloatAnimFrame *pfrA = nullptr, *pfrB = nullptr;
  FLOAT fT = 0.0f;
  if (!FindKeyPair(ae, ae.ae_aafKeyFrames, akp, pfrA, pfrB, fT)) return FALSE;
  fValue = pfrA->af_Value + fT * (pfrB->af_Value - pfrA->af_Value);
  return TRUE;
}

BOOL anmInterpolate(const CVec3AnimEnvelope &ae, const AnimKeyPosition &akp, Vector3f &vValue) {
  const CVec3AnimFrame *pfrA = nullptr, *pfrB = nullptr;
  FLOAT fT = 0.0f;
  if (!FindKeyPair(ae, ae.ae_aafKeyFrames, akp, pfrA, pfrB, fT)) return FALSE;
  vValue = Lerp(pfrA->af_Value, pfrB->af_Value, fT);
  return TRUE;
}

BOOL anmInterpolate(const CQuatAnimEnvelope &ae, const AnimKeyPosition &akp, Quaternion4f &qValue) {
  const CQuatAnimFrame *pfrA = nullptr, *pfrB = nullptr;
  FLOAT fT = 0.0f;
  if (!FindKeyPair(ae, ae.ae_aafKeyFrames, akp, pfrA, pfrB, fT)) return FALSE;
  // Rotations go along the arc and not through Lerp, which would leave the unit length between
  // keys that lie far apart.
  qValue = anmSlerp(pfrA->af_Value, pfrB->af_Value, fT);
  return TRUE;
}

BOOL anmInterpolate(const CVec3LenAnimEnvelope &ae, const AnimKeyPosition &akp, FLOAT fLength, Vector3f &vValue) {
  const CVec3AnimFrame *pfrA = nullptr, *pfrB = nullptr;
  FLOAT fT = 0.0f;
  if (!FindKeyPair(ae, ae.ae_aafKeyFrames, akp, pfrA, pfrB, fT)) return FALSE;
  // Keys are stored relative to a length: with ae_fOneOverLength 0.5 and a queried length of 3,
  // both keys are scaled by 1.5.
  const FLOAT fScale = fLength * ae.ae_fOneOverLength;
  vValue = Lerp(pfrA->af_Value * fScale, pfrB->af_Value * fScale, fT);
  return TRUE;
}

Quaternion4f anmSlerp(const Quaternion4f &qA, Quaternion4f qB, FLOAT t) {
  FLOAT fDot = qA.x * qB.x + qA.y * qB.y + qA.z * qB.z + qA.w * qB.w;
  // A quaternion and its negation stand for the same rotation. A negative dot product means that
  // qB is the farther of the two, so it is flipped; qB is passed by value for this reason.
  if (fDot < 0.0f) {
    qB = {-qB.x, -qB.y, -qB.z, -qB.w};
    fDot = -fDot;
  }
  // As the angle nears zero so does its sine, and the division further down would lose its
  // precision or divide by zero. At this limit the quaternions are about 8 degrees apart, where a
  // straight blend stays close to the arc.
  if (fDot >= 0.99f) {
    return {qA.x + t * (qB.x - qA.x), qA.y + t * (qB.y - qA.y), qA.z + t * (qB.z - qA.z), qA.w + t * (qB.w - qA.w)};
  }
  const FLOAT fTheta = std::acos(std::clamp(fDot, -1.0f, 1.0f));
  const FLOAT fSin = std::sin(fTheta);
  // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. Halfway through an angle of 60 degrees
  // both are sin 30 / sin 60, about 0.577.
  const FLOAT fA = std::sin((1.0f - t) * fTheta) / fSin, fB = std::sin(t * fTheta) / fSin;
  return {qA.x * fA + qB.x * fB, qA.y * fA + qB.y * fB, qA.z * fA + qB.z * fB, qA.w * fA + qB.w * fB};
}

// A strength of 0 keeps the accumulated value and 1 replaces it; mixing 20 into 10 at 0.25 gives
// 12.5. Each mix also weakens what came before, so the order of the calls matters.
void anmMix(FLOAT &fAccumulated, FLOAT fValue, FLOAT fStrength) {
  fAccumulated = fAccumulated + fStrength * (fValue - fAccumulated);
}

void anmMix(Vector3f &vAccumulated, const Vector3f &vValue, FLOAT fStrength) {
  vAccumulated = Lerp(vAccumulated, vValue, fStrength);
}

void anmMix(Quaternion4f &qAccumulated, const Quaternion4f &qValue, FLOAT fStrength) {
  qAccumulated = anmSlerp(qAccumulated, qValue, fStrength);
}

// The frame structs share no base, so each one registers its own frame number. The array length 5
// in EnvelopeLookup is written out and has to match AEK_COUNT when a kind is added.
MD_DECLARATIONS(Engine) {
  MD_STRUCT(CAnimFrame, 1)
    MD_MEMBER(INDEX, af_iFrameNumber, 1, 0)
  MD_END_CLASS()
  MD_STRUCT(CFloatAnimFrame, 1)
    MD_MEMBER(INDEX, af_iFrameNumber, 1, 0)
    MD_MEMBER(FLOAT, af_Value, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CVec3AnimFrame, 1)
    MD_MEMBER(INDEX, af_iFrameNumber, 1, 0)
    MD_MEMBER(Vector3f, af_Value, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CQuatAnimFrame, 1)
    MD_MEMBER(INDEX, af_iFrameNumber, 1, 0)
    MD_MEMBER(Quaternion4f, af_Value, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CColorAnimFrame, 1)
    MD_MEMBER(INDEX, af_iFrameNumber, 1, 0)
    MD_MEMBER(COLOR, af_Value, 2, 0)
  MD_END_CLASS()

  MD_CLASS(CAnimEnvelope, CObject, 2)
    MD_MEMBER(IDENT, ae_idTargetName, 1, 0)
    MD_MEMBER(INDEX, ae_iFirstFrame, 2, 0)
    MD_MEMBER(INDEX, ae_iLastFrame, 3, 0)
    MD_MEMBER(INDEX, ae_ctKeyFrames, 4, 0)
    MD_MEMBER(FLOAT, ae_fOoFrameNum, 5, 0)
  MD_END_CLASS()
  MD_CLASS(CFloatAnimEnvelope, CAnimEnvelope, 1)
    MD_MEMBER(CStaticArray<CFloatAnimFrame>, ae_aafKeyFrames, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CVec3AnimEnvelope, CAnimEnvelope, 1)
    MD_MEMBER(CStaticArray<CVec3AnimFrame>, ae_aafKeyFrames, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CQuatAnimEnvelope, CAnimEnvelope, 1)
    MD_MEMBER(CStaticArray<CQuatAnimFrame>, ae_aafKeyFrames, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CColorAnimEnvelope, CAnimEnvelope, 1)
    MD_MEMBER(CStaticArray<CColorAnimFrame>, ae_aafKeyFrames, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CVec3LenAnimEnvelope, CAnimEnvelope, 1)
    MD_MEMBER(FLOAT, ae_fOneOverLength, 1, 0)
    MD_MEMBER(CStaticArray<CVec3AnimFrame>, ae_aafKeyFrames, 2, 0)
  MD_END_CLASS()

  MD_STRUCT(EnvelopeLookup, 1)
    MD_MEMBER(IDENT, el_idEnvelopeName, 1, 0)
    MD_MEMBER(INDEX[5], el_aiEnvIndices, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CEnvelopeTarget, 1)
    MD_MEMBER(IDENT, et_idTargetName, 1, 0)
    MD_MEMBER(IDENT, et_idParentTargetName, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CChannelDefault, 1)
    MD_MEMBER(IDENT, cd_idName, 1, 0)
    MD_MEMBER(FLOAT, cd_fValue, 2, 0)
  MD_END_CLASS()
}
