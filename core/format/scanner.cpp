/*
 * Matches input from a callback against a template and stores each placeholder's value through the
 * address its argument carries. ScanInput holds one character of lookahead: the scan loads the
 * first before the template loop, and each scanner leaves the character that stopped it there for
 * the next template item. The first mismatch ends the scan with failure, but outputs stored before
 * it keep their new values.
 */
#include "core/format/scanner.h"

#include "core/errors/code_guard.h"
#include "core/format/placeholder_format.h"
#include "core/memory/memory.h"
#include "core/strings/string.h"
#include "core/strings/wstring.h"
#include "core/text/char_class.h"

#include <cmath>

namespace {

// The input: the current character and the source behind it.
struct ScanInput {
  ScanSource si_pfSource;
  void *si_pvData;
  char si_chCurrent;

  // Zero in si_chCurrent stands for the end of the input, so a zero character delivered by the
  // source reads as the end too.
  void Consume() {
    if (!si_pfSource(&si_chCurrent, si_pvData)) si_chCurrent = 0;
  }
  // Only these two separate words; a tab or carriage return counts as ordinary text.
  BOOL AtSpace() const { return si_chCurrent == ' ' || si_chCurrent == '\n'; }
  void SkipSpaces() {
    while (AtSpace()) Consume();
  }
  BOOL AtDigit() const { return si_chCurrent >= '0' && si_chCurrent <= '9'; }
};

// Text of a scanned word or quoted string, grown in steps of 256 characters.
class CScanText {
public:
  ~CScanText() { memFreeRaw(st_pchText); }
  void Add(char ch) {
    // The extra one keeps room for the terminating zero, so the text is terminated after every
    // Add.
    if (st_ctChars + 1 >= st_ctRoom) {
      st_ctRoom += 256;
      st_pchText = static_cast<char *>(memReallocateRaw(st_pchText, size_t(st_ctRoom)));
    }
    st_pchText[st_ctChars++] = ch;
    st_pchText[st_ctChars] = 0;
  }
  const char *Text() const { return st_pchText != nullptr ? st_pchText : ""; }
  INDEX Count() const { return st_ctChars; }

private:
  char *st_pchText = nullptr;
  INDEX st_ctChars = 0;
  INDEX st_ctRoom = 0;
};

// T must be the type the tag stands for, since the address carries no type of its own.
template <typename T> T *OutputOf(const FormatDescriptor &fd) {
  return reinterpret_cast<T *>(uintptr_t(fd.fd_uqValue));
}

SLONG HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Integers wrap at the width of their type; overflow is not detected.
BOOL ScanInteger(ScanInput &si, const FormatDescriptor &fd, ULONG ulType) {
  si.SkipSpaces();
  UQUAD uq = 0;
  if (fd.fd_ulFlags & (FDF_HEXLOWER | FDF_HEXUPPER)) {
    if (fd.fd_ulFlags & FDF_HASH) {
      if (si.si_chCurrent != '0') return FALSE;
      si.Consume();
      if (si.si_chCurrent != 'x' && si.si_chCurrent != 'X') return FALSE;
      si.Consume();
    }
    for (SLONG slDigit; (slDigit = HexDigit(si.si_chCurrent)) >= 0; si.Consume()) uq = uq * 16 + UQUAD(slDigit);
  } else {
    const BOOL bSigned = ulType == FAT_SLONG || ulType == FAT_SQUAD;
    BOOL bNegative = FALSE;
    // Only signed types accept a sign; "+5" for an unsigned output fails at the digit test.
    if (bSigned && (si.si_chCurrent == '-' || si.si_chCurrent == '+')) {
      bNegative = si.si_chCurrent == '-';
      si.Consume();
    } else if (!si.AtDigit()) {
      return FALSE;
    }
    for (; si.AtDigit(); si.Consume()) uq = uq * 10 + UQUAD(si.si_chCurrent - '0');
    // Negation wraps at 64 bits, and the narrowing below keeps the low half, so "-12" still
    // arrives as -12 in an SLONG.
    if (bNegative) uq = UQUAD(0) - uq;
  }
  switch (ulType) {
    case FAT_SLONG: *OutputOf<SLONG>(fd) = SLONG(ULONG(uq)); break;
    case FAT_ULONG: *OutputOf<ULONG>(fd) = ULONG(uq); break;
    case FAT_SQUAD: *OutputOf<SQUAD>(fd) = SQUAD(uq); break;
    default: *OutputOf<UQUAD>(fd) = uq; break;
  }
  return TRUE;
}

// Digits accumulate in single precision; the power of ten of an exponent is
// taken in double precision.
BOOL ScanFloat(ScanInput &si, const FormatDescriptor &fd) {
  si.SkipSpaces();
  BOOL bNegative = FALSE;
  if (si.si_chCurrent == '-' || si.si_chCurrent == '+') {
    bNegative = si.si_chCurrent == '-';
    si.Consume();
  }
  if (!si.AtDigit() && si.si_chCurrent != '.') return FALSE;
  FLOAT fMantissa = 0.0f;
  for (; si.AtDigit(); si.Consume()) fMantissa = fMantissa * 10.0f + FLOAT(si.si_chCurrent - '0');

  BOOL bExponent = FALSE;
  if (si.si_chCurrent == '.') {
    si.Consume();
    FLOAT fDivisor = 1.0f;
    for (; si.AtDigit(); si.Consume()) {
      fMantissa = fMantissa * 10.0f + FLOAT(si.si_chCurrent - '0');
      fDivisor *= 10.0f;
    }
    // One division at the end instead of one per digit: "1.25" gathers 125 and a divisor of 100.
    fMantissa /= fDivisor;
    bExponent = si.si_chCurrent == 'e' || si.si_chCurrent == 'E';
  } else if (si.si_chCurrent == 'e' || si.si_chCurrent == 'E') {
    bExponent = TRUE;
  } else if (si.si_chCurrent != 0 && !si.AtSpace()) {
    // A number with neither point nor exponent must be followed by a space, a newline or the end
    // of the input: "3," fails, while "3.5," leaves the comma for the template.
    return FALSE;
  }

  if (bExponent) {
    si.Consume();
    BOOL bNegativeExponent = FALSE;
    if (si.si_chCurrent == '-') {
      bNegativeExponent = TRUE;
      si.Consume();
    }
    if (si.si_chCurrent == '+') si.Consume();
    SLONG slExponent = 0;
    for (; si.AtDigit(); si.Consume()) {
      // The cap keeps slExponent below 1000000, so it cannot overflow; further digits are still
      // consumed.
      if (slExponent < 100000) slExponent = slExponent * 10 + (si.si_chCurrent - '0');
    }
    if (slExponent != 0) {
      // The power alone may exceed FLOAT while the result fits: "0.01e40" needs 1e40 but gives
      // 1e38.
      const DOUBLE dPower = std::pow(10.0, DOUBLE(slExponent));
      fMantissa = FLOAT(bNegativeExponent ? DOUBLE(fMantissa) / dPower : DOUBLE(fMantissa) * dPower);
    }
  }
  *OutputOf<FLOAT>(fd) = bNegative ? -fMantissa : fMantissa;
  return TRUE;
}

template <typename String> void StoreText(const FormatDescriptor &fd, const CScanText &st);
template <> void StoreText<CString>(const FormatDescriptor &fd, const CScanText &st) {
  *OutputOf<CString>(fd) = CString(st.Text());
}
template <> void StoreText<CWString>(const FormatDescriptor &fd, const CScanText &st) {
  CWString &wstr = *OutputOf<CWString>(fd);
  strReallocWideBuffer(wstr, st.Count());
  for (INDEX i = 0; i < st.Count(); i++) wstr.wstr_pwcBuffer[i] = strWidenChar(st.Text()[i]);
}

template <typename String> BOOL ScanText(ScanInput &si, const FormatDescriptor &fd) {
  si.SkipSpaces();
  CScanText st;
  if (!(fd.fd_ulFlags & FDF_QUOTE)) {
    // At the end of the input the word is empty, which still counts as success.
    for (; si.si_chCurrent != 0 && !si.AtSpace(); si.Consume()) st.Add(si.si_chCurrent);
    StoreText<String>(fd, st);
    return TRUE;
  }
  // A quoted text must begin with its quote.
  if (si.si_chCurrent != '"') return FALSE;
  si.Consume();
  for (; si.si_chCurrent != '"'; si.Consume()) {
    if (si.si_chCurrent == 0) {
      // Without a closing quote the output is emptied rather than left holding its old text.
      StoreText<String>(fd, CScanText());
      return FALSE;
    }
    // Spaces and newlines are kept, and there is no escape: the next quote ends the text.
    st.Add(si.si_chCurrent);
  }
  si.Consume();
  StoreText<String>(fd, st);
  return TRUE;
}

BOOL ScanArgument(ScanInput &si, const FormatDescriptor &fd) {
  if (!(fd.fd_ulTag & FAT_OUTPUT)) return FALSE;
  const ULONG ulType = fd.fd_ulTag & FAT_TYPEMASK;
  switch (ulType) {
    // Characters are taken as they come, without skipping spaces first; at the end of the input a
    // zero is stored.
    case FAT_CHAR:
      *OutputOf<char>(fd) = si.si_chCurrent;
      si.Consume();
      return TRUE;
    case FAT_WIDECHAR:
      *OutputOf<char16_t>(fd) = strWidenChar(si.si_chCurrent);
      si.Consume();
      return TRUE;
    case FAT_SLONG:
    case FAT_ULONG:
    case FAT_SQUAD:
    case FAT_UQUAD: return ScanInteger(si, fd, ulType);
    case FAT_FLOAT: return ScanFloat(si, fd);
    case FAT_TEXT: return ScanText<CString>(si, fd);
    case FAT_WIDETEXT: return ScanText<CWString>(si, fd);
    default: return FALSE;
  }
}

}  // namespace

BOOL strScanWithCallback(ScanSource pfSource, void *pvData, const char *strTemplate, const FormatArgList &fal) {
  if (CODEGUARD_FAILS(pfSource != nullptr && strTemplate != nullptr)) return FALSE;
  ScanInput si{pfSource, pvData, 0};
  si.Consume();
  const char *pch = strTemplate;
  while (*pch != 0) {
    const char chTemplate = *pch;
    if (chTemplate == ' ' || chTemplate == '\n') {
      // A blank in the template matches any run of spaces and newlines, even an empty one.
      si.SkipSpaces();
      pch++;
      continue;
    }
    // Must be tested before the placeholder branch, which would read "%%" as a placeholder without
    // a number.
    if (chTemplate == '%' && pch[1] == '%') {
      if (si.si_chCurrent != '%') return FALSE;
      si.Consume();
      pch += 2;
      continue;
    }
    if (chTemplate == '%') {
      pch++;
      const SLONG slArg = strReadArgNumber(pch);
      FormatDescriptor fd;
      if (!strGetFormatArg(fal, slArg, fd) || !ScanArgument(si, fd)) return FALSE;
      // Input that ends right after an argument is a success even with template left over; the
      // outputs of later placeholders stay untouched.
      if (si.si_chCurrent == 0) return TRUE;
      continue;
    }
    // A literal: the end of the input ends the scan successfully.
    if (si.si_chCurrent == 0) return TRUE;
    if (si.si_chCurrent != chTemplate) return FALSE;
    si.Consume();
    pch++;
  }
  return TRUE;
}
