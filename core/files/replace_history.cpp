#include "core/files/replace_history.h"

#include "core/containers/static_array.h"
#include "core/errors/exception.h"
#include "core/files/file_queries.h"
#include "core/files/file_settings.h"
#include "core/files/stream.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/paths/paths.h"

#include <utility>

using QuorvelEngine::CException;

namespace {

constexpr const CHAR *FIL_REPLACE_HISTORY = "ReplaceHistory.txt";

// Read once at start-up, before other threads run; only read afterwards.
struct ReplacementList {
  CStaticArray<CString> rl_astrOld;
  CStaticArray<CString> rl_astrNew;
};

ReplacementList &List(void) {
  static ReplacementList _rl;
  return _rl;
}

// Splits a line into the two names; false (after logging) when malformed.
BOOL ParseLine(const CString &strLine, INDEX iLine, CString &strOld, CString &strNew) {
  if (strLine.CharAt(0) == '"') {
    strScanF(strLine, "%1 %2", strFmt(&strOld, "q"), strFmt(&strNew, "q"));
  } else {
    if (strFindCharExact(strLine, '"') >= 0) {
      conError("ReplaceHistory.txt(%1) : Illegal use of quote character.\n", iLine);
      return FALSE;
    }
    const INDEX iSpace = strFindCharExact(strLine, ' ');
    if (iSpace < 0) {
      conError("ReplaceHistory.txt(%1) : Too few filenames.\n", iLine);
      return FALSE;
    }
    if (strFindCharExact(strLine.Text() + iSpace + 1, ' ') >= 0) {
      conError("ReplaceHistory.txt(%1) : Too many filenames.\n", iLine);
      return FALSE;
    }
    strSplitAt(strLine, iSpace, strOld, strNew);
  }
  if (strOld.IsEmpty() || strNew.IsEmpty()) {
    conError("ReplaceHistory.txt(%1) : Invalid filename.\n", iLine);
    return FALSE;
  }
  return TRUE;
}

CString Normalised(CString str) {
  strTrimSpaces(str);
  strReplaceAllExact(str, "\\", "/");
  return str;
}

}  // namespace

void filLoadReplaceHistory(void) {
  ReplacementList &rl = List();
  rl.rl_astrOld.Clear();
  rl.rl_astrNew.Clear();
  if (!filFileExists(FIL_REPLACE_HISTORY)) return;
  INDEX ctPairs = 0;
  // The byte-order mark stands on the first line.
  INDEX iLine = 1;
  // A damaged list (an archive entry that cannot be read on, a stream
  // fault) must not end start-up: the fault is reported with the line it
  // stopped at, and the pairs read before it apply.
  try {
    CStream strm;
    strm.Open(FIL_REPLACE_HISTORY, "r");
    strm.DetectTextEncoding();
    const SLONG slStart = strm.GetPos();
    INDEX ctLines = 0;
    while (!strm.IsAtEOF()) {
      iLine = ctLines + 1;
      strm.ReadLine();
      ctLines++;
    }

    rl.rl_astrOld.New(ctLines);
    rl.rl_astrNew.New(ctLines);
    strm.SetPos(slStart);
    for (iLine = 1; iLine <= ctLines; iLine++) {
      const CString strLine = strm.ReadLine();
      if (strLine.IsEmpty()) continue;
      CString strOld, strNew;
      if (!ParseLine(strLine, iLine, strOld, strNew)) continue;
      rl.rl_astrOld[ctPairs] = Normalised(std::move(strOld));
      rl.rl_astrNew[ctPairs] = Normalised(std::move(strNew));
      ctPairs++;
    }
  } catch (CException &ex) {
    conError("ReplaceHistory.txt(%1) : %2\n", iLine, ex.GetMessage());
  }
  rl.rl_astrOld.Resize(ctPairs);
  rl.rl_astrNew.Resize(ctPairs);
}

namespace {
// The name's extension is ".wld", in any case. Every stock lookup asks, so
// the test builds no strings: a name ending in ".wld" has that extension.
BOOL EndsWithWorldExtension(const CHAR *strName) {
  const INDEX ctLen = strLen(strName);
  return ctLen >= 4 && strCompareNoCase(strName + ctLen - 4, ".wld") == 0;
}
}  // namespace

CString filApplyReplacements(const CHAR *strName) {
  CString strResult;
  filApplyReplacementsTo(strName, strResult);
  return strResult;
}

void filApplyReplacementsTo(const CHAR *strName, CString &strResult) {
  // Asked before the result changes: the name may be the result's own text.
  const BOOL bWorld = (md_bAllowRawLoading & 1) != 0 && EndsWithWorldExtension(strName);
  if (strName != strResult.Text()) strResult = strName;
  const ReplacementList &rl = List();
  for (INDEX i = 0; i < rl.rl_astrOld.Count(); i++) {
    const CString &strOld = rl.rl_astrOld[i];
    const CString &strNew = rl.rl_astrNew[i];
    if (strResult == strOld) {
      strResult = strNew;
      continue;
    }
    const INDEX iOldStar = strFindCharExact(strOld, '*');
    const INDEX iNewStar = strFindCharExact(strNew, '*');
    if (iOldStar < 0 || iNewStar < 0) continue;
    const CString strOldPrefix = strLeft(strOld, iOldStar);
    const CString strNewPrefix = strLeft(strNew, iNewStar);
    if (strHasPrefix(strResult, strOldPrefix)) strReplaceFirst(strResult, strOldPrefix, strNewPrefix);
  }
  if (bWorld) {
    strRemoveSuffix(strResult, strGetFileExt(strResult));
    strResult += ".tex";
  }
}

INDEX filGetReplacementCount(void) { return List().rl_astrOld.Count(); }
