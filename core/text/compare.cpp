/*
 * Walks two zero-terminated texts in step and reports the order of the first pair that differs.
 * Two templates hold the loops for whole texts and for prefixes; the folding function is a
 * template argument, so the exact and no-case forms share one loop. The wide and suffix forms have
 * loops of their own, and the yes/no forms test a three-way result for 0.
 */
#include "core/text/compare.h"

#include "core/errors/code_guard.h"
#include "core/text/text.h"

namespace {
inline CHAR Same(CHAR ch) { return ch; }

// Unsigned, so that the terminator sorts before every other byte: with
// signed bytes a name that goes on with a byte from 0x80 would sort before
// its own prefix, and sorting and searching would see no consistent order.
inline INDEX Order(CHAR chA, CHAR chB) { return UBYTE(chA) > UBYTE(chB) ? 1 : -1; }

template <CHAR (*Fold)(CHAR)> INDEX CompareTexts(const CHAR *strA, const CHAR *strB) {
  if (CODEGUARD_FAILS(strA != nullptr && strB != nullptr)) return 0;
  for (INDEX i = 0;; i++) {
    CHAR chA = Fold(strA[i]);
    CHAR chB = Fold(strB[i]);
    // The end of strB needs no test of its own: for "ab" against "a", 'b' meets 0, the two differ,
    // and Order gives 1.
    if (chA == 0) return chB == 0 ? 0 : -1;
    if (chA != chB) return Order(chA, chB);
  }
}

template <CHAR (*Fold)(CHAR)> INDEX ComparePrefix(const CHAR *str, const CHAR *strPrefix) {
  // A null gives -1 here, not 0, since 0 would make strHasPrefix report a match.
  if (CODEGUARD_FAILS(str != nullptr && strPrefix != nullptr)) return -1;
  for (INDEX i = 0;; i++) {
    // Tested before the end of str, so a text equal to the prefix gives 0.
    if (strPrefix[i] == 0) return 0;
    if (str[i] == 0) return -1;
    CHAR ch = Fold(str[i]);
    CHAR chPrefix = Fold(strPrefix[i]);
    if (ch != chPrefix) return Order(ch, chPrefix);
  }
}
}  // namespace

INDEX strCompare(const CHAR *strA, const CHAR *strB) { return CompareTexts<Same>(strA, strB); }

INDEX strCompareNoCase(const CHAR *strA, const CHAR *strB) { return CompareTexts<strToLower>(strA, strB); }

INDEX strCompareWideNoCase(const WCHAR *wstrA, const WCHAR *wstrB) {
  if (CODEGUARD_FAILS(wstrA != nullptr && wstrB != nullptr)) return 0;
  for (INDEX i = 0;; i++) {
    WCHAR wcA = strWideToLower(wstrA[i]);
    WCHAR wcB = strWideToLower(wstrB[i]);
    if (wcA == 0) return wcB == 0 ? 0 : -1;
    if (wcA != wcB) return wcA > wcB ? 1 : -1;
  }
}

INDEX strComparePrefix(const CHAR *str, const CHAR *strPrefix) { return ComparePrefix<Same>(str, strPrefix); }

INDEX strComparePrefixNoCase(const CHAR *str, const CHAR *strPrefix) {
  return ComparePrefix<strToLower>(str, strPrefix);
}

INDEX strCompareSuffixNoCase(const CHAR *str, const CHAR *strSuffix) {
  if (CODEGUARD_FAILS(str != nullptr && strSuffix != nullptr)) return -1;
  INDEX i = strLen(str);
  INDEX iSuffix = strLen(strSuffix);
  // Runs from the last byte backwards, so a nonzero result orders the last bytes that differ: "ab"
  // with suffix "cb" gives -1 from 'a' and 'c'.
  while (iSuffix > 0) {
    if (i == 0) return -1;
    CHAR ch = strToLower(str[--i]);
    CHAR chSuffix = strToLower(strSuffix[--iSuffix]);
    if (ch != chSuffix) return Order(ch, chSuffix);
  }
  return 0;
}

BOOL strHasPrefix(const CHAR *str, const CHAR *strPrefix) { return strComparePrefixNoCase(str, strPrefix) == 0; }

BOOL strHasPrefixExact(const CHAR *str, const CHAR *strPrefix) { return strComparePrefix(str, strPrefix) == 0; }

BOOL strHasSuffix(const CHAR *str, const CHAR *strSuffix) { return strCompareSuffixNoCase(str, strSuffix) == 0; }
