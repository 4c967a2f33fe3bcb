/*
 * Turns a ratio into a colour by finding the two neighbouring keys in an ordered list and blending
 * between them. Lookup depends on ascending ratios, an order that insertion keeps by placing each
 * new key at its sorted position. The block at the end describes both structs to the type system.
 */
#include "engine/render/gradient.h"

#include <cmath>

#include "core/meta/types/declare.h"

namespace {
// t × 255 rounded to the nearest integer, ties to even; non-finite or
// out-of-range values saturate to the factor's range.
INDEX ColorFactor(FLOAT t) {
  const FLOAT f = std::nearbyint(t * 255.0f);
  // The negated test also catches NaN, which must not reach the integer conversion below. A factor
  // of 0.5 gives 127.5, which rounds to 128.
  if (!(f > 0.0f)) return 0;
  if (f >= 255.0f) return 255;
  return INDEX(f);
}
}  // namespace

CGradient::CGradient(void) : CGradient(0xFFFFFFFF) {}

CGradient::CGradient(COLOR col) {
  grad_ackfColorKeyFrames.SetGrowStep(16);
  grad_ackfColorKeyFrames.Reserve(16);
  CColorKeyFrame &ckf = grad_ackfColorKeyFrames.Push();
  ckf.ckf_fRatio = 0.0f;
  ckf.ckf_colColor = col;
}

COLOR CGradient::GetColorAt(FLOAT fRatio) const {
  const CStaticStackArray<CColorKeyFrame> &ackf = grad_ackfColorKeyFrames;
  const INDEX ct = ackf.Count();
  if (ct == 1) return ackf[0].ckf_colColor;
  if (ct > 1) {
    if (fRatio <= ackf[0].ckf_fRatio) return ackf[0].ckf_colColor;
    if (fRatio >= ackf[ct - 1].ckf_fRatio) return ackf[ct - 1].ckf_colColor;
  }
  for (INDEX i = 1; i < ct; i++) {
    const CColorKeyFrame &ckf0 = ackf[i - 1];
    const CColorKeyFrame &ckf1 = ackf[i];
    // The first key at or above the ratio ends the search, so the key before it lies strictly
    // below and the divisor is positive even among keys of equal ratio. With keys at 0, 0.5, 0.5
    // and 1, ratio 0.75 blends the second 0.5 key with the last at t = 0.5.
    if (ckf1.ckf_fRatio >= fRatio) {
      const FLOAT t = (fRatio - ckf0.ckf_fRatio) / (ckf1.ckf_fRatio - ckf0.ckf_fRatio);
      return colLerp(ckf0.ckf_colColor, ckf1.ckf_colColor, ColorFactor(t));
    }
  }
  // Reached without keys, or with a NaN ratio and several keys, since NaN fails every comparison
  // above.
  return 0xFFFF00FF;
}

BOOL CGradient::RemoveKeyFrame(INDEX iKey) {
  if (iKey < 0 || iKey >= grad_ackfColorKeyFrames.Count() || grad_ackfColorKeyFrames.Count() <= 1) return FALSE;
  grad_ackfColorKeyFrames.RemoveAt(iKey);
  return TRUE;
}

INDEX CGradient::AddKeyFrame(FLOAT fRatio, COLOR col) {
  const CStaticStackArray<CColorKeyFrame> &ackfOld = grad_ackfColorKeyFrames;
  CStaticStackArray<CColorKeyFrame> ackfNew;
  ackfNew.SetGrowStep(16);
  INDEX iNew = -1;
  for (INDEX i = 0; i < ackfOld.Count(); i++) {
    // The strict comparison puts the new key behind its equals: adding 0.5 to 0, 0.5, 1 returns
    // index 2. iNew also marks the key as placed.
    if (iNew == -1 && ackfOld[i].ckf_fRatio > fRatio) {
      iNew = ackfNew.Count();
      ackfNew.Push() = CColorKeyFrame{fRatio, col};
    }
    ackfNew.Push() = ackfOld[i];
  }
  if (iNew == -1) {
    iNew = ackfNew.Count();
    ackfNew.Push() = CColorKeyFrame{fRatio, col};
  }
  grad_ackfColorKeyFrames.Swap(ackfNew);
  return iNew;
}

void CGradient::CopyFrom(const CGradient &grad) {
  if (this == &grad) return;
  grad_ackfColorKeyFrames.ssa_saStorage.CopyFrom(grad.grad_ackfColorKeyFrames.ssa_saStorage);
  // The used count travels separately because the storage may hold reserved slots beyond it.
  grad_ackfColorKeyFrames.ssa_ctUsed = grad.grad_ackfColorKeyFrames.ssa_ctUsed;
  grad_ackfColorKeyFrames.ssa_ctGrowStep = grad.grad_ackfColorKeyFrames.ssa_ctGrowStep;
}

BOOL CGradient::IsEqual(const CGradient &grad) const {
  const CStaticStackArray<CColorKeyFrame> &a = grad_ackfColorKeyFrames;
  const CStaticStackArray<CColorKeyFrame> &b = grad.grad_ackfColorKeyFrames;
  if (a.Count() != b.Count()) return FALSE;
  for (INDEX i = 0; i < a.Count(); i++) {
    if (a[i].ckf_fRatio != b[i].ckf_fRatio || a[i].ckf_colColor != b[i].ckf_colColor) return FALSE;
  }
  return TRUE;
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CColorKeyFrame, 1)
    MD_MEMBER(FLOAT, ckf_fRatio, 1, 0, "Ratio")
    MD_MEMBER(COLOR, ckf_colColor, 2, 0, "Color")
  MD_END_CLASS()

  MD_STRUCT(CGradient, 2)
    MD_MEMBER(CStaticStackArray<CColorKeyFrame>, grad_ackfColorKeyFrames, 1, 0)
  MD_END_CLASS()
}
