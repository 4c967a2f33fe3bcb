#pragma once
// Animation envelopes: the course of one channel of one target (a bone or
// another named part of a model) over the frames of an animation, stored as
// key frames in ascending frame order. Five kinds: strengths (floats),
// positions, rotations, colours, and positions stored divided by a length
// that the query supplies. An animation finds the envelopes of a target
// through its lookup records, one index per kind.

#include "core/color/color.h"
#include "core/containers/static_array.h"
#include "core/ident/ident.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

struct CAnimFrame {
  INDEX af_iFrameNumber = 0;
};
struct CFloatAnimFrame {
  INDEX af_iFrameNumber = 0;
  FLOAT af_Value = 0.0f;
};
struct CVec3AnimFrame {
  INDEX af_iFrameNumber = 0;
  Vector3f af_Value = {0.0f, 0.0f, 0.0f};
};
struct CQuatAnimFrame {
  INDEX af_iFrameNumber = 0;
  Quaternion4f af_Value = MTH_IDENTITYQUAT;
};
struct CColorAnimFrame {
  INDEX af_iFrameNumber = 0;
  COLOR af_Value = 0;
};

// The kinds, also the places of an envelope in a lookup record.
enum : INDEX {
  AEK_FLOAT = 0,
  AEK_VEC3 = 1,
  AEK_QUAT = 2,
  AEK_COLOR = 3,
  AEK_VEC3LEN = 4,
  AEK_COUNT = 5,
};

class CAnimEnvelope : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT ae_idTargetName;
  // Derived from the keys by Prepare.
  INDEX ae_iFirstFrame = 0;
  INDEX ae_iLastFrame = 0;
  INDEX ae_ctKeyFrames = 0;
  FLOAT ae_fOoFrameNum = 0.0f;  // 1 / (last - first + 1)

  virtual INDEX GetKind(void) const = 0;
  // Recomputes the derived members from the keys.
  virtual void Prepare(void) = 0;

protected:
  template <class Frame> void PrepareFromKeys(const CStaticArray<Frame> &aaf) {
    const INDEX ct = aaf.Count();
    ae_ctKeyFrames = ct;
    ae_iFirstFrame = ct > 0 ? aaf[0].af_iFrameNumber : 0;
    ae_iLastFrame = ct > 0 ? aaf[ct - 1].af_iFrameNumber : 0;
    ae_fOoFrameNum = 1.0f / FLOAT(ae_iLastFrame - ae_iFirstFrame + 1);
  }
};

class CFloatAnimEnvelope : public CAnimEnvelope {
public:
  MD_DECLARE_TYPE()
  CStaticArray<CFloatAnimFrame> ae_aafKeyFrames;
  INDEX GetKind(void) const override { return AEK_FLOAT; }
  void Prepare(void) override { PrepareFromKeys(ae_aafKeyFrames); }
};

class CVec3AnimEnvelope : public CAnimEnvelope {
public:
  MD_DECLARE_TYPE()
  CStaticArray<CVec3AnimFrame> ae_aafKeyFrames;
  INDEX GetKind(void) const override { return AEK_VEC3; }
  void Prepare(void) override { PrepareFromKeys(ae_aafKeyFrames); }
};

class CQuatAnimEnvelope : public CAnimEnvelope {
public:
  MD_DECLARE_TYPE()
  CStaticArray<CQuatAnimFrame> ae_aafKeyFrames;
  INDEX GetKind(void) const override { return AEK_QUAT; }
  void Prepare(void) override { PrepareFromKeys(ae_aafKeyFrames); }
};

class CColorAnimEnvelope : public CAnimEnvelope {
public:
  MD_DECLARE_TYPE()
  CStaticArray<CColorAnimFrame> ae_aafKeyFrames;
  INDEX GetKind(void) const override { return AEK_COLOR; }
  void Prepare(void) override { PrepareFromKeys(ae_aafKeyFrames); }
};

class CVec3LenAnimEnvelope : public CAnimEnvelope {
public:
  MD_DECLARE_TYPE()
  FLOAT ae_fOneOverLength = 1.0f;
  CStaticArray<CVec3AnimFrame> ae_aafKeyFrames;
  INDEX GetKind(void) const override { return AEK_VEC3LEN; }
  void Prepare(void) override { PrepareFromKeys(ae_aafKeyFrames); }
};

struct EnvelopeLookup {
  IDENT el_idEnvelopeName;
  INDEX el_aiEnvIndices[AEK_COUNT] = {-1, -1, -1, -1, -1};
};

struct CEnvelopeTarget {
  IDENT et_idTargetName;
  IDENT et_idParentTargetName;  // empty for a root
};

struct CChannelDefault {
  IDENT cd_idName;
  FLOAT cd_fValue = 0.0f;
};

// The keys of any kind: their number and the frame of one.
INDEX anmGetKeyCount(const CAnimEnvelope &ae);
INDEX anmGetKeyFrame(const CAnimEnvelope &ae, INDEX iKey);

// The order of lookup tables and requested names: by the identifiers'
// handles (the interned texts' addresses), as their signed difference. It
// differs between runs and nothing stores it.
INDEX anmCompareIdents(IDENT idA, IDENT idB);

// The index of the last key at or before the frame, for a frame within the
// envelope's keys; outside them the estimate is kept within the keys and the
// answer is still an index of a key. 0 for an envelope without keys.
INDEX anmFindKey(const CFloatAnimEnvelope &ae, INDEX iFrame);
INDEX anmFindKey(const CColorAnimEnvelope &ae, INDEX iFrame);
INDEX anmFindKey(const CVec3AnimEnvelope &ae, INDEX iFrame);
INDEX anmFindKey(const CQuatAnimEnvelope &ae, INDEX iFrame);
INDEX anmFindKey(const CVec3LenAnimEnvelope &ae, INDEX iFrame);

// Where one played animation stands: its whole frame, its fractional
// position, whether it loops and its loop length in frames.
struct AnimKeyPosition {
  INDEX akp_iFrame = 0;
  FLOAT akp_fPosition = 0.0f;
  BOOL akp_bLooping = FALSE;
  INDEX akp_ctLoopFrames = 0;
};

// The envelope's value at the position; FALSE, with the value untouched,
// for an envelope without keys.
BOOL anmInterpolate(const CFloatAnimEnvelope &ae, const AnimKeyPosition &akp, FLOAT &fValue);
BOOL anmInterpolate(const CVec3AnimEnvelope &ae, const AnimKeyPosition &akp, Vector3f &vValue);
BOOL anmInterpolate(const CQuatAnimEnvelope &ae, const AnimKeyPosition &akp, Quaternion4f &qValue);
// Both keys are scaled by fLength × ae_fOneOverLength first.
BOOL anmInterpolate(const CVec3LenAnimEnvelope &ae, const AnimKeyPosition &akp, FLOAT fLength, Vector3f &vValue);

// From a to b by t, the short way round; nearly equal rotations are blended
// linearly and not normalised.
Quaternion4f anmSlerp(const Quaternion4f &qA, Quaternion4f qB, FLOAT t);
// Mixes a value into an accumulated one by a strength.
void anmMix(FLOAT &fAccumulated, FLOAT fValue, FLOAT fStrength);
void anmMix(Vector3f &vAccumulated, const Vector3f &vValue, FLOAT fStrength);
void anmMix(Quaternion4f &qAccumulated, const Quaternion4f &qValue, FLOAT fStrength);
