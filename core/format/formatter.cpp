/*
 * Walks the template once, copying literal characters to the sink and handing each placeholder's
 * argument, as a descriptor from strGetFormatArg, to a writer chosen by its type. The writers keep
 * no state between placeholders and send their output straight to the sink, so what is written
 * cannot be taken back. A failed placeholder only clears the result; the rest of the template is
 * still formatted.
 */
#include "core/format/formatter.h"

#include "core/errors/code_guard.h"
#include "core/format/float_text.h"
#include "core/format/placeholder_format.h"
#include "core/text/char_class.h"

namespace {

void FormatCharacter(const FormatOutput &fo, const FormatDescriptor &fd, char ch) {
  const BOOL bQuote = (fd.fd_ulFlags & FDF_QUOTE) != 0;
  const SLONG ctChars = (fd.fd_ulFlags & FDF_PRECISION) ? fd.fd_slPrecision : 1;
  const SLONG ctField = ctChars + (bQuote ? 2 : 0);
  // Without a width fd_slWidth is -1, so the pad is negative and Repeat writes nothing; a field
  // wider than its width behaves the same.
  const SLONG ctPad = fd.fd_slWidth - ctField;
  if (!(fd.fd_ulFlags & FDF_LEFT)) fo.Repeat(' ', ctPad);
  if (bQuote) fo.Put('"');
  if (ctChars >= 1) fo.Put(ch);
  if (bQuote) fo.Put('"');
  if (fd.fd_ulFlags & FDF_LEFT) fo.Repeat(' ', ctPad);
}

// A text of 8-bit characters or of UTF-16 units narrowed one by one.
template <typename Unit> void FormatText(const FormatOutput &fo, const FormatDescriptor &fd, const Unit *pText) {
  static const Unit _aNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  // The replacement text obeys the precision and quotes too: ".3" writes "(nu".
  if (pText == nullptr) pText = _aNull;
  SLONG ctText = 0;
  const BOOL bLimit = (fd.fd_ulFlags & FDF_PRECISION) != 0;
  while (pText[ctText] != 0 && !(bLimit && ctText >= fd.fd_slPrecision)) ctText++;
  const BOOL bQuote = (fd.fd_ulFlags & FDF_QUOTE) != 0;
  const SLONG ctPad = fd.fd_slWidth - ctText - (bQuote ? 2 : 0);
  if (!(fd.fd_ulFlags & FDF_LEFT)) fo.Repeat(' ', ctPad);
  if (bQuote) fo.Put('"');
  for (SLONG i = 0; i < ctText; i++) {
    if constexpr (sizeof(Unit) == 1)
      fo.Put(pText[i]);
    else
      fo.Put(strNarrowChar(pText[i]));
  }
  if (bQuote) fo.Put('"');
  if (fd.fd_ulFlags & FDF_LEFT) fo.Repeat(' ', ctPad);
}

// Integers and hexadecimal values: sign or prefix, then the digits, padded
// with zeros in between ("0") or with spaces around.
void FormatInteger(const FormatOutput &fo, const FormatDescriptor &fd, ULONG ulType) {
  const ULONG ulFlags = fd.fd_ulFlags;
  const BOOL bWide = ulType == FAT_SQUAD || ulType == FAT_UQUAD || ulType == FAT_HEX;
  const BOOL bSigned = ulType == FAT_SLONG || ulType == FAT_SQUAD;
  const BOOL bHex = ulType == FAT_HEX || (ulFlags & (FDF_HEXLOWER | FDF_HEXUPPER));
  // An int arrives sign-extended to 64 bits. Without the mask, -1 in hexadecimal would give
  // sixteen digits instead of "ffffffff".
  UQUAD uq = bWide ? fd.fd_uqValue : (fd.fd_uqValue & 0xFFFFFFFFu);

  char achPrefix[2];
  SLONG ctPrefix = 0;
  // The longest value, a 64-bit decimal, has 20 digits.
  char achDigits[24];
  SLONG ctDigits = 0;
  if (bHex) {
    // FAT_HEX is upper case unless "x" asks for lower; the integer types are lower case unless "X"
    // is given.
    const BOOL bLower = ulType == FAT_HEX ? (ulFlags & FDF_HEXLOWER) != 0 : (ulFlags & FDF_HEXUPPER) == 0;
    const char *strDigits = bLower ? "0123456789abcdef" : "0123456789ABCDEF";
    if (ulType == FAT_HEX || (ulFlags & FDF_HASH)) {
      achPrefix[ctPrefix++] = '0';
      achPrefix[ctPrefix++] = 'x';
    }
    do {
      achDigits[ctDigits++] = strDigits[uq & 0xF];
      uq >>= 4;
    } while (uq != 0);
  } else {
    BOOL bNegative = FALSE;
    if (bSigned) {
      const SQUAD sq = bWide ? SQUAD(uq) : SQUAD(SLONG(ULONG(uq)));
      bNegative = sq < 0;
      // Negating as unsigned also works for the lowest SQUAD, whose magnitude does not fit a
      // SQUAD.
      uq = bNegative ? UQUAD(0) - UQUAD(sq) : UQUAD(sq);
    }
    if (bNegative)
      achPrefix[ctPrefix++] = '-';
    else if (ulFlags & FDF_PLUS)
      achPrefix[ctPrefix++] = '+';
    else if (ulFlags & FDF_BLANK)
      achPrefix[ctPrefix++] = ' ';
    // The loop runs at least once, so zero gives "0". Digits are collected lowest first and
    // written in reverse below.
    do {
      achDigits[ctDigits++] = char('0' + uq % 10);
      uq /= 10;
    } while (uq != 0);
  }

  const SLONG ctPad = fd.fd_slWidth - ctPrefix - ctDigits;
  const BOOL bZeros = (ulFlags & FDF_ZERO) != 0;
  const BOOL bLeft = (ulFlags & FDF_LEFT) != 0;
  if (!bZeros && !bLeft) fo.Repeat(' ', ctPad);
  fo.Write(achPrefix, ctPrefix);
  // Zeros go between prefix and digits and take priority over left-justifying: 255 with "#08X" has
  // a pad of 8 - 2 - 2 = 4 and gives "0x0000FF".
  if (bZeros) fo.Repeat('0', ctPad);
  for (SLONG i = ctDigits - 1; i >= 0; i--) fo.Put(achDigits[i]);
  if (!bZeros && bLeft) fo.Repeat(' ', ctPad);
}

// Writes one placeholder's argument; false when it cannot be formatted.
BOOL FormatArgument(const FormatOutput &fo, const FormatDescriptor &fd) {
  // The value of a scan output is an address, not something to print.
  if (fd.fd_ulTag & FAT_OUTPUT) return FALSE;
  const ULONG ulType = fd.fd_ulTag & FAT_TYPEMASK;
  switch (ulType) {
    case FAT_CHAR: FormatCharacter(fo, fd, char(fd.fd_uqValue)); return TRUE;
    case FAT_WIDECHAR: FormatCharacter(fo, fd, strNarrowChar(char16_t(fd.fd_uqValue))); return TRUE;
    case FAT_SLONG:
    case FAT_ULONG:
    case FAT_SQUAD:
    case FAT_UQUAD:
    case FAT_HEX: FormatInteger(fo, fd, ulType); return TRUE;
    case FAT_FLOAT: strFormatFloat(fo, fd); return TRUE;
    case FAT_TEXT: FormatText(fo, fd, reinterpret_cast<const char *>(uintptr_t(fd.fd_uqValue))); return TRUE;
    case FAT_WIDETEXT: FormatText(fo, fd, reinterpret_cast<const char16_t *>(uintptr_t(fd.fd_uqValue))); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

BOOL strFormatWithCallback(FormatSink pfSink, void *pvData, const char *strTemplate, const FormatArgList &fal) {
  if (CODEGUARD_FAILS(pfSink != nullptr && strTemplate != nullptr)) return FALSE;
  const FormatOutput fo{pfSink, pvData};
  BOOL bAllFormatted = TRUE;
  const char *pch = strTemplate;
  while (*pch != 0) {
    if (*pch != '%') {
      fo.Put(*pch++);
      continue;
    }
    pch++;
    if (*pch == '%') {
      fo.Put('%');
      pch++;
      continue;
    }
    // A "%" without digits yields 0, which matches no argument: "%d" fails as a placeholder, and
    // the "d" is then copied as a literal.
    const SLONG slArg = strReadArgNumber(pch);
    FormatDescriptor fd;
    if (!strGetFormatArg(fal, slArg, fd) || !FormatArgument(fo, fd)) bAllFormatted = FALSE;
  }
  return bAllFormatted;
}
