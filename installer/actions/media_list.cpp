// The media list: one payload file a line, each becoming a copy action.

#include "installer/actions/copy_file_action.h"
#include "installer/actions/installation_data.h"

#include "core/errors/exception.h"
#include "core/files/file_queries.h"
#include "core/files/stream.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "core/text/search.h"
#include "core/text/wildcard.h"
#include "core/translation/translation.h"

namespace {
// A real list names some thousand files; anything far larger is not one.
constexpr SQUAD ML_MAX_LIST_SIZE = 4 * 1024 * 1024;

BOOL IsIgnoredLine(const CString &strLine) {
  return strLine.IsEmpty() || strLine.CharAt(0) == '#' || strLine.CharAt(0) == ';' || strHasPrefix(strLine, "MEDIA =");
}

// The list comes with the installer's data but is read as outside input: no
// line may lead out of the source or the destination folder.
BOOL IsSafeEntry(const CString &strLine, BOOL bHeldNul) {
  return !bHeldNul && strFindSubstring(strLine, "..") < 0 && strFindSubstring(strLine, "\\") < 0;
}
BOOL IsRelativePath(const CString &strPath) { return strPath.CharAt(0) != '/' && strPath.CharAt(0) != '$'; }

// The size text's number times the unit; FALSE when it does not fit in 64
// bits. Text that is no number is the size 0.
BOOL ScanSize(const CString &strSize, SQUAD sqUnit, SQUAD &sqSize) {
  sqSize = 0;
  INDEX i = 0;
  while (strSize.CharAt(i) == ' ') i++;
  for (; strSize.CharAt(i) >= '0' && strSize.CharAt(i) <= '9'; i++) {
    const SQUAD sqDigit = strSize.CharAt(i) - '0';
    if (sqSize > (0x7FFFFFFFFFFFFFFFLL - sqDigit) / 10) return FALSE;
    sqSize = sqSize * 10 + sqDigit;
  }
  if (sqSize > 0x7FFFFFFFFFFFFFFFLL / sqUnit) return FALSE;
  sqSize *= sqUnit;
  return TRUE;
}

void RefuseLine(const CString &strList, const CString &strLine) {
  conError("%1: refused the entry %2: it is not a plain path inside the installation.\n", strList.Text(),
           strFmt(strLine.Text(), "q"));
}
}  // namespace

void insCreateCopyActionsFromFileList(CInstallationData *pid, const CHAR *strFileList, const CHAR *strSourceDirectory,
                                      const CHAR *strDestinationDirectory) {
  if (pid == nullptr) return;
  const CString strList = strFileList;
  const CString strSource = strSourceDirectory;
  const CString strDestination = strDestinationDirectory;
  CStream strm;
  try {
    const SQUAD sqListSize = filGetFileSize(strList);
    if (sqListSize > ML_MAX_LIST_SIZE) {
      throw QuorvelEngine::CFileException("The media list is too large (over 4 MiB).", strList);
    }
    strm.LoadFileToMemory(strList);
    strm.DetectTextEncoding();
  } catch (QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
    return;
  }

  while (!strm.IsAtEOF()) {
    BOOL bHeldNul = FALSE;
    CString strLine;
    try {
      strLine = strm.ReadLine(bHeldNul);
    } catch (QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
      return;
    }
    strTrimSpaces(strLine);
    if (IsIgnoredLine(strLine)) continue;
    if (!IsSafeEntry(strLine, bHeldNul)) {
      RefuseLine(strList, strLine);
      continue;
    }

    CString strPath = strLine;
    CString strFrom = strSource + strLine;
    INDEX iDisk = -1;
    SQUAD sqSize = 0;
    if (strPath.CharAt(0) == '<') {
      strDeleteHead(strPath, 1);
      const CString strDisk = strCutHead(strPath, 1);
      if (strPath.CharAt(0) == ',') {
        strDeleteHead(strPath, 1);
        const INDEX iEnd = strFindSubstring(strPath, ">");
        CString strSize = strCutHead(strPath, iEnd < 0 ? strPath.Length() : iEnd);
        SQUAD sqUnit = 1;
        if (strRemoveSuffix(strSize, "M")) {
          sqUnit = 1048576;
        } else if (strRemoveSuffix(strSize, "k")) {
          sqUnit = 1024;
        }
        if (!ScanSize(strSize, sqUnit, sqSize)) {
          RefuseLine(strList, strLine);
          continue;
        }
      }
      if (strPath.CharAt(0) == '>') strDeleteHead(strPath, 1);
      strFrom = strSource + "Disk" + strDisk + "/" + strPath;
      if (strScanF(strDisk, "%1", &iDisk) < 0 || strDisk.CharAt(0) < '0' || strDisk.CharAt(0) > '9') iDisk = -1;
    }
    if (!IsRelativePath(strPath)) {
      RefuseLine(strList, strLine);
      continue;
    }

    // Files for other languages are not installed.
    if (strMatchWildcards(strPath, "*_???.*")) {
      const CString strName = strGetFileName(strFrom);
      const CString strTag = strRight(strName, 3);
      BOOL bLetters = strTag.Length() == 3;
      for (INDEX i = 0; i < strTag.Length(); i++) {
        const CHAR ch = CHAR(strTag.CharAt(i) | 0x20);
        bLetters &= ch >= 'a' && ch <= 'z';
      }
      if (bLetters && strTag != str_strCurrentLocale) continue;
    }

    CInstallActionCopyFile *pia = new (mdGetType<CInstallActionCopyFile>()) CInstallActionCopyFile;
    pia->Set(strFrom, strDestination + strPath, iDisk);
    pia->ia_sqApproxSize = sqSize;
    pid->AddPendingAction(pia);
  }
}
