/*
 * Tests a name against a pattern list by cutting tokens off a private copy until an empty one
 * comes up, which also happens once the list is used up.
 */
#include "core/paths/pattern_list.h"

#include "core/text/text.h"

CString strCutToken(CString &strList, CHAR chSeparator) {
  const INDEX iSeparator = strFindCharExact(strList, chSeparator);
  if (iSeparator < 0) {
    CString strToken = strList;
    strList.Clear();
    return strToken;
  }
  CString strToken = strLeft(strList, iSeparator);
  strDeleteHead(strList, iSeparator + 1);
  return strToken;
}

BOOL strMatchesPatternList(const char *strName, const char *strPatterns, CHAR chSeparator) {
  CString strList = strPatterns;
  BOOL bIncluded = FALSE;
  for (;;) {
    CString strToken = strCutToken(strList, chSeparator);
    if (strIsEmpty(strToken)) return bIncluded;
    strTrimSpaces(strToken);
    if (strToken.CharAt(0) == '-') {
      if (strMatchWildcards(strName, static_cast<const char *>(strToken) + 1)) return FALSE;
      // An exclusion that does not match counts as an inclusion: "-Thumb*" alone accepts "a.tga".
      // Later exclusions are still tested and can reject the name.
      bIncluded = TRUE;
    } else if (!bIncluded) {
      bIncluded = strMatchWildcards(strName, strToken);
    }
  }
}
