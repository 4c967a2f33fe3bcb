// Ini files: a header [[Identifier]], sections [Section] and key lines
// Key=Value; a key ending in "$" holds a text that the translation tables
// may replace.

#include "installer/actions/shown_paths.h"
#include "installer/installer_instance.h"

#include "core/errors/exception.h"
#include "core/files/file_listing.h"
#include "core/files/stream.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/text/compare.h"

#include <algorithm>

namespace {
BOOL IsIdentifier(const CString &str) {
  if (str.IsEmpty()) return FALSE;
  for (const CHAR *pch = str.Text(); *pch != 0; pch++) {
    const CHAR ch = *pch;
    const BOOL bOk =
        (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_' || ch == '.';
    if (!bOk) return FALSE;
  }
  return TRUE;
}

// The text between a prefix and a suffix of the line, when it has both and
// they do not overlap.
BOOL Enclosed(const CString &strLine, const CHAR *strOpen, const CHAR *strClose, CString &strInside) {
  const INDEX ctOpen = INDEX(strlen(strOpen)), ctClose = INDEX(strlen(strClose));
  const INDEX ctLine = strLine.Length();
  if (ctLine < ctOpen + ctClose) return FALSE;
  if (strncmp(strLine.Text(), strOpen, size_t(ctOpen)) != 0) return FALSE;
  if (strcmp(strLine.Text() + ctLine - ctClose, strClose) != 0) return FALSE;
  strInside = strMid(strLine, ctOpen, ctLine - ctOpen - ctClose);
  return TRUE;
}

// Every backslash followed by "n" or "N" becomes a line feed.
void ReplaceLineFeeds(CString &strValue) { strReplaceAll(strValue, "\\n", "\n"); }
}  // namespace

void CInstallerInstance::LoadIniFile(const CHAR *strPath, BOOL bRetranslateOnly) {
  conLog("Loading ini file: %1\n", insQuotedPath(strPath));
  CStream strm;
  strm.Open(strPath, "r");
  strm.DetectTextEncoding();
  CString strIdentifier;
  BOOL bHeader = FALSE;
  CString strSection;
  INDEX iLine = 0;
  while (!strm.IsAtEOF()) {
    BOOL bHeldNul = FALSE;
    CString strLine = strm.ReadLine(bHeldNul);
    iLine++;
    // The rest of such a line would be lost without a word.
    if (bHeldNul) excThrowF("%1(%2): line holds a NUL character.\n", strPath, iLine);
    strTrimSpaces(strLine);
    if (strLine.IsEmpty() || strLine.CharAt(0) == '#') continue;

    CString strInside;
    if (Enclosed(strLine, "[[", "]]", strInside)) {
      if (bHeader) excThrowF("%1(%2): duplicate tag file header.\n", strPath, iLine);
      if (!IsIdentifier(strInside)) {
        excThrowF("%1(%2): invalid tag file header identifier '%3'.\n", strPath, iLine, strInside);
      }
      strIdentifier = strInside;
      bHeader = TRUE;
      continue;
    }
    if (!bHeader) excThrowF("%1(%2): missing installer tag file identifier.\n", strPath, iLine);
    if (Enclosed(strLine, "[", "]", strInside)) {
      if (!IsIdentifier(strInside)) {
        excThrowF("%1(%2): invalid tag file section identifier '%3'.\n", strPath, iLine, strInside);
      }
      strSection = strInside;
      continue;
    }

    // Key line: split at the first "="; without one the key is empty.
    const CHAR *pchEquals = strchr(strLine.Text(), '=');
    CString strKey, strValue;
    if (pchEquals != nullptr) {
      strKey = strLeft(strLine, INDEX(pchEquals - strLine.Text()));
      strValue = pchEquals + 1;
    }
    const BOOL bTranslatable = strKey.Length() > 0 && strKey.CharAt(strKey.Length() - 1) == '$';
    if (bTranslatable) strDeleteTail(strKey, 1);
    strTrimSpaces(strKey);
    if (!IsIdentifier(strKey)) excThrowF("%1(%2): invalid tag name '%3'.\n", strPath, iLine, strKey);
    strTrimSpaces(strValue);
    ReplaceLineFeeds(strValue);
    const CString strName = strSection.IsEmpty() ? strKey : strSection + "." + strKey;
    if (bTranslatable) {
      const CString strMessage = strIdentifier + "." + strName + "=" + strValue;
      strValue = strTranslate(strMessage.Text());
    } else if (bRetranslateOnly) {
      continue;
    }
    SetSetting(strName, strValue);
  }
}

void CInstallerInstance::LoadIniFiles(BOOL bRetranslateOnly) {
  CStaticStackArray<CString> astrFiles = filFindFiles("", "*.ini");
  // Only files: a folder's name ends with "/".
  INDEX ctFiles = 0;
  for (INDEX i = 0; i < astrFiles.Count(); i++) {
    const CString &strFile = astrFiles[i];
    if (strFile.IsEmpty() || strFile.CharAt(strFile.Length() - 1) == '/') continue;
    astrFiles[ctFiles++] = strFile;
  }
  if (ctFiles == 0) return;
  CString *pstrFiles = &astrFiles[0];
  std::sort(pstrFiles, pstrFiles + ctFiles,
            [](const CString &strA, const CString &strB) { return strCompareNoCase(strA, strB) < 0; });
  for (INDEX i = 0; i < ctFiles; i++) LoadIniFile(astrFiles[i], bRetranslateOnly);
  const CString strCustom = GetSetting("CustomIniFile");
  if (!strCustom.IsEmpty()) LoadIniFile(strCustom, bRetranslateOnly);
}
