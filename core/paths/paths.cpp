/*
 * Splits virtual paths by searching backwards for the last "/" or ".", and checks file names
 * against a table of allowed characters. The name and extension functions cut the folder off
 * first, so a dot in a folder name does not affect them.
 */
#include "core/paths/paths.h"

#include "core/text/text.h"

namespace {
// Compared without case, so "W" passes through "w".
const char *const _strFileNameChars =
    " !#$%&'()+,-.0123456789;=@ABCDEFGHIJKLMNOPQRSTUVXYZ[]^_`abcdefghijklmnopqrstuvwxyz{}~";
}  // namespace

CString strGetPath(const char *strPath) {
  const INDEX iSlash = strFindCharReverse(strPath, '/');
  if (iSlash < 0) return CString();
  return strLeft(strPath, iSlash + 1);
}

CString strGetFileNameExt(const char *strPath) {
  CString strName = strPath;
  const CString strFolder = strGetPath(strPath);
  // What strGetPath returned is the exact start of the path, so removing it as a prefix leaves the
  // name.
  if (!strIsEmpty(strFolder)) strRemovePrefix(strName, strFolder);
  return strName;
}

CString strGetFileName(const char *strPath) {
  const CString strName = strGetFileNameExt(strPath);
  const INDEX iDot = strFindCharReverse(strName, '.');
  if (iDot < 0) return strName;
  // Only the last extension goes: "a.b.tex" gives "a.b", and ".cfg" gives an empty name.
  return strLeft(strName, iDot);
}

CString strGetFileExt(const char *strPath) {
  const CString strName = strGetFileNameExt(strPath);
  const INDEX iDot = strFindCharReverse(strName, '.');
  if (iDot < 0) return CString();
  // The dot is counted in: for "b.tex" the length 5 minus 1 keeps ".tex".
  return strRight(strName, strLen(strName) - iDot);
}

CString strGetLastDirName(const char *strPath) {
  const INDEX ctLen = strLen(strPath);
  if (ctLen == 0 || strPath[ctLen - 1] != '/') return CString();
  // Without its final "/" the path "a/b/" is "a/b"; the slash at 1 leaves 3 - 1 - 1 = 1 character,
  // "b".
  CString strFolder = strLeft(strPath, ctLen - 1);
  const INDEX iSlash = strFindCharReverse(strFolder, '/');
  if (iSlash < 0) return strFolder;
  return strRight(strFolder, strLen(strFolder) - iSlash - 1);
}

CString strRemoveExt(const char *strPath) {
  // Searches the whole path, folders included, so "v1.2/start" gives "v1".
  const INDEX iDot = strFindCharReverse(strPath, '.');
  if (iDot < 0) return CString(strPath);
  return strLeft(strPath, iDot);
}

BOOL strIsValidFileNameChar(CHAR ch) {
  // Tested apart, so the answer for the terminator does not depend on how the search treats it.
  if (ch == 0) return FALSE;
  return strFindChar(_strFileNameChars, ch) >= 0;
}

BOOL strIsValidFileName(const char *strName) {
  for (const char *pch = strName; *pch != 0; pch++) {
    if (!strIsValidFileNameChar(*pch)) return FALSE;
  }
  return TRUE;
}
