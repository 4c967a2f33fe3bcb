/*
 * Finds, reads, replaces and expands entries in key-value lists by plain text search, without
 * building a table. The lookup accepts a name at the start of the list or between two separators,
 * and the other functions build on that test. The "=" before each value keeps a value from being
 * taken for a name: in "A|=B|" a search for "B" finds nothing.
 */
#include "core/paths/key_value.h"

#include "core/text/text.h"

namespace {
// The index of the name when it is preceded by a separator (not at the start).
INDEX FindInnerKey(const char *strList, const char *strName, const char *strSeparator) {
  // Separators on both sides make the match a whole name. In "A|=1|B|=2|" the pattern "|B|" is
  // found at 4, and adding the separator's length gives the name's index, 5.
  const CString strPattern = strConcatStringText(strConcat(strSeparator, strName), strSeparator);
  const INDEX iFound = strFindSubstring(strList, strPattern);
  if (iFound < 0) return -1;
  return iFound + strLen(strSeparator);
}

BOOL StartsWithKey(const char *strList, const char *strName, const char *strSeparator) {
  return strHasPrefix(strList, strConcat(strName, strSeparator));
}

// The index of the separator at or after iFrom, or -1.
INDEX FindSeparator(const char *strList, INDEX iFrom, const char *strSeparator) {
  // The search starts inside the list, so its result is relative to iFrom and has to be shifted
  // back.
  const INDEX iFound = strFindSubstring(strList + iFrom, strSeparator);
  return iFound < 0 ? -1 : iFrom + iFound;
}
}  // namespace

INDEX strFindKey(const char *strList, const char *strName, const char *strSeparator) {
  // The first name has no separator before it, so the inner search alone would miss it.
  if (StartsWithKey(strList, strName, strSeparator)) return 0;
  return FindInnerKey(strList, strName, strSeparator);
}

CString strGetKeyValue(const char *strList, const char *strName, const char *strSeparator) {
  const INDEX iName = strFindKey(strList, strName, strSeparator);
  if (iName < 0) return CString();
  // For "B" in "A|=1|B|=2|" the name is at 5, its separator at 6, the value at 7 and its end at 9;
  // the cut text "=2" then loses its "=".
  const INDEX iAfterName = FindSeparator(strList, iName + strLen(strName), strSeparator);
  if (iAfterName < 0) return CString();
  const INDEX iValue = iAfterName + strLen(strSeparator);
  // A last value without a closing separator runs to the end of the list.
  const INDEX iEnd = FindSeparator(strList, iValue, strSeparator);
  CString strValue = strMid(strList, iValue, (iEnd < 0 ? strLen(strList) : iEnd) - iValue);
  strRemovePrefix(strValue, "=");
  return strValue;
}

void strRemoveKey(CString &strList, const char *strName, const char *strSeparator) {
  const INDEX ctSeparator = strLen(strSeparator);
  if (StartsWithKey(strList, strName, strSeparator)) {
    // Two cuts remove a first entry: "A|=1|B|=2|" becomes "=1|B|=2|", then "B|=2|".
    strDeleteHead(strList, strLen(strName) + ctSeparator);
    const INDEX iEnd = FindSeparator(strList, 0, strSeparator);
    if (iEnd < 0) {
      strList.Clear();
    } else {
      strDeleteHead(strList, iEnd + ctSeparator);
    }
    return;
  }
  const INDEX iName = FindInnerKey(strList, strName, strSeparator);
  if (iName < 0) return;
  // The name is followed by a separator; the value runs to the next one.
  const INDEX iValue = iName + strLen(strName) + ctSeparator;
  const INDEX iEnd = FindSeparator(strList, iValue, strSeparator);
  // The closing separator goes with the entry, while the one before the name stays as the end of
  // the previous entry. Removing "B" from "A|=1|B|=2|" deletes 5 to 9 and leaves "A|=1|".
  const INDEX iStop = iEnd < 0 ? strLen(strList) : iEnd + ctSeparator;
  strDeleteRange(strList, iName, iStop - iName);
}

void strAddKeyValue(CString &strList, const char *strName, const char *strValue, const char *strSeparator) {
  // Removing first keeps the name from appearing twice. The list must be empty or end with a
  // separator, because the new name is appended directly to it.
  strRemoveKey(strList, strName, strSeparator);
  strList.AppendText(strName);
  strList.AppendText(strSeparator);
  strList.AppendText("=");
  strList.AppendText(strValue);
  strList.AppendText(strSeparator);
}

CString strExpandVariables(const char *strText, const char *strOpen, const char *strClose, const char *strList,
                           const char *strSeparator) {
  CString strResult;
  const INDEX ctOpen = strLen(strOpen);
  const INDEX ctClose = strLen(strClose);
  INDEX iCopied = 0;  // start of the text not yet copied to the result
  INDEX iPos = 0;
  while (strText[iPos] != 0) {
    // Read only after the opening marker has matched, so the index lies within the text or on its
    // terminator.
    const INDEX iNameStart = iPos + ctOpen;
    // The closing marker must come at least one character after the opening one.
    if (strHasPrefixExact(strText + iPos, strOpen) && strText[iNameStart] != 0) {
      // With "%" as both markers, "%A%/x" has its name at 1; the search starts at 2 and finds the
      // closing marker there.
      const INDEX iFound = strFindSubstringExact(strText + iNameStart + 1, strClose);
      if (iFound >= 0) {
        const INDEX iClose = iNameStart + 1 + iFound;
        CString strName = strMid(strText, iNameStart, iClose - iNameStart);
        strTrimSpaces(strName);
        // An unknown name falls through to iPos++, which moves on by one character only, so a
        // marker inside the rejected stretch can still open a name.
        if (!strIsEmpty(strName) && strFindKey(strList, strName, strSeparator) >= 0) {
          strResult.AppendText(strMid(strText, iCopied, iPos - iCopied));
          strResult.AppendText(strGetKeyValue(strList, strName, strSeparator));
          iPos = iClose + ctClose;
          // Scanning goes on in the source text behind the closing marker, which is why inserted
          // values are not expanded again.
          iCopied = iPos;
          continue;
        }
      }
    }
    iPos++;
  }
  // Copies what follows the last replacement, or the whole text when there was none.
  strResult.AppendText(strText + iCopied);
  return strResult;
}
