/*
 * Collects lights as records in the object's own space, then turns them into one dominant
 * directional light and two sets of harmonics, with and without that light. renSetLightingObject
 * has to come first, because directional, point and spot lights are converted and rejected on
 * arrival using its inverse placement, box centre and radius. renGatherObjectLights then runs the
 * hook or the default light, evaluates the records in list order and derives the dominant light
 * from those that have an effect. All of this lives in static storage, so one object is handled at
 * a time and the getters return whatever the last gathering left. The cube projection adds to the
 * same result harmonics.
 */
#include "engine/render/object_lighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/texture.h"

void (*ren_pfCollectObjectLights)(void) = nullptr;

namespace {
constexpr FLOAT FULL_CIRCLE = 6.2831855f;

enum LightType : UBYTE {
  LT_DIRECTIONAL = 1,
  LT_POINT = 2,
  LT_SPOT = 4,
};

// Positions and directions are in object space, and directions point towards the light. A
// directional record leaves position, ranges and angles as fillers, since only point and spot
// records are evaluated through them.
struct LightRecord {
  Vector3f lr_vPosition;
  Vector3f lr_vDirection;
  COLOR lr_col;
  FLOAT lr_fHotSpot;
  FLOAT lr_fFallOff;
  FLOAT lr_fInnerAngle;
  FLOAT lr_fOuterAngle;
  UBYTE lr_ubType;
  UBYTE lr_ubDark;
};

struct DirectionalLight {
  Vector3f dl_vDirection;
  COLOR dl_col;
};

struct LightingState {
  Matrix34f ls_mPlacement = MTH_IDENTITY34;
  Matrix34f ls_mInverse = MTH_IDENTITY34;
  Box3f ls_box = {0, 0, 0, 0, 0, 0};
  Vector3f ls_vCentre = {0, 0, 0};
  Vector3f ls_vReference = {0, 0, 0};
  Vector3f ls_vSize = {0, 0, 0};
  // Half the box diagonal, squared. The huge default puts practically everything within reach
  // until an object is set.
  FLOAT ls_fRadiusSq = 3e38f;
  COLOR ls_colAmbient = 0;
  // Baked harmonics wait here until gathering adds them to ls_afResult, the one array that the SH
  // operations work on.
  FLOAT ls_afAccumulated[REN_SH_FLOATS] = {};
  FLOAT ls_afResult[REN_SH_FLOATS] = {};
  FLOAT ls_afWithoutDominant[REN_SH_FLOATS] = {};
  // Also serves as a flag: a nonzero vector after collection tells renGatherObjectLights that the
  // results are already in place.
  Vector3f ls_vDominant = {0, 0, 0};
  COLOR ls_colDominant = 0;
};

LightingState &State(void) {
  static LightingState ls;
  return ls;
}

CStaticStackArray<LightRecord> &Lights(void) {
  static CStaticStackArray<LightRecord> alr;
  alr.SetGrowStep(16);
  return alr;
}

CStaticStackArray<DirectionalLight> &AdditiveLights(void) {
  static CStaticStackArray<DirectionalLight> adl;
  adl.SetGrowStep(16);
  return adl;
}

CStaticStackArray<DirectionalLight> &DarkLights(void) {
  static CStaticStackArray<DirectionalLight> adl;
  adl.SetGrowStep(16);
  return adl;
}

// Leaves out the translation in m[3], m[7] and m[11], because a direction must not move with the
// object.
Vector3f Rotate(const Matrix34f &m, const Vector3f &v) {
  return {m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z, m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z,
          m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z};
}

// An orthonormal frame whose third axis is the direction.
Matrix34f DirectionToMatrix(const Vector3f &d) {
  // The helper axis must not be parallel to d, or the cross product would be zero. For d = (0, 1,
  // 0) the x axis is taken, giving x = (0, 0, 1) and y = (1, 0, 0). d itself is stored
  // unnormalized, so the frame is orthonormal only for a unit d.
  const Vector3f r = std::fabs(d.y) >= 0.5f ? Vector3f{1, 0, 0} : Vector3f{0, 1, 0};
  const Vector3f x = mthNormalize(mthCross(r, d));
  const Vector3f y = mthNormalize(mthCross(d, x));
  return {{x.x, y.x, d.x, 0, x.y, y.y, d.y, 0, x.z, y.z, d.z, 0}};
}

// Channel 0 is red, 1 green and 2 blue: for 0x9F1020, channel 1 shifts by 8 and gives 0x10.
FLOAT Channel(COLOR col, INDEX iChannel) { return FLOAT((col >> (16 - 8 * iChannel)) & 0xFF); }

INDEX RoundToInt(FLOAT f) { return INDEX(std::floor(f + 0.5f)); }

BOOL IsZero(const Vector3f &v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Expects a unit vector; the constant in 3z^2 - 1 relies on x^2 + y^2 + z^2 = 1.
void BasisTerms(const Vector3f &v, FLOAT afTerm[9]) {
  const FLOAT x = v.x, y = v.y, z = v.z;
  afTerm[0] = REN_SH_K0;
  afTerm[1] = REN_SH_K1 * x;
  afTerm[2] = REN_SH_K1 * y;
  afTerm[3] = REN_SH_K1 * z;
  afTerm[4] = REN_SH_K2 * x * z;
  afTerm[5] = REN_SH_K2 * y * z;
  afTerm[6] = REN_SH_K2 * x * y;
  afTerm[7] = REN_SH_K3 * (3 * z * z - 1);
  afTerm[8] = REN_SH_K4 * (x * x - y * y);
}

// A sign of -1 takes out what the same colour and direction added with +1, up to rounding. The
// fourth FLOAT of each coefficient is left alone.
void AddWeightedLight(FLOAT *pfSH, COLOR col, const Vector3f &v, FLOAT fSign) {
  FLOAT afTerm[9];
  BasisTerms(v, afTerm);
  for (INDEX k = 0; k < 9; k++) {
    for (INDEX c = 0; c < 3; c++) pfSH[4 * k + c] += fSign * afTerm[k] * Channel(col, c) / 255.0f;
  }
}

// The colour that changes nothing: white for a dark light, which multiplies, and black for one
// that adds.
COLOR Neutral(BOOL bDark) { return bDark ? 0x00FFFFFF : 0; }

// A point or spot record as a directional light towards the object; FALSE
// when it has no effect.
BOOL EvaluateLocalLight(const LightRecord &lr, DirectionalLight &dl) {
  const LightingState &ls = State();
  const FLOAT fDistSq = mthLengthSq(lr.lr_vPosition - ls.ls_vCentre);
  const FLOAT fHot = std::max(lr.lr_fHotSpot, 0.0f);
  const FLOAT fFall = std::max(lr.lr_fFallOff, fHot + 0.01f);
  const COLOR colNeutral = Neutral(lr.lr_ubDark);
  dl.dl_col = colNeutral;
  dl.dl_vDirection = mthNormalize(lr.lr_vPosition);
  // Out of range leaves the neutral colour in dl, which the gathering loop then drops through
  // IsSkipped.
  if (fDistSq >= fFall * fFall) return TRUE;
  FLOAT w = 1.0f;
  // Full strength inside the hot spot, then linear to zero at the fall-off: with 2 and 6, a
  // distance of 3 gives (6 - 3) / (6 - 2) = 0.75. The fall-off is kept at least 0.01 above the hot
  // spot, so the divisor is never zero.
  if (fDistSq > fHot * fHot) w = (fFall - std::sqrt(fDistSq)) / (fFall - fHot);
  if (lr.lr_fInnerAngle < FULL_CIRCLE) {
    const FLOAT o = mthDot(dl.dl_vDirection, lr.lr_vDirection);
    const FLOAT fCosOuter = std::cos(lr.lr_fOuterAngle / 2), fCosInner = std::cos(lr.lr_fInnerAngle / 2);
    // Compares cosines of half angles, so a smaller value means further off the axis. With half
    // angles of 30 and 60 degrees, o = 0.683 gives (0.5 - 0.683) / (0.5 - 0.866) = 0.5. Equal
    // angles never reach the division, because one of the two tests already settles the case.
    if (o < fCosOuter) return TRUE;
    if (o < fCosInner) w *= (fCosOuter - o) / (fCosOuter - fCosInner);
  }
  const FLOAT fDiagonal = mthLength(ls.ls_vSize);
  // A light that is small beside the object is weakened: ranges 2 and 6 against a diagonal of 32
  // give 16 / 32 = 0.5. A box without size keeps the full strength.
  const FLOAT s = fDiagonal > 0.0f ? std::min(1.0f, 2 * (fHot + fFall) / fDiagonal) : 1.0f;
  dl.dl_col = colLerp(colNeutral, lr.lr_col, RoundToInt(s * w * 255.0f));
  return TRUE;
}

// The reciprocal square root as the engine has always approximated it.
FLOAT FastInverseSqrt(FLOAT x) {
  ULONG ul;
  // Copies the bits instead of casting the pointer, which would break the aliasing rules. ULONG
  // must be as wide as FLOAT here.
  std::memcpy(&ul, &x, sizeof(ul));
  ul = 0x5F3759DFu - (ul >> 1);
  FLOAT y;
  std::memcpy(&y, &ul, sizeof(y));
  // One Newton step refines the estimate, so a vector scaled by the result is only very nearly of
  // unit length.
  return y * (1.5f - 0.5f * x * y * y);
}

BOOL IsSkipped(COLOR col, BOOL bDark) {
  const COLOR colRGB = col & 0xFFFFFF;
  return (colRGB == 0 && !bDark) || (colRGB == 0xFFFFFF && bDark);
}

}  // namespace

// A hook that skips this call keeps the previous object's records, and the old nonzero dominant
// light makes gathering return early. The object's placement and the result harmonics are not
// touched.
void renClearObjectLights(void) {
  LightingState &ls = State();
  Lights().ssa_ctUsed = 0;  // the storage stays for the next object
  ls.ls_colAmbient = 0;
  std::fill(std::begin(ls.ls_afAccumulated), std::end(ls.ls_afAccumulated), 0.0f);
  ls.ls_vDominant = {0, 0, 0};
  ls.ls_colDominant = 0;
}

// Call this before adding lights: records are stored in this object's space and are not converted
// again if the object changes.
void renSetLightingObject(const Matrix34f &mPlacement, const Box3f &box) {
  LightingState &ls = State();
  ls.ls_mPlacement = mPlacement;
  ls.ls_mInverse = mthInvertMatrix34(mPlacement);
  ls.ls_box = box;
  ls.ls_vCentre = 0.5f * (box.Min() + box.Max());
  ls.ls_vReference = Vector3f{mPlacement.m[3], mPlacement.m[7], mPlacement.m[11]} + ls.ls_vCentre;
  ls.ls_vSize = box.Max() - box.Min();
  ls.ls_fRadiusSq = 0.25f * mthLengthSq(ls.ls_vSize);
}

void renGetLightingObject(Matrix34f &mPlacement, Box3f &box) {
  mPlacement = State().ls_mPlacement;
  box = State().ls_box;
}

void renAddAmbient(COLOR col, BOOL bDark) {
  COLOR &colAmbient = State().ls_colAmbient;
  // The order of calls matters: a dark ambient dims only what was added before it.
  colAmbient = bDark ? colMultiply(colAmbient, col) : colAddSaturated(colAmbient, col);
}

void renAddDirectionalLight(COLOR col, COLOR colAmbient, const Vector3f &vDirection, BOOL bDark) {
  // The incoming vector is the way the light travels, so it is negated to point towards the light.
  const Vector3f vTowards = mthNormalize(-Rotate(State().ls_mInverse, vDirection));
  Lights().Push() = {{0, 0, 0}, vTowards, col, 0.0f, 0.01f, FULL_CIRCLE, FULL_CIRCLE, LT_DIRECTIONAL, UBYTE(bDark)};
  renAddAmbient(colAmbient, bDark);
}

BOOL renAddBoxedDirectionalLight(COLOR col, COLOR colAmbient, const Vector3f &vDirection,
                                 const Vector3f &vLightPosition, const Box3f &boxInfluence, BOOL bDark) {
  const LightingState &ls = State();
  const Matrix34f mFrame = DirectionToMatrix(-vDirection);
  // Into the light's frame: the transposed rotation.
  const Vector3f d = ls.ls_vReference - vLightPosition;
  const Vector3f p = {mFrame.m[0] * d.x + mFrame.m[4] * d.y + mFrame.m[8] * d.z,
                      mFrame.m[1] * d.x + mFrame.m[5] * d.y + mFrame.m[9] * d.z,
                      mFrame.m[2] * d.x + mFrame.m[6] * d.y + mFrame.m[10] * d.z};
  // Squared distance from the reference point to the influence box; an axis on which the point
  // lies between the box limits adds nothing.
  FLOAT fDistSq = 0.0f;
  const Vector3f vMin = boxInfluence.Min(), vMax = boxInfluence.Max();
  for (INDEX i = 0; i < 3; i++) {
    const FLOAT e = p[i] < vMin[i] ? vMin[i] - p[i] : p[i] > vMax[i] ? p[i] - vMax[i] : 0.0f;
    fDistSq += e * e;
  }
  // This also covers an object of zero radius: any distance above zero leaves here, so the
  // division below never has a zero divisor.
  if (fDistSq > ls.ls_fRadiusSq) return FALSE;
  if (fDistSq > 0.0f) {
    // The grey falls from 255 at the box to 0 one object radius away. With a radius of 4 and a
    // distance of 1, f = 0.75 and the grey is 191, copied into all three channels by the
    // multiplication.
    const FLOAT f = 1.0f - std::sqrt(fDistSq / ls.ls_fRadiusSq);
    const ULONG ulGrey = ULONG(RoundToInt(f * 255.0f)) & 0xFF;
    const COLOR colGrey = 0xFF000000 | ulGrey * 0x010101;
    col = colMultiply(col, colGrey);
    colAmbient = colMultiply(colAmbient, colGrey);
  }
  renAddDirectionalLight(col, colAmbient, vDirection, bDark);
  return TRUE;
}

BOOL renAddPointLight(COLOR col, COLOR colAmbient, const Vector3f &vPosition, FLOAT fHotSpot, FLOAT fFallOff,
                      BOOL bDark) {
  const LightingState &ls = State();
  const Vector3f p = ls.ls_mInverse * vPosition;
  const FLOAT s = mthLengthSq(p - ls.ls_vCentre);
  const FLOAT fHot = std::max(fHotSpot, 0.0f);
  const FLOAT fFall = std::max(fFallOff, fHot + 0.01f);
  if (s > fFall * fFall) return FALSE;
  Lights().Push() = {p, mthNormalize(p), col, fHot, fFall, FULL_CIRCLE, FULL_CIRCLE, LT_POINT, UBYTE(bDark)};
  // Halves each channel; the mask removes the bits that the shift carries into the neighbouring
  // byte, so 0x030303 becomes 0x010101. Unlike the light's colour, this ambient is settled now and
  // not during gathering.
  COLOR colA = (colAmbient >> 1) & 0x007F7F7F;
  if (s > fHot * fHot) {
    colA = colLerp(Neutral(bDark), colA, RoundToInt((fFall - std::sqrt(s)) / (fFall - fHot) * 255.0f));
  }
  renAddAmbient(colA, bDark);
  return TRUE;
}

BOOL renAddSpotLight(COLOR col, COLOR colAmbient, const Vector3f &vPosition, const Vector3f &vAxis, FLOAT fHotSpot,
                     FLOAT fFallOff, FLOAT fInnerAngle, FLOAT fOuterAngle, BOOL bDark) {
  // Adds a complete point light first and then narrows the record just pushed, so nothing may be
  // pushed in between. The ambient is already added by then and is not limited by the cone.
  if (!renAddPointLight(col, colAmbient, vPosition, fHotSpot, fFallOff, bDark)) return FALSE;
  const FLOAT fInner = std::clamp(fInnerAngle, 0.0f, FULL_CIRCLE);
  if (fInner < FULL_CIRCLE) {
    LightRecord &lr = Lights()[Lights().Count() - 1];
    lr.lr_vDirection = mthNormalize(-Rotate(State().ls_mInverse, vAxis));
    lr.lr_fInnerAngle = fInner;
    lr.lr_fOuterAngle = std::min(std::max(fInner, fOuterAngle), FULL_CIRCLE);
    lr.lr_ubType = LT_SPOT;
  }
  return TRUE;
}

void renAddObjectSH(const FLOAT *pfSH) {
  FLOAT *pf = State().ls_afAccumulated;
  for (INDEX i = 0; i < REN_SH_FLOATS; i++) pf[i] += pfSH[i];
}

void renGatherObjectLights(void) {
  LightingState &ls = State();
  if (ren_pfCollectObjectLights != nullptr) {
    ren_pfCollectObjectLights();
  } else {
    renClearObjectLights();
    renAddDirectionalLight(0x9F9F9F, 0x1F1F1F, {-1, -1, -1}, FALSE);
  }
  // The fallback direction set further down is nonzero too, so this test depends on the dominant
  // light being cleared before every collection.
  if (!IsZero(ls.ls_vDominant)) return;

  renClearSH();
  renAddColorToSH(ls.ls_colAmbient, FALSE);
  renAddSH(ls.ls_afAccumulated);
  CStaticStackArray<DirectionalLight> &adlAdditive = AdditiveLights();
  CStaticStackArray<DirectionalLight> &adlDark = DarkLights();
  adlAdditive.ssa_ctUsed = 0;
  adlDark.ssa_ctUsed = 0;
  CStaticStackArray<LightRecord> &alr = Lights();
  for (INDEX i = 0; i < alr.Count(); i++) {
    const LightRecord &lr = alr[i];
    DirectionalLight dl = {lr.lr_vDirection, lr.lr_col};
    // Directional records are used as stored; the others get their direction and attenuated colour
    // here.
    if (lr.lr_ubType != LT_DIRECTIONAL) EvaluateLocalLight(lr, dl);
    const BOOL bDark = lr.lr_ubDark != 0;
    if (IsSkipped(dl.dl_col, bDark)) continue;
    renAddLightToSH(dl.dl_col, dl.dl_vDirection, bDark);
    // The weights add up to 257 and 257 * 255 = 65535, so white gives exactly 1. A dark light
    // pulls the dominant direction by what it takes away, 1 - l: black counts fully and white not
    // at all.
    const FLOAT l =
        (72.0f * Channel(dl.dl_col, 0) + 152.0f * Channel(dl.dl_col, 1) + 33.0f * Channel(dl.dl_col, 2)) / 65535.0f;
    ls.ls_vDominant = ls.ls_vDominant + (bDark ? 1.0f - l : l) * dl.dl_vDirection;
    (bDark ? adlDark : adlAdditive).Push() = dl;
  }
  // Kept as the full sum, because the removal at the end can only work on ls_afResult; the swap
  // then puts both arrays in their proper places.
  std::memcpy(ls.ls_afWithoutDominant, ls.ls_afResult, sizeof(ls.ls_afResult));
  // No effective lights, or lights that cancel out. A black dominant light leaves nothing to
  // remove, so both sets of harmonics stay equal.
  if (IsZero(ls.ls_vDominant)) {
    ls.ls_vDominant = {0, 0, -1};
    ls.ls_colDominant = 0;
    return;
  }
  ls.ls_vDominant = FastInverseSqrt(mthLengthSq(ls.ls_vDominant)) * ls.ls_vDominant;

  FLOAT afChannel[3] = {0, 0, 0};
  for (INDEX i = 0; i < adlAdditive.Count(); i++) {
    const FLOAT f = std::max(0.0f, mthDot(ls.ls_vDominant, adlAdditive[i].dl_vDirection));
    for (INDEX c = 0; c < 3; c++) afChannel[c] += Channel(adlAdditive[i].dl_col, c) * f;
  }
  // Clamped before the dark lights, so they dim a displayable value and not an overbright sum.
  for (INDEX c = 0; c < 3; c++) afChannel[c] = std::min(afChannel[c], 255.0f);
  for (INDEX i = 0; i < adlDark.Count(); i++) {
    const FLOAT f = std::max(0.0f, mthDot(ls.ls_vDominant, adlDark[i].dl_vDirection));
    for (INDEX c = 0; c < 3; c++) {
      // A dark light facing away (f = 0) multiplies by 1, one straight along the dominant
      // direction by its full colour. For a channel of 127 and f = 0.5 the factor is 191 / 255,
      // which turns 200 into about 150.
      afChannel[c] = ((Channel(adlDark[i].dl_col, c) - 255.0f) * f + 255.0f) * afChannel[c] / 255.0f;
    }
  }
  ULONG aul[3];
  for (INDEX c = 0; c < 3; c++) aul[c] = ULONG(RoundToInt(afChannel[c])) & 0xFF;
  ls.ls_colDominant = aul[0] << 16 | aul[1] << 8 | aul[2];

  renRemoveLightFromSH(ls.ls_colDominant, ls.ls_vDominant);
  std::swap(ls.ls_afResult, ls.ls_afWithoutDominant);
}

COLOR renGetDominantLight(Vector3f &vDirection) {
  vDirection = State().ls_vDominant;
  return State().ls_colDominant;
}

// The buffer must hold REN_SH_FLOATS values.
void renGetObjectSH(FLOAT *pfSH, BOOL bWithoutDominant) {
  const LightingState &ls = State();
  std::memcpy(pfSH, bWithoutDominant ? ls.ls_afWithoutDominant : ls.ls_afResult, sizeof(ls.ls_afResult));
}

void renClearSH(void) { std::fill(std::begin(State().ls_afResult), std::end(State().ls_afResult), 0.0f); }

void renCopySH(FLOAT *pfSH) { std::memcpy(pfSH, State().ls_afResult, sizeof(State().ls_afResult)); }

void renAddColorToSH(COLOR col, BOOL bMultiply) {
  FLOAT *pf = State().ls_afResult;
  for (INDEX c = 0; c < 3; c++) {
    const FLOAT f = Channel(col, c) / 255.0f;
    // Only the constant term changes, so multiplying here leaves the directional coefficients as
    // they were, unlike a dark light in renAddLightToSH.
    pf[c] = bMultiply ? pf[c] * f : pf[c] + f;
  }
}

void renAddSH(const FLOAT *pfSH) {
  FLOAT *pf = State().ls_afResult;
  for (INDEX i = 0; i < REN_SH_FLOATS; i++) pf[i] += pfSH[i];
}

void renAddLightToSH(COLOR col, const Vector3f &vDirection, BOOL bDark) {
  if (IsZero(vDirection)) return;
  FLOAT *pf = State().ls_afResult;
  // A dark light scales all the coefficients whatever its direction, so it dims only what was
  // added before it; lights later in the list keep their full strength.
  if (bDark) {
    for (INDEX k = 0; k < 9; k++) {
      for (INDEX c = 0; c < 3; c++) pf[4 * k + c] *= Channel(col, c) / 255.0f;
    }
    return;
  }
  AddWeightedLight(pf, col, vDirection, 1.0f);
}

void renRemoveLightFromSH(COLOR col, const Vector3f &vDirection) {
  if (IsZero(vDirection)) return;
  AddWeightedLight(State().ls_afResult, col, vDirection, -1.0f);
}

// Adds to the result harmonics without clearing them, so call renClearSH first for the cube's
// light alone.
void renProjectCubeToSH(CTexture *ptex, FLOAT fScale) {
  if (CODEGUARD_FAILS(ptex != nullptr && ptex->IsCubeMap())) return;
  const ULONG *pulTexels = ptex->GetPixels(TRUE);
  const INDEX w = ptex->GetWidth(), h = ptex->GetHeight();
  if (pulTexels == nullptr || w <= 0 || h <= 0) return;
  // For each face: its normal, then the directions in which u and v grow.
  static const Vector3f avAxes[6][3] = {
      {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
  };
  // The faces lie one after another, each with its whole mip chain, so this is the step between
  // faces; only the first w * h texels of each are read.
  const SQUAD sqFaceTexels = imgMipChainTexels(w, h);
  FLOAT *pf = State().ls_afResult;
  const FLOAT fFaceWeight = fScale * 0.33820423f * 4.0f / FLOAT(w * h);
  for (INDEX iFace = 0; iFace < 6; iFace++) {
    const ULONG *pulFace = pulTexels + sqFaceTexels * iFace;
    const Vector3f &n = avAxes[iFace][0], &vU = avAxes[iFace][1], &vV = avAxes[iFace][2];
    for (INDEX j = 0; j < h; j++) {
      for (INDEX i = 0; i < w; i++) {
        // Samples texel centres on a face spanning -1 to 1: with a width of 4, the first column
        // gives 0.125 * 2 - 1 = -0.75.
        const FLOAT u = (FLOAT(i) + 0.5f) / FLOAT(w) * 2.0f - 1.0f;
        const FLOAT v = 1.0f - (FLOAT(j) + 0.5f) / FLOAT(h) * 2.0f;
        const FLOAT fLenSq = 1.0f + u * u + v * v;
        const Vector3f d = (1.0f / std::sqrt(fLenSq)) * (n + u * vU + v * vV);
        // Texels near the edges cover a smaller solid angle, by the cube of their distance: the
        // factor is 1 at the face centre and about 0.19 in a corner, where fLenSq nears 3.
        const FLOAT fWeight = fFaceWeight * std::pow(fLenSq, -1.5f);
        const ULONG ulTexel = pulFace[j * w + i];
        FLOAT afTerm[9];
        BasisTerms(d, afTerm);
        for (INDEX k = 0; k < 9; k++) {
          for (INDEX c = 0; c < 3; c++) pf[4 * k + c] += fWeight * Channel(ulTexel, c) / 255.0f * afTerm[k];
        }
      }
    }
  }
}
