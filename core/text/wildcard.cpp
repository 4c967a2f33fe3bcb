/*
 * Matches a text against a pattern in one loop with a single restart point instead of recursion.
 * Both indexes advance together until a mismatch; the latest star then takes one more character
 * and matching resumes just behind it. Earlier stars need no retry, because the latest one can
 * absorb the difference.
 */
#include "core/text/wildcard.h"

#include "core/errors/code_guard.h"
#include "core/text/text.h"

namespace {
// True when the pattern, after its trailing "?", ends in an unescaped "*": the
// star can then take whatever text is left over.
BOOL EndsInFreeStar(const CHAR *strPattern, INDEX ctPattern) {
  if (ctPattern == 0) return FALSE;
  INDEX i = ctPattern - 1;
  while (i > 0 && strPattern[i] == '?') i--;
  return strPattern[i] == '*' && (i == 0 || strPattern[i - 1] != '\\');
}

BOOL MatchWildcards(const CHAR *str, const CHAR *strPattern, BOOL bNoCase) {
  if (CODEGUARD_FAILS(str != nullptr && strPattern != nullptr)) return FALSE;
  const INDEX ctPattern = strLen(strPattern);
  INDEX iText = 0, iPattern = 0;
  BOOL bStar = FALSE;
  INDEX iTextRestart = 0, iPatternRestart = 0;

  // Restarts and the final end check cost steps too: 199 literal characters can still match, 200
  // cannot.
  for (INDEX iStep = 0; iStep < STR_WILDCARD_MAX_STEPS; iStep++) {
    if (strPattern[iPattern] == '*') {
      while (strPattern[iPattern] == '*') iPattern++;
      bStar = TRUE;
      iPatternRestart = iPattern;
      iTextRestart = iText;
    }
    if (strPattern[iPattern] == 0) {
      if (str[iText] == 0) return TRUE;
      if (EndsInFreeStar(strPattern, ctPattern)) return TRUE;
      if (!bStar) return FALSE;
      // With "*b" on "bab", the first 'b' uses up the pattern too early; the star then takes 'b'
      // and 'a', and the last 'b' matches.
      iText = ++iTextRestart;
      iPattern = iPatternRestart;
      continue;
    }
    if (str[iText] == 0) {
      while (strPattern[iPattern] == '*') iPattern++;
      return strPattern[iPattern] == 0;
    }
    BOOL bLiteral = FALSE;
    // The star test above sees the backslash, so an escaped "*" sets no restart point.
    if (strPattern[iPattern] == '\\' && (strPattern[iPattern + 1] == '*' || strPattern[iPattern + 1] == '?')) {
      iPattern++;
      bLiteral = TRUE;
    }
    CHAR chPattern = strPattern[iPattern];
    CHAR chText = str[iText];
    BOOL bSame = bNoCase ? strToLower(chPattern) == strToLower(chText) : chPattern == chText;
    if (bSame || (chPattern == '?' && !bLiteral)) {
      iPattern++;
      iText++;
      continue;
    }
    if (!bStar) return FALSE;
    iText = ++iTextRestart;
    iPattern = iPatternRestart;
  }
  return FALSE;
}
}  // namespace

BOOL strMatchWildcards(const CHAR *str, const CHAR *strPattern) { return MatchWildcards(str, strPattern, TRUE); }

BOOL strMatchWildcardsExact(const CHAR *str, const CHAR *strPattern) { return MatchWildcards(str, strPattern, FALSE); }
