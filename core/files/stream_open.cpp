#include "core/errors/exception.h"
#include "core/files/archive_table.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/file_settings.h"
#include "core/files/file_stream.h"
#include "core/files/stream.h"
#include "core/files/zip_entry_reader.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "core/translation/translation.h"

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;
using QuorvelEngine::CSimpleException;

BOOL CStream::OpenOnDisk(const CHAR *strPath, const CHAR *strMode) {
  if (fil_bReportFileOpen) conInfo("FIL: Opening file on disk '%1' (%2).\n", strPath, strMode);
  // Modules are not files: their names stand for the libraries the module
  // loader finds itself.
  if (strCompareNoCase(strGetFileExt(strPath), ".module") == 0) {
    InstallImp(new CDummyStreamImp(strPath));
    return TRUE;
  }
  CFileStreamWin32 *pfs = new CFileStreamWin32();
  try {
    pfs->Open(strPath, strConcat(strMode, "b"));
  } catch (CException &) {
    delete pfs;
    // A new file is made on the disk or not at all: why it was not is
    // what the caller reports.
    if (strMode[0] == 'n') throw;
    return FALSE;
  }
  InstallImp(pfs);
  return TRUE;
}

BOOL CStream::OpenFromArchive(const CHAR *strPath) {
  if (fil_bReportFileOpen) conInfo("FIL: Opening file from zip '%1'.\n", strPath);
  CArchiveTable *pat = filGetArchiveTable();
  if (pat == nullptr) return FALSE;
  CStreamImp *pimp = nullptr;
  try {
    pimp = pat->OpenEntry(strPath);
  } catch (CZipDamagedException &) {
    // The entry is there but lost its data: that is said, not "not found".
    throw;
  } catch (CException &) {
    return FALSE;
  }
  if (pimp == nullptr) return FALSE;
  InstallImp(pimp);
  return TRUE;
}

void CStream::Open(const CHAR *strPath, const CHAR *strMode) {
  if (fil_iReportStats >= 2) conLog("open: %1\n", strPath);
  if (strIsEmpty(strPath))
    throw CSimpleException(strTranslate("ZODUStream.EmptyFileName=Must provide filename to open!"));
  SetEncodingANSI();

  const BOOL bRead = strCompareNoCase(strMode, "r") == 0;
  // "n" writes a new file, made only where nothing (not even a symbolic
  // link) has the name; a failure is thrown with its reason.
  const BOOL bNew = strCompareNoCase(strMode, "n") == 0;
  const BOOL bWrite = strCompareNoCase(strMode, "w") == 0 || strCompareNoCase(strMode, "a") == 0 || bNew;
  if (!bRead && !bWrite) {
    throw CFileException(
        strTranslate("ZODUStream.InvalidModeSelection=Invalid mode selection! ([r | w | a] supported.)"), strPath);
  }
  if (bWrite) {
    if (filFileExists(strPath) && filIsFileReadOnly(strPath)) {
      throw CFileException(strTranslate("ZODUStream.CannotWriteToReadOnly=Could not write to read-only file!"),
                           strPath);
    }
    filCreateDirectoryPath(strGetPath(strPath));
  }

  // Without a chosen locale the locale folder holds no copy of anything. A
  // module name counts as existing anywhere, so it would always be taken
  // from the locale folder, where no module can be loaded from.
  // (The name's extension is ".module" exactly when the path ends so.)
  CString strLocalised;
  const CHAR *strOpen = strPath;
  if (!str_strCurrentLocale.IsEmpty() && !strHasSuffix(strPath, ".module")) {
    strLocalised = strGetLocaleFolder() + strPath;
    if (filFileExists(strLocalised)) strOpen = strLocalised;
  }

  const BOOL bInArchive = bWrite || filFileExistsInArchive(strOpen);
  const BOOL bOnDisk = bWrite || filFileExistsOnDisk(strOpen);
  auto TryDisk = [&]() { return bOnDisk && OpenOnDisk(strOpen, strToLowerCopy(strMode)); };
  BOOL bOpened = FALSE;
  if (fil_bPreferZips) {
    bOpened = (bInArchive && OpenFromArchive(strOpen)) || TryDisk();
  } else {
    bOpened = TryDisk() || (bInArchive && OpenFromArchive(strOpen));
  }
  if (!bOpened) throw CFileException(strTranslate("ZODUStream.CannotOpenFile=Could not open file!"), strOpen);
}
