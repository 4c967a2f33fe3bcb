/*
 * Expands a printf-like format into a caller's buffer, one character at a time and without
 * allocating. crhFormat only gathers its arguments for crhFormatV, which parses each conversion
 * into a Conversion, reads the matching argument and hands it to PutNumber or PutPadded. Both
 * write through one CBoundedText, which drops what does not fit, so a long text is cut while
 * parsing still runs to the end. Finish has to come last, since it places the terminator.
 */
#include "core/crash/crash_format.h"

namespace {

class CBoundedText {
public:
  CBoundedText(char *strBuffer, size_t ctSize) : bt_strBuffer(strBuffer), bt_ctSize(ctSize) {}
  void Put(char ch) {
    // The "+ 1" reserves room for the terminator: a buffer of 4 takes 3 characters. With size 0
    // nothing is ever stored.
    if (bt_ctUsed + 1 < bt_ctSize) bt_strBuffer[bt_ctUsed++] = ch;
  }
  void Repeat(char ch, SLONG ct) {
    for (SLONG i = 0; i < ct; i++) Put(ch);
  }
  size_t Finish(void) {
    if (bt_ctSize > 0) bt_strBuffer[bt_ctUsed] = 0;
    return bt_ctUsed;
  }

private:
  char *bt_strBuffer;
  size_t bt_ctSize;
  size_t bt_ctUsed = 0;
};

struct Conversion {
  BOOL cv_bZero = FALSE;
  BOOL cv_bLeft = FALSE;
  SLONG cv_slWidth = 0;
  BOOL cv_bLong = FALSE;
};

// Writes a text padded to the width.
void PutPadded(CBoundedText &bt, const Conversion &cv, const char *pch, SLONG ct) {
  const SLONG ctPad = cv.cv_slWidth > ct ? cv.cv_slWidth - ct : 0;
  if (!cv.cv_bLeft) bt.Repeat(' ', ctPad);
  for (SLONG i = 0; i < ct; i++) bt.Put(pch[i]);
  if (cv.cv_bLeft) bt.Repeat(' ', ctPad);
}

void PutNumber(CBoundedText &bt, const Conversion &cv, UQUAD uqMagnitude, BOOL bNegative, ULONG ulBase,
               const char *strDigits) {
  // 64 bits need at most 20 decimal digits, so 24 is enough for bases 10 and 16; a smaller base
  // would overrun it.
  char achDigits[24];
  SLONG ct = 0;
  // Digits come out lowest first and are written backwards below. Testing after the step makes
  // zero yield "0", not an empty text.
  do {
    achDigits[ct++] = strDigits[uqMagnitude % ulBase];
    uqMagnitude /= ulBase;
  } while (uqMagnitude != 0);
  const SLONG ctText = ct + (bNegative ? 1 : 0);
  const SLONG ctPad = cv.cv_slWidth > ctText ? cv.cv_slWidth - ctText : 0;
  // Spaces go before the sign and zeros after it: -42 in width 5 gives "  -42", or "-0042" with
  // the zero flag. Left alignment overrides the zero flag.
  if (!cv.cv_bLeft && !cv.cv_bZero) bt.Repeat(' ', ctPad);
  if (bNegative) bt.Put('-');
  if (!cv.cv_bLeft && cv.cv_bZero) bt.Repeat('0', ctPad);
  while (ct > 0) bt.Put(achDigits[--ct]);
  if (cv.cv_bLeft) bt.Repeat(' ', ctPad);
}

}  // namespace

size_t crhFormatV(char *strBuffer, size_t ctSize, const char *strFormat, va_list args) {
  CBoundedText bt(strBuffer, ctSize);
  for (const char *pch = strFormat; *pch != 0; pch++) {
    if (*pch != '%') {
      bt.Put(*pch);
      continue;
    }
    const char *pchStart = pch++;
    Conversion cv;
    // Takes every leading zero as a flag, so "%08X" sets cv_bZero and leaves 8 as the width.
    for (;; pch++) {
      if (*pch == '0')
        cv.cv_bZero = TRUE;
      else if (*pch == '-')
        cv.cv_bLeft = TRUE;
      else
        break;
    }
    while (*pch >= '0' && *pch <= '9' && cv.cv_slWidth < 1000) cv.cv_slWidth = cv.cv_slWidth * 10 + (*pch++ - '0');
    while (*pch == 'l' || *pch == 'z') {
      cv.cv_bLong = TRUE;
      pch++;
    }
    switch (*pch) {
      case 'd':
      case 'i': {
        SQUAD sl = cv.cv_bLong ? va_arg(args, long long) : va_arg(args, int);
        // Negating as unsigned keeps the lowest 64-bit value valid; negating it as signed would
        // overflow.
        const UQUAD uq = sl < 0 ? UQUAD(0) - UQUAD(sl) : UQUAD(sl);
        PutNumber(bt, cv, uq, sl < 0, 10, "0123456789");
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        UQUAD uq = cv.cv_bLong ? va_arg(args, unsigned long long) : va_arg(args, unsigned int);
        if (*pch == 'u')
          PutNumber(bt, cv, uq, FALSE, 10, "0123456789");
        else
          PutNumber(bt, cv, uq, FALSE, 16, *pch == 'x' ? "0123456789abcdef" : "0123456789ABCDEF");
        break;
      }
      case 'c': {
        const char ch = char(va_arg(args, int));
        PutPadded(bt, cv, &ch, 1);
        break;
      }
      case 's': {
        const char *str = va_arg(args, const char *);
        if (str == nullptr) str = "(null)";
        SLONG ct = 0;
        while (str[ct] != 0) ct++;
        PutPadded(bt, cv, str, ct);
        break;
      }
      case '%': bt.Put('%'); break;
      default:
        // Not a conversion we know: copy it as written.
        for (const char *pchCopy = pchStart; pchCopy <= pch && *pchCopy != 0; pchCopy++) bt.Put(*pchCopy);
        // The format ended inside a conversion. Stepping back lets the loop's pch++ land on the
        // terminator again instead of running past it.
        if (*pch == 0) pch--;
        break;
    }
  }
  return bt.Finish();
}

size_t crhFormat(char *strBuffer, size_t ctSize, const char *strFormat, ...) {
  va_list args;
  va_start(args, strFormat);
  size_t ct = crhFormatV(strBuffer, ctSize, strFormat, args);
  va_end(args);
  return ct;
}
