#include "core/text/utf8.h"

INDEX strUTF8SequenceLength(CHAR chLead) {
  UBYTE ub = UBYTE(chLead);
  if (ub < 0x80) return 1;
  if (ub < 0xC0) return 0;
  if (ub < 0xE0) return 2;
  return 3;
}

void strEncodeUTF8Char(WCHAR wc, CHAR *strOut, INDEX &iWrite) {
  if (wc <= 0x7F) {
    strOut[iWrite++] = CHAR(wc);
  } else if (wc <= 0x7FF) {
    strOut[iWrite++] = CHAR(0xC0 | (wc >> 6));
    strOut[iWrite++] = CHAR(0x80 | (wc & 0x3F));
  } else {
    strOut[iWrite++] = CHAR(0xE0 | (wc >> 12));
    strOut[iWrite++] = CHAR(0x80 | ((wc >> 6) & 0x3F));
    strOut[iWrite++] = CHAR(0x80 | (wc & 0x3F));
  }
}

WCHAR strDecodeUTF8Char(const CHAR *str, INDEX &iRead) {
  const UBYTE *pub = reinterpret_cast<const UBYTE *>(str) + iRead;
  INDEX ctBytes = strUTF8SequenceLength(CHAR(pub[0]));
  if (ctBytes == 1) {
    iRead++;
    return WCHAR(pub[0]);
  }
  if (ctBytes == 0) {  // a stray continuation byte
    iRead++;
    return WCHAR(STR_REPLACEMENT_CHAR);
  }
  // Stop at the terminator, and at any byte that cannot continue a sequence,
  // which is then read again on its own: a broken sequence never swallows the
  // quote or separator that follows it.
  ULONG ulValue = pub[0] & (ctBytes == 2 ? 0x1F : 0x0F);
  for (INDEX i = 1; i < ctBytes; i++) {
    if ((pub[i] & 0xC0) != 0x80) {
      iRead += i;
      return WCHAR(STR_REPLACEMENT_CHAR);
    }
    ulValue = (ulValue << 6) | (pub[i] & 0x3F);
  }
  iRead += ctBytes;
  if (ulValue < (ctBytes == 2 ? 0x80u : 0x800u)) return WCHAR(STR_REPLACEMENT_CHAR);
  return WCHAR(ulValue);
}
