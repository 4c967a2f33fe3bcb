#include "core/format/float_text.h"

#include "core/errors/code_guard.h"

#include <cstring>

namespace {

// Room for the digits of any single-precision value with a precision.
constexpr SLONG FLT_BUFFER = 90;
// Room for the text: digits, leading zeros of small values, point and exponent.
constexpr SLONG FLT_TEXT = 2 * FLT_BUFFER + 16;

// Scaling steps: a single-precision power of ten and its exponent.
const FLOAT _afPow10[6] = {1e32f, 1e16f, 1e8f, 1e4f, 1e2f, 1e1f};
const SLONG _aslPow10[6] = {32, 16, 8, 4, 2, 1};

// Digits of a value: digit i has the weight 10 to the (dd_slExp - i).
struct DecimalDigits {
  char dd_achDigits[FLT_BUFFER];
  SLONG dd_ctDigits;
  SLONG dd_slExp;

  char Digit(SLONG i) const { return (i >= 0 && i < dd_ctDigits) ? dd_achDigits[i] : '0'; }
};

// The text of an infinity or NaN, or null for a finite value.
const char *SpecialText(ULONG ulBits) {
  if ((ulBits & 0x7F800000u) != 0x7F800000u) return nullptr;
  const ULONG ulMantissa = ulBits & 0x007FFFFFu;
  const BOOL bNegative = (ulBits & 0x80000000u) != 0;
  if (ulMantissa == 0) return bNegative ? "-1.#INF" : "+1.#INF";
  if (ulMantissa & 1) return "#NAN";
  return bNegative ? "-1.#IND" : "1.#QNAN";
}

// Eight-digit conversion of a non-negative value; trailing zeros dropped up
// to the units position.
void Convert(FLOAT fValue, DecimalDigits &dd) {
  memset(dd.dd_achDigits, '0', sizeof(dd.dd_achDigits));
  if (fValue == 0.0f) {
    dd.dd_ctDigits = 1;
    dd.dd_slExp = 0;
    return;
  }
  SLONG slExp = 7;
  if (DOUBLE(fValue) < 1e7) {
    for (INDEX i = 0; i < ARRAYCOUNT(_afPow10); i++) {
      const FLOAT f = fValue * _afPow10[i];
      if (DOUBLE(f) < 1e8) {
        fValue = f;
        slExp -= _aslPow10[i];
      }
    }
  } else {
    for (INDEX i = 0; i < ARRAYCOUNT(_afPow10); i++) {
      const FLOAT f = fValue / _afPow10[i];
      if (DOUBLE(f) >= 1e7) {
        fValue = f;
        slExp += _aslPow10[i];
      }
    }
  }
  // Single-precision scaling always lands on eight digits.
  ULONG ulMantissa = ULONG(fValue);
  for (SLONG i = 7; i >= 0; i--) {
    dd.dd_achDigits[i] = char('0' + ulMantissa % 10);
    ulMantissa /= 10;
  }
  SLONG ctDigits = 8;
  const SLONG ctKeep = (slExp >= 0 && slExp <= 7) ? slExp + 1 : 1;
  while (ctDigits > ctKeep && dd.dd_achDigits[ctDigits - 1] == '0') ctDigits--;
  dd.dd_ctDigits = ctDigits;
  dd.dd_slExp = slExp;
}

// Digits kept for a precision in the given notation.
SLONG DigitsToKeep(const DecimalDigits &dd, BOOL bExponent, SLONG slPrecision) {
  return bExponent ? slPrecision + 1 : dd.dd_slExp + slPrecision + 1;
}

// Cuts or extends the digits to the precision, rounding by the first dropped
// digit; ties of negative values go toward positive infinity. False when the
// digits would not fit the work buffer.
BOOL ApplyPrecision(DecimalDigits &dd, BOOL bExponent, SLONG slPrecision, BOOL bNegative) {
  SLONG ctKeep = DigitsToKeep(dd, bExponent, slPrecision);
  if (ctKeep >= FLT_BUFFER) return FALSE;
  if (ctKeep < dd.dd_ctDigits) {
    const char chDropped = dd.Digit(ctKeep);
    const BOOL bRoundUp = bNegative ? chDropped > '5' : chDropped >= '5';
    SLONG ctDigits = ctKeep < 0 ? 0 : ctKeep;
    if (bRoundUp) {
      SLONG i = ctDigits - 1;
      while (i >= 0 && dd.dd_achDigits[i] == '9') dd.dd_achDigits[i--] = '0';
      if (i >= 0) {
        dd.dd_achDigits[i]++;
      } else {
        memmove(dd.dd_achDigits + 1, dd.dd_achDigits, size_t(ctDigits));
        dd.dd_achDigits[0] = '1';
        ctDigits++;
        dd.dd_slExp++;
      }
    }
    if (ctDigits == 0) {
      // Everything was cut and nothing rounded up: the value is zero.
      dd.dd_achDigits[0] = '0';
      ctDigits = 1;
      dd.dd_slExp = 0;
    }
    dd.dd_ctDigits = ctDigits;
    ctKeep = DigitsToKeep(dd, bExponent, slPrecision);
    if (ctKeep >= FLT_BUFFER) return FALSE;
  }
  for (SLONG i = dd.dd_ctDigits; i < ctKeep; i++) dd.dd_achDigits[i] = '0';
  dd.dd_ctDigits = ctKeep;
  return TRUE;
}

SLONG FixedText(const DecimalDigits &dd, char *pchText) {
  SLONG ct = 0;
  const SLONG slExp = dd.dd_slExp;
  if (slExp < 0) {
    pchText[ct++] = '0';
  } else {
    for (SLONG i = 0; i <= slExp; i++) pchText[ct++] = dd.Digit(i);
  }
  const SLONG iFirstFraction = slExp < 0 ? 0 : slExp + 1;
  if (dd.dd_ctDigits > iFirstFraction) {
    pchText[ct++] = '.';
    for (SLONG i = slExp; i < -1; i++) pchText[ct++] = '0';
    for (SLONG i = iFirstFraction; i < dd.dd_ctDigits; i++) pchText[ct++] = dd.dd_achDigits[i];
  }
  return ct;
}

SLONG ExponentText(const DecimalDigits &dd, BOOL bLowerE, SLONG slPrecision, char *pchText) {
  SLONG ct = 0;
  pchText[ct++] = dd.dd_achDigits[0];
  if (slPrecision != 0) {
    pchText[ct++] = '.';
    for (SLONG i = 1; i < dd.dd_ctDigits; i++) pchText[ct++] = dd.dd_achDigits[i];
  }
  pchText[ct++] = bLowerE ? 'e' : 'E';
  pchText[ct++] = dd.dd_slExp < 0 ? '-' : '+';
  const SLONG slMagnitude = dd.dd_slExp < 0 ? -dd.dd_slExp : dd.dd_slExp;
  pchText[ct++] = char('0' + slMagnitude / 100 % 10);
  pchText[ct++] = char('0' + slMagnitude / 10 % 10);
  pchText[ct++] = char('0' + slMagnitude % 10);
  return ct;
}

void WritePadded(const FormatOutput &fo, const FormatDescriptor &fd, const char *pchText, SLONG ctText,
                 BOOL bNegative) {
  const ULONG ulFlags = fd.fd_ulFlags;
  if (ulFlags & FDF_LEFT) {
    char chSign = 0;
    if (bNegative)
      chSign = '-';
    else if (ulFlags & FDF_PLUS)
      chSign = '+';
    else if (ulFlags & FDF_BLANK)
      chSign = ' ';
    if (chSign != 0) fo.Put(chSign);
    fo.Write(pchText, ctText);
    fo.Repeat(' ', fd.fd_slWidth - ctText - (chSign != 0));
  } else if (ulFlags & FDF_ZERO) {
    if (bNegative) fo.Put('-');
    fo.Repeat('0', fd.fd_slWidth - ctText - (bNegative != 0));
    fo.Write(pchText, ctText);
  } else {
    char chSign = 0;
    if (bNegative)
      chSign = '-';
    else if (ulFlags & FDF_PLUS)
      chSign = '+';
    fo.Repeat(' ', fd.fd_slWidth - ctText - (chSign != 0));
    if (chSign != 0) fo.Put(chSign);
    fo.Write(pchText, ctText);
  }
}

}  // namespace

void strFormatFloat(const FormatOutput &fo, const FormatDescriptor &fd) {
  FLOAT fValue = fd.fd_fValue;
  ULONG ulBits;
  memcpy(&ulBits, &fValue, sizeof(ulBits));

  const char *strSpecial = SpecialText(ulBits);
  if (strSpecial != nullptr) {
    const SLONG ctText = SLONG(strlen(strSpecial));
    const SLONG ctPad = fd.fd_slWidth - ctText;
    if (!(fd.fd_ulFlags & FDF_LEFT)) fo.Repeat(' ', ctPad);
    fo.Write(strSpecial, ctText);
    if (fd.fd_ulFlags & FDF_LEFT) fo.Repeat(' ', ctPad);
    return;
  }
  // Denormals count as zero.
  if ((ulBits & 0x7F800000u) == 0) fValue = 0.0f;

  const BOOL bNegative = fValue < 0.0f;
  if (bNegative) fValue = -fValue;

  DecimalDigits dd;
  Convert(fValue, dd);

  const ULONG ulFlags = fd.fd_ulFlags;
  const BOOL bExponent =
      (ulFlags & (FDF_EXPLOWER | FDF_EXPUPPER)) || (!(ulFlags & FDF_FIXED) && (dd.dd_slExp < -4 || dd.dd_slExp > 4));
  const BOOL bPrecision = (ulFlags & FDF_PRECISION) != 0;

  // The units digit and every digit of the precision must lie in the buffer.
  BOOL bFits = !(dd.dd_slExp >= FLT_BUFFER);
  if (bFits && bPrecision) bFits = ApplyPrecision(dd, bExponent, fd.fd_slPrecision, bNegative);
  if (CODEGUARD_FAILS(bFits)) return;

  char achText[FLT_TEXT];
  const SLONG ctText =
      bExponent ? ExponentText(dd, (ulFlags & FDF_EXPLOWER) != 0, bPrecision ? fd.fd_slPrecision : -1, achText)
                : FixedText(dd, achText);
  WritePadded(fo, fd, achText, ctText, bNegative);
}
