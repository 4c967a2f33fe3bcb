// Binding stubs of the mathematics meta-functions; the bodies live here.
// Results are computed in double precision and rounded once to FLOAT.

#include <cmath>
#include <cstring>

#include "core/meta/script/binding_stub_frame.h"
#include "core/meta/types/declare.h"
#include "core/modules/random.h"

namespace {

// The top bit of an IEEE single-precision value holds its sign. AbsF clears it, and SgnF and
// SgnNZF test it, which also tells -0.0 from 0.0 where a comparison cannot.
constexpr ULONG MTH_SIGN_BIT = 0x80000000u;

// Copying the bytes is the defined way to reinterpret them; reading through a cast pointer would
// break the aliasing rules. 0x3F800000 gives 1.0.
FLOAT FromBits(ULONG ul) {
  FLOAT f;
  memcpy(&f, &ul, sizeof(f));
  return f;
}
// The inverse of FromBits: -0.0 gives 0x80000000, although it compares equal to 0.0.
ULONG ToBits(FLOAT f) {
  ULONG ul;
  memcpy(&ul, &f, sizeof(ul));
  return ul;
}

// The single-precision values of pi, 2 pi and the degree conversions that
// scripts have always seen.
const FLOAT MTH_PI_F = FromBits(0x40490FDBu);
// Exactly twice MTH_PI_F: the same mantissa with the exponent one higher.
const FLOAT MTH_2PI_F = FromBits(0x40C90FDBu);
const FLOAT MTH_DEG_TO_RAD_F = FromBits(0x3C8EFA35u);
const FLOAT MTH_RAD_TO_DEG_F = FromBits(0x42652EE0u);
// The period of WrapAngle. It must stay the widened FLOAT, not a more exact 2 pi, so that it
// matches the MTH_PI_F offset used there.
constexpr DOUBLE MTH_2PI_D = 6.2831854820251465;  // MTH_2PI_F widened
// The base of PowEF, so PowEF(1) gives the FLOAT nearest to e. LogEF does not use it but calls the
// library's natural logarithm.
constexpr DOUBLE MTH_E_D = 2.7182817459106445;    // the FLOAT nearest to e, widened
// Log2F uses it for the change of base: log2(x) = log10(x) * log2(10).
constexpr DOUBLE MTH_LOG2_OF_10 = 3.321928094887;

// Only the sign bit changes, so -0.0 becomes 0.0 and a NaN stays a NaN.
FLOAT AbsF(FLOAT f) { return FromBits(ToBits(f) & ~MTH_SIGN_BIT); }
// In unsigned arithmetic, so that the most negative value maps onto itself.
SLONG AbsL(SLONG sl) { return sl < 0 ? SLONG(0u - ULONG(sl)) : sl; }

FLOAT SgnF(FLOAT f) {
  const ULONG ul = ToBits(f);
  // Both zeros return unchanged, so -0.0 keeps its sign.
  if ((ul & ~MTH_SIGN_BIT) == 0) return f;
  // Decided by the sign bit alone, so a NaN gives 1 or -1 too.
  return (ul & MTH_SIGN_BIT) ? -1.0f : 1.0f;
}
SLONG SgnL(SLONG sl) { return sl < 0 ? -1 : (sl > 0 ? 1 : 0); }
// Gives no zero result: 0.0 gives 1 and -0.0 gives -1.
FLOAT SgnNZF(FLOAT f) { return (ToBits(f) & MTH_SIGN_BIT) ? -1.0f : 1.0f; }
SLONG SgnNZL(SLONG sl) { return sl < 0 ? -1 : 1; }
// A comparison, not a bit test: -0.0 counts as zero and gives 1, unlike in SgnNZF, and a NaN gives
// 0.
FLOAT StepF(FLOAT f) { return f >= 0.0f ? 1.0f : 0.0f; }
SLONG StepL(SLONG sl) { return sl >= 0 ? 1 : 0; }

FLOAT FloorF(FLOAT f) { return FLOAT(std::floor(DOUBLE(f))); }
FLOAT CeilF(FLOAT f) { return FLOAT(std::ceil(DOUBLE(f))); }
// Halves go up: 2.5 gives 3 and -2.5 gives -2. The sum must be made in double precision; in single
// precision the largest FLOAT below 0.5 plus 0.5 would round to 1 and give 1 instead of 0.
FLOAT RoundF(FLOAT f) { return FLOAT(std::floor(DOUBLE(f) + 0.5)); }
// Goes through a 32-bit integer; beyond its range a FLOAT is already whole
// (or not a number), so it is its own truncation.
FLOAT TruncF(FLOAT f) {
  // Written as a negated comparison so that a NaN, which fails every ordering test, also returns
  // here instead of reaching the undefined cast.
  if (!(std::fabs(f) < 2147483648.0f)) return f;
  // -2.7 gives -2. An integer has no negative zero, so -0.5 gives 0.0.
  return FLOAT(SLONG(f));
}

// The operand order matters for NaN: a failed comparison returns f0, so a NaN in f0 survives and
// one in f1 is dropped.
FLOAT MaxF(FLOAT f0, FLOAT f1) { return f1 >= f0 ? f1 : f0; }
SLONG MaxL(SLONG sl0, SLONG sl1) { return sl1 > sl0 ? sl1 : sl0; }
// Here a failed comparison returns f1. Registered as mthClampUpF it therefore turns a NaN value
// into the limit, while mthClampDnF, which is MaxF, lets the NaN through.
FLOAT MinF(FLOAT f0, FLOAT f1) { return f1 >= f0 ? f0 : f1; }
SLONG MinL(SLONG sl0, SLONG sl1) { return sl1 < sl0 ? sl1 : sl0; }

// The result takes the sign of fx: -7 by 3 gives -1. A zero fy gives a NaN.
FLOAT FmodF(FLOAT fx, FLOAT fy) { return FLOAT(std::fmod(DOUBLE(fx), DOUBLE(fy))); }

FLOAT WrapAngle(FLOAT f) {
  // Shifting by pi turns the wanted range from -pi up to pi into 0 up to 2 pi. For f = 4 the sum
  // 7.1416 leaves 0.8584, and taking pi off again gives -2.2832.
  DOUBLE r = std::fmod(DOUBLE(f + MTH_PI_F), MTH_2PI_D);
  // fmod keeps the sign of its dividend, so angles below -pi need one more period: -4 leaves
  // -0.8584, which becomes 5.4248 and ends as 2.2832.
  if (r < 0.0) r += DOUBLE(MTH_2PI_F);
  // The range is closed at the bottom: an input of MTH_PI_F leaves 0 and comes out as -pi.
  return FLOAT(r - DOUBLE(MTH_PI_F));
}

FLOAT ClampF(FLOAT f, FLOAT fDnLimit, FLOAT fUpLimit) {
  // A NaN value becomes the lower limit.
  if (f < fDnLimit || std::isnan(f)) f = fDnLimit;
  // Applied last, so the upper limit wins when the limits are crossed: 5 with limits 10 and 3
  // gives 3. The negated test also lets a NaN upper limit through as the result.
  if (!(f < fUpLimit)) f = fUpLimit;
  return f;
}
SLONG ClampL(SLONG sl, SLONG slDnLimit, SLONG slUpLimit) {
  if (sl < slDnLimit) sl = slDnLimit;
  // As in ClampF, the upper limit comes second and wins over a larger lower limit.
  if (sl > slUpLimit) sl = slUpLimit;
  return sl;
}

FLOAT SinF(FLOAT fRad) { return FLOAT(std::sin(DOUBLE(fRad))); }
FLOAT CosF(FLOAT fRad) { return FLOAT(std::cos(DOUBLE(fRad))); }
FLOAT TanF(FLOAT fRad) { return FLOAT(std::tan(DOUBLE(fRad))); }
// Clamped to [-1, 1]; a NaN fails the first test and becomes -1.
DOUBLE ClampUnit(FLOAT f) {
  if (!(f >= -1.0f)) return -1.0;
  return f > 1.0f ? 1.0 : DOUBLE(f);
}
// The clamp keeps a value that rounding pushed just past 1 from giving a NaN; it gives pi/2
// instead.
FLOAT ASinF(FLOAT fY) { return FLOAT(std::asin(ClampUnit(fY))); }
FLOAT ACosF(FLOAT fX) { return FLOAT(std::acos(ClampUnit(fX))); }
FLOAT ATanF(FLOAT fYoX) { return FLOAT(std::atan(DOUBLE(fYoX))); }
// Takes the quadrant from both signs: (1, -1) gives 3 pi/4, where ATanF of their quotient gives
// -pi/4.
FLOAT ATan2F(FLOAT fY, FLOAT fX) { return FLOAT(std::atan2(DOUBLE(fY), DOUBLE(fX))); }
// The angle is a copy, so either output may be the variable that the angle came from.
void SinCosF(FLOAT fRad, FLOAT &tSin, FLOAT &tCos) {
  tSin = SinF(fRad);
  tCos = CosF(fRad);
}

FLOAT SqrtF(FLOAT f) { return FLOAT(std::sqrt(DOUBLE(f))); }
// Negative values and -0.0 give 0.0, where SqrtF would give a NaN for the former and keep the sign
// of the latter.
FLOAT SafeSqrtF(FLOAT f) {
  if (f > 0.0f) return SqrtF(f);
  if (f <= 0.0f) return 0.0f;
  return f;  // NaN
}
FLOAT LogEF(FLOAT f) { return FLOAT(std::log(DOUBLE(f))); }
FLOAT Log10F(FLOAT f) { return FLOAT(std::log10(DOUBLE(f))); }
FLOAT Log2F(FLOAT f) { return FLOAT(std::log10(DOUBLE(f)) * MTH_LOG2_OF_10); }
// Change of base: LogAF(2, 8) is 0.90309 / 0.30103 = 3. A base of 1 divides by zero and gives an
// infinity, or a NaN when f is 1 too.
FLOAT LogAF(FLOAT fA, FLOAT f) { return FLOAT(std::log10(DOUBLE(f)) / std::log10(DOUBLE(fA))); }
FLOAT Pow2F(FLOAT f) { return FLOAT(std::pow(2.0, DOUBLE(f))); }
FLOAT Pow10F(FLOAT f) { return FLOAT(std::pow(10.0, DOUBLE(f))); }
FLOAT PowEF(FLOAT f) { return FLOAT(std::pow(MTH_E_D, DOUBLE(f))); }
// A negative base gives a NaN unless the exponent is whole.
FLOAT PowAF(FLOAT fA, FLOAT f) { return FLOAT(std::pow(DOUBLE(fA), DOUBLE(f))); }
// Unlike the functions above, this and RadToDeg multiply directly in FLOAT.
FLOAT DegToRad(FLOAT fDeg) { return fDeg * MTH_DEG_TO_RAD_F; }
FLOAT RadToDeg(FLOAT fRad) { return fRad * MTH_RAD_TO_DEG_F; }

// A linear ramp: 5 between 0 and 20 gives 0.25.
FLOAT StepUpF(FLOAT fCur, FLOAT fMin, FLOAT fMax) {
  if (fCur <= fMin) return 0.0f;
  // With fMin equal to fMax, one of the two tests catches every ordinary number, so the division
  // by zero below is not reached.
  if (fCur >= fMax) return 1.0f;
  return (fCur - fMin) / (fMax - fMin);
}
// The mirror image of StepUpF: 5 between 0 and 20 gives 0.75. Where the limits coincide with fCur
// it gives 1, and StepUpF gives 0.
FLOAT StepDownF(FLOAT fCur, FLOAT fMin, FLOAT fMax) {
  if (fCur <= fMin) return 1.0f;
  if (fCur >= fMax) return 0.0f;
  return (fMax - fCur) / (fMax - fMin);
}

ULONG RndL(void) { return rndGetRandom(); }
FLOAT RndF(void) { return rndGetRandomFloat(); }

// A fade envelope over [fStart, fEnd]: rises over the first fFadeIn part of
// the interval, falls over the last fFadeOut part.
FLOAT CalcRatio(FLOAT fRatio, FLOAT fStart, FLOAT fEnd, FLOAT fFadeIn, FLOAT fFadeOut) {
  // Both ends belong to the interval; outside it the envelope is 0.
  if (fRatio < fStart || fRatio > fEnd) return 0.0f;
  const FLOAT fLength = fEnd - fStart;
  // The fade lengths are fractions of the interval: over [2, 6] an fFadeIn of 0.25 lasts 1, so
  // fRatio 2.5 gives 0.5.
  const FLOAT fIn = fFadeIn * fLength;
  // With no fade-in this strict test cannot hold after the range test above, so there is no
  // division by zero. Being tested first, the rise wins where the fades overlap.
  if (fStart + fIn > fRatio) return (fRatio - fStart) / fIn;
  const FLOAT fOut = fFadeOut * fLength;
  // With fFadeOut 0.5 over [2, 6] the fall starts after 4, and fRatio 5 gives (6 - 5) / 2 = 0.5.
  if (fEnd - fOut < fRatio) return (fEnd - fRatio) / fOut;
  return 1.0f;
}

}  // namespace

// Math and macro-language signatures are marked by their names.
// clang-format off
MD_DECLARATIONS(Core) {
  // One body may serve several names: MaxF is also mthClampDnF, MinF is also mthClampUpF and RndF
  // is also macRnd. A change to such a body reaches all of them.
  MD_FUNCTION(FLOAT, mthAbsF, stbStub<&AbsF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, macAbsF, stbStub<&AbsF>, 0) MD_ARG(FLOAT, fNumber) MD_END_FUNCTION()
  MD_FUNCTION(SLONG, mthAbsL, stbStub<&AbsL>, 0) MD_ARG(SLONG, sl) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthSgnF, stbStub<&SgnF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(SLONG, mthSgnL, stbStub<&SgnL>, 0) MD_ARG(SLONG, sl) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthSgnNZF, stbStub<&SgnNZF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(SLONG, mthSgnNZL, stbStub<&SgnNZL>, 0) MD_ARG(SLONG, sl) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthStepF, stbStub<&StepF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(SLONG, mthStepL, stbStub<&StepL>, 0) MD_ARG(SLONG, sl) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthFloorF, stbStub<&FloorF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthCeilF, stbStub<&CeilF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthRoundF, stbStub<&RoundF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthTruncF, stbStub<&TruncF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthMaxF, stbStub<&MaxF>, 0) MD_ARG(FLOAT, f0) MD_ARG(FLOAT, f1) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthClampDnF, stbStub<&MaxF>, 0) MD_ARG(FLOAT, f) MD_ARG(FLOAT, fDnLimit) MD_END_FUNCTION()
  MD_FUNCTION(SLONG, mthMaxL, stbStub<&MaxL>, 0) MD_ARG(SLONG, sl0) MD_ARG(SLONG, sl1) MD_END_FUNCTION()
  MD_FUNCTION(SLONG, mthClampDnL, stbStub<&MaxL>, 0) MD_ARG(SLONG, sl) MD_ARG(SLONG, slDnLimit) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthMinF, stbStub<&MinF>, 0) MD_ARG(FLOAT, f0) MD_ARG(FLOAT, f1) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthClampUpF, stbStub<&MinF>, 0) MD_ARG(FLOAT, f) MD_ARG(FLOAT, fUpLimit) MD_END_FUNCTION()
  MD_FUNCTION(SLONG, mthMinL, stbStub<&MinL>, 0) MD_ARG(SLONG, sl0) MD_ARG(SLONG, sl1) MD_END_FUNCTION()
  MD_FUNCTION(SLONG, mthClampUpL, stbStub<&MinL>, 0) MD_ARG(SLONG, sl) MD_ARG(SLONG, slUpLimit) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthFmodF, stbStub<&FmodF>, 0) MD_ARG(FLOAT, fx) MD_ARG(FLOAT, fy) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthWrapAngle, stbStub<&WrapAngle>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthClampF, stbStub<&ClampF>, 0)
    MD_ARG(FLOAT, f) MD_ARG(FLOAT, fDnLimit) MD_ARG(FLOAT, fUpLimit)
  MD_END_FUNCTION()
  MD_FUNCTION(SLONG, mthClampL, stbStub<&ClampL>, 0)
    MD_ARG(SLONG, sl) MD_ARG(SLONG, slDnLimit) MD_ARG(SLONG, slUpLimit)
  MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthSinF, stbStub<&SinF>, 0) MD_ARG(FLOAT, fRad) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthCosF, stbStub<&CosF>, 0) MD_ARG(FLOAT, fRad) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthTanF, stbStub<&TanF>, 0) MD_ARG(FLOAT, fRad) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthASinF, stbStub<&ASinF>, 0) MD_ARG(FLOAT, fY) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthACosF, stbStub<&ACosF>, 0) MD_ARG(FLOAT, fX) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthATanF, stbStub<&ATanF>, 0) MD_ARG(FLOAT, fYoX) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthATan2F, stbStub<&ATan2F>, 0) MD_ARG(FLOAT, fY) MD_ARG(FLOAT, fX) MD_END_FUNCTION()
  MD_FUNCTION(void, mthSinCosF, stbStub<&SinCosF>, 0)
    MD_ARG(FLOAT, fRad) MD_ARG(FLOAT &, tSin) MD_ARG(FLOAT &, tCos)
  MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthSqrtF, stbStub<&SqrtF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthSafeSqrtF, stbStub<&SafeSqrtF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthLogEF, stbStub<&LogEF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthLog10F, stbStub<&Log10F>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthLog2F, stbStub<&Log2F>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthLogAF, stbStub<&LogAF>, 0) MD_ARG(FLOAT, fA) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthPow2F, stbStub<&Pow2F>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthPow10F, stbStub<&Pow10F>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthPowEF, stbStub<&PowEF>, 0) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthPowAF, stbStub<&PowAF>, 0) MD_ARG(FLOAT, fA) MD_ARG(FLOAT, f) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthDegToRad, stbStub<&DegToRad>, 0) MD_ARG(FLOAT, fDeg) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthRadToDeg, stbStub<&RadToDeg>, 0) MD_ARG(FLOAT, fRad) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthStepUpF, stbStub<&StepUpF>, 0)
    MD_ARG(FLOAT, fCur) MD_ARG(FLOAT, fMin) MD_ARG(FLOAT, fMax)
  MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthStepDownF, stbStub<&StepDownF>, 0)
    MD_ARG(FLOAT, fCur) MD_ARG(FLOAT, fMin) MD_ARG(FLOAT, fMax)
  MD_END_FUNCTION()
  MD_FUNCTION(ULONG, mthRndL, stbStub<&RndL>, 0) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthRndF, stbStub<&RndF>, 0) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, macRnd, stbStub<&RndF>, 0) MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, mthCalcRatio, stbStub<&CalcRatio>, 0)
    MD_ARG(FLOAT, fRatio) MD_ARG(FLOAT, fStart) MD_ARG(FLOAT, fEnd) MD_ARG(FLOAT, fFadeIn) MD_ARG(FLOAT, fFadeOut)
  MD_END_FUNCTION()
}
// clang-format on
