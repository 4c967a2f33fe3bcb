/*
 * Finds characters, substrings and members of a character set by plain scans. The character
 * comparison is a template argument and a reverse flag selects the last hit instead of the first,
 * so most public functions merely fix these choices. The exact forward substring search is the
 * exception and goes to strstr.
 */
#include "core/text/search.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/text/text.h"

namespace {
inline BOOL SameExact(CHAR chA, CHAR chB) { return chA == chB; }
inline BOOL SameNoCase(CHAR chA, CHAR chB) { return strToLower(chA) == strToLower(chB); }

template <BOOL (*Same)(CHAR, CHAR)> INDEX FindChar(const CHAR *str, CHAR ch, BOOL bReverse) {
  if (CODEGUARD_FAILS(str != nullptr)) return -1;
  INDEX iFound = -1;
  for (INDEX i = 0; str[i] != 0; i++) {
    if (!Same(str[i], ch)) continue;
    iFound = i;
    // A reverse search scans forwards too and lets each later hit replace iFound, which saves
    // measuring the text first.
    if (!bReverse) break;
  }
  return iFound;
}

// Does not look for the terminator of str: the caller must pass a start with at least ctPattern
// characters left, as the range of starts in FindSubstring ensures.
template <BOOL (*Same)(CHAR, CHAR)> BOOL MatchesAt(const CHAR *str, const CHAR *strPattern, INDEX ctPattern) {
  for (INDEX i = 0; i < ctPattern; i++) {
    if (!Same(str[i], strPattern[i])) return FALSE;
  }
  return TRUE;
}

template <BOOL (*Same)(CHAR, CHAR)> INDEX FindSubstring(const CHAR *str, const CHAR *strPattern, BOOL bReverse) {
  if (CODEGUARD_FAILS(str != nullptr && strPattern != nullptr)) return -1;
  INDEX ct = strLen(str);
  INDEX ctPattern = strLen(strPattern);
  if (ctPattern == 0 || ctPattern > ct) return -1;
  // A text of 5 characters and a pattern of 2 have 4 starts, 0 to 3; in reverse they are tried as
  // 3, 2, 1, 0, so the first match is the last start.
  INDEX ctStarts = ct - ctPattern + 1;
  for (INDEX iStep = 0; iStep < ctStarts; iStep++) {
    INDEX i = bReverse ? ctStarts - 1 - iStep : iStep;
    if (MatchesAt<Same>(str + i, strPattern, ctPattern)) return i;
  }
  return -1;
}

BOOL InSet(CHAR ch, const CHAR *strSet) {
  for (; *strSet != 0; strSet++) {
    if (SameNoCase(ch, *strSet)) return TRUE;
  }
  return FALSE;
}

INDEX FindBySet(const CHAR *str, const CHAR *strSet, BOOL bInSet, BOOL bReverse) {
  if (CODEGUARD_FAILS(str != nullptr && strSet != nullptr)) return -1;
  INDEX iFound = -1;
  for (INDEX i = 0; str[i] != 0; i++) {
    // InSet ignores case, so 'A' counts as a member of "abc" in each of the set searches. It
    // returns just TRUE or FALSE, which lets the result be compared with the flag directly.
    if (InSet(str[i], strSet) != bInSet) continue;
    iFound = i;
    if (!bReverse) break;
  }
  return iFound;
}
}  // namespace

INDEX strFindChar(const CHAR *str, CHAR ch) { return FindChar<SameNoCase>(str, ch, FALSE); }
INDEX strFindCharExact(const CHAR *str, CHAR ch) { return FindChar<SameExact>(str, ch, FALSE); }
INDEX strFindCharReverse(const CHAR *str, CHAR ch) { return FindChar<SameNoCase>(str, ch, TRUE); }

INDEX strFindSubstring(const CHAR *str, const CHAR *strPattern) {
  return FindSubstring<SameNoCase>(str, strPattern, FALSE);
}

INDEX strFindSubstringExact(const CHAR *str, const CHAR *strPattern) {
  // The C library's search gives the same first start, faster.
  if (CODEGUARD_FAILS(str != nullptr && strPattern != nullptr)) return -1;
  // strstr would find an empty pattern at index 0, while FindSubstring gives -1 for it.
  if (strPattern[0] == 0) return -1;
  const CHAR *pchFound = std::strstr(str, strPattern);
  return pchFound != nullptr ? INDEX(pchFound - str) : -1;
}

INDEX strFindSubstringReverse(const CHAR *str, const CHAR *strPattern) {
  return FindSubstring<SameNoCase>(str, strPattern, TRUE);
}

INDEX strFindFirstOf(const CHAR *str, const CHAR *strSet) { return FindBySet(str, strSet, TRUE, FALSE); }

INDEX strFindFirstNotOf(const CHAR *str, const CHAR *strSet) { return FindBySet(str, strSet, FALSE, FALSE); }

INDEX strFindLastNotOf(const CHAR *str, const CHAR *strSet) { return FindBySet(str, strSet, FALSE, TRUE); }
