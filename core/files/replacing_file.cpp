#include "core/files/replacing_file.h"

#include "core/errors/error_codes.h"
#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/native_case.h"
#include "core/files/virtual_paths.h"
#include "core/format/translate.h"
#include "core/paths/paths.h"
#include "os/os_dir.h"
#include "os/os_file.h"

#include <cerrno>

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;

CReplacingFile::~CReplacingFile(void) { Discard(); }

void CReplacingFile::Discard(void) {
  if (rf_strTempPath.IsEmpty()) return;
  try {
    rf_strm.Close();
  } catch (CException &) {
    // The content is thrown away anyway.
  }
  const CString strNative = filGetDiskPath(rf_strTempPath);
  if (!strNative.IsEmpty()) osDeleteFile(strNative);
  rf_strTempPath.Clear();
}

void CReplacingFile::Open(const CHAR *strPath) {
  Discard();
  if (filFileExists(strPath) && filIsFileReadOnly(strPath)) {
    throw CFileException(strTranslate("ZODUStream.CannotWriteToReadOnly=Could not write to read-only file!"), strPath);
  }
  rf_strPath = strPath;
  // Beside the old file, under the name it has on disk, so that the rename
  // stays on one volume.
  rf_strTempPath = filNativeToVirtualPath(filGetDiskPath(strPath)) + ".tmp~";
  // The temporary file is made new, never written through a symbolic link
  // at its name (the content would land in what the link leads to, and the
  // link be renamed into the stored file's place). One a failed run left is
  // its own and goes; a link is refused, by its name.
  const CString strNativeTemp = filVirtualToNativePath(rf_strTempPath);
  OsFileInfo ofi;
  if (osGetFileInfo(strNativeTemp, ofi, FALSE) == 0) {
    if (ofi.ofi_bSymlink) {
      rf_strTempPath.Clear();
      excThrowF("Cannot create the file %1: a symbolic link has its name, and nothing is written through one.",
                strNativeTemp);
    }
    if (!ofi.ofi_bDirectory) osDeleteFile(strNativeTemp);
  }
  try {
    rf_strm.Open(rf_strTempPath, "n");
  } catch (CException &) {
    // Not made here: nothing of it to discard.
    rf_strTempPath.Clear();
    throw;
  }
}

void CReplacingFile::Commit(void) {
  try {
    rf_strm.Close();
  } catch (CException &) {
    Discard();
    throw;
  }
  const CString strNativeTemp = filGetDiskPath(rf_strTempPath);
  const CString strNative = filGetDiskPath(rf_strPath);
  const SLONG slError =
      strNativeTemp.IsEmpty() || strNative.IsEmpty() ? ENOENT : osRenameReplace(strNativeTemp, strNative);
  if (slError != 0) {
    Discard();
    excThrowF(strTranslate("ZODUFileSystemWin32.CannotRenameFile=Cannot rename file %1 to %2. %3"), strNativeTemp,
              strNative, errGetSystemErrorText(slError));
  }
  rf_strTempPath.Clear();
  // The rename itself must survive a crash too; failing that, the data
  // already is where it belongs.
  const CString strFolder = strGetPath(strNative);
  osSyncDirectory(strFolder.IsEmpty() ? "." : strFolder.Text());
}

void filSaveReplacing(const CHAR *strPath, const void *pvData, SLONG ctBytes) {
  CReplacingFile rf;
  rf.Open(strPath);
  rf.rf_strm.Write(pvData, ctBytes);
  rf.Commit();
}
