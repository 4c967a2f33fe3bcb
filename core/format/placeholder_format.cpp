/*
 * Parses a specification in a fixed order: flags, width, precision, then one notation letter.
 * Flags are only added, and an absent width or precision stays as it was, so strResetDescriptor
 * must run before strParseFormatSpec. A failed parse may leave the descriptor partly filled.
 */
#include "core/format/placeholder_format.h"

#include <climits>

void strResetDescriptor(FormatDescriptor &fd, ULONG ulTag, UQUAD uqValue) {
  fd.fd_ulTag = ulTag;
  fd.fd_ulFlags = 0;
  fd.fd_slWidth = -1;
  fd.fd_slPrecision = -1;
  fd.fd_uqValue = uqValue;
  fd.fd_fValue = 0.0f;
}

namespace {
// Reads decimal digits, saturating instead of overflowing.
SLONG ReadNumber(const char *&pch) {
  SLONG sl = 0;
  while (*pch >= '0' && *pch <= '9') {
    const SLONG slDigit = *pch - '0';
    // The test comes before the multiplication, so that cannot overflow: 214748364 followed by 7
    // gives INT_MAX exactly, followed by 8 it saturates.
    sl = (sl > (INT_MAX - slDigit) / 10) ? INT_MAX : sl * 10 + slDigit;
    pch++;
  }
  return sl;
}
}  // namespace

BOOL strParseFormatSpec(const char *strSpec, FormatDescriptor &fd) {
  const char *pch = strSpec;
  for (;; pch++) {
    ULONG ulFlag = 0;
    switch (*pch) {
      case '-': ulFlag = FDF_LEFT; break;
      case '+': ulFlag = FDF_PLUS; break;
      case ' ': ulFlag = FDF_BLANK; break;
      case '0': ulFlag = FDF_ZERO; break;
      case '#': ulFlag = FDF_HASH; break;
      default: break;
    }
    if (ulFlag == 0) break;
    fd.fd_ulFlags |= ulFlag;
  }
  // Leading zeros were taken as flags, so "04" means zero padding and width 4.
  if (*pch >= '1' && *pch <= '9') {
    fd.fd_slWidth = ReadNumber(pch);
    fd.fd_ulFlags |= FDF_WIDTH;
  }
  if (*pch == '.') {
    pch++;
    // A point without digits gives precision 0, as in ".f".
    fd.fd_slPrecision = ReadNumber(pch);
    fd.fd_ulFlags |= FDF_PRECISION;
  }
  switch (*pch) {
    case 'x':
      fd.fd_ulFlags |= FDF_HEXLOWER;
      pch++;
      break;
    case 'X':
      fd.fd_ulFlags |= FDF_HEXUPPER;
      pch++;
      break;
    case 'e':
      fd.fd_ulFlags |= FDF_EXPLOWER;
      pch++;
      break;
    case 'E':
      fd.fd_ulFlags |= FDF_EXPUPPER;
      pch++;
      break;
    case 'f':
      fd.fd_ulFlags |= FDF_FIXED;
      pch++;
      break;
    case 'q':
      fd.fd_ulFlags |= FDF_QUOTE;
      pch++;
      break;
    default: break;
  }
  if (*pch != 0) return FALSE;
  if ((fd.fd_ulFlags & FDF_HASH) && !(fd.fd_ulFlags & (FDF_HEXLOWER | FDF_HEXUPPER))) return FALSE;
  return TRUE;
}
