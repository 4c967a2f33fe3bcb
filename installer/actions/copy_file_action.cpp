#include "installer/actions/copy_file_action.h"

#include "installer/actions/shown_paths.h"
#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "installer/actions/own_entries.h"
#include "installer/actions/linked_names.h"
#include "installer/installer_instance.h"
#include "os/os_file.h"

#include <algorithm>
#include <cerrno>

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;

namespace {
constexpr SLONG CFA_BLOCK_SIZE = 65536;
// Streams address their bytes with signed 32-bit positions.
constexpr SQUAD CFA_STREAM_LIMIT = 0x7FFFFFFF;
constexpr const CHAR *CFA_UNINSTALLER = "Bin/Uninstall.exe";

// The uninstaller is the installer's own image: it is always executable.
BOOL IsUninstaller(const CHAR *strDestination) { return strHasSuffix(strDestination, CFA_UNINSTALLER); }

SQUAD Min(SQUAD a, SQUAD b) { return a < b ? a : b; }
}  // namespace

BOOL insIsUninstallerCopy(CInstallAction *pia) {
  const CInstallActionCopyFile *piaCopy = dynamic_cast<CInstallActionCopyFile *>(pia);
  return piaCopy != nullptr && IsUninstaller(piaCopy->ia_strDstFile);
}

CInstallActionCopyFile::CInstallActionCopyFile(void)
    : ia_iDiskNo(-1),
      ia_sqApproxSize(0),
      ia_sqMaxSize(0x7FFFFFFF),
      ia_iPlaced(-1),
      ia_sqPlacedSize(-1),
      ia_sqPlacedTime(-1) {}

// clang-format off
MD_DECLARATIONS(Installer) {
  MD_CLASS(CInstallActionCopyFile, CInstallAction, 3)
    MD_MEMBER(CString, ia_strSrcFile, 1, 0)
    MD_MEMBER(CString, ia_strDstFile, 2, 0)
    MD_MEMBER(CInstallActionCreateDirectory, ia_iaCreateDir, 3, 0)
    MD_MEMBER(INDEX, ia_iDiskNo, 4, 0)
    MD_MEMBER(SQUAD, ia_sqApproxSize, 5, 0)
    MD_MEMBER(SQUAD, ia_sqMaxSize, 6, 0)
    MD_MEMBER(CString, ia_strBackupFile, 7, 0)
    MD_MEMBER(INDEX, ia_iPlaced, 8, 0)
    MD_MEMBER(SQUAD, ia_sqPlacedSize, 9, 0)
    MD_MEMBER(SQUAD, ia_sqPlacedTime, 10, 0)
  MD_END_CLASS()
}  // clang-format on

void CInstallActionCopyFile::Set(const CHAR *strSource, const CHAR *strDestination, INDEX iDiskNo) {
  ia_strSrcFile = strSource;
  ia_strDstFile = strDestination;
  ia_iDiskNo = iDiskNo;
  ia_iaCreateDir.SetPath(strGetPath(strDestination));
}

CString CInstallActionCopyFile::GetDescription(void) {
  return strPrintF(strTranslate("ZODUInstaller.CopyingFile=Copying %1..."),
                   strGetFileName(ia_strDstFile) + strGetFileExt(ia_strDstFile));
}

FLOAT CInstallActionCopyFile::GetApproximatedLength(void) {
  SQUAD sqSize = filGetFileSize(ia_strSrcFile);
  if (sqSize <= 0) {
    if (ia_sqApproxSize > 0) {
      sqSize = ia_sqApproxSize;
    } else {
      sqSize = strGetFileExt(ia_strSrcFile) == ".gro" ? 104857600 : 1048576;
    }
  }
  sqSize = Min(sqSize, ia_sqMaxSize);
  const SQUAD sqMiB = sqSize / 1024 / 1024;
  return FLOAT(sqMiB < 1 ? 1 : sqMiB);
}

void CInstallActionCopyFile::Do(void) {
  // Nothing is placed, and no folder made, until the checks pass.
  ia_iPlaced = 0;
  ia_iaCreateDir.ia_strPathFound = ia_iaCreateDir.ia_strPath;
  insRequireInstallPath(ia_strDstFile);
  // The uninstaller's name is the installer's own: a link there is refused
  // like one at the record's.
  if (IsUninstaller(ia_strDstFile)) insRefuseLinkAt(ia_strDstFile);
  ia_iaCreateDir.Do();
  conLog("Copying file %1 to %2.\n", insQuotedPath(ia_strSrcFile.Text()), insQuotedPath(ia_strDstFile.Text()));
  ia_iPlaced = 0;
  ia_strBackupFile.Clear();
  ia_sqPlacedSize = -1;
  ia_sqPlacedTime = -1;

  if (ia_iDiskNo > 0 && !filFileExists(ia_strSrcFile)) {
    ReportProgress(0.0f);
    CInstallerInstance *pins = insGetInstance();
    if (pins == nullptr || !pins->AskForDisk(ia_iDiskNo)) {
      // A confirmed cancel rolls the installation back; a declined one goes
      // on, and the file it lacks is an error the user decides about.
      if (!ReportProgress(0.0f)) return;
      throw CFileException(strTranslate("ZODUInstaller.ErrorMissingSource=The file to install is missing."),
                           ia_strSrcFile);
    }
  }

  // The copy grows under a name of its own and takes the destination's
  // place only once whole, so no cut or corrupt file is ever left as if
  // installed, and the file it replaces is kept until then.
  const CString strTemporary = insPartFileName(ia_strDstFile);
  // The folder was just made or found: its name on disk is looked up once,
  // not again for every step of the copy.
  const CString strFolderOnDisk = filGetDiskPath(strGetPath(ia_strDstFile));
  if (strFolderOnDisk.IsEmpty()) {
    insThrowFileError("ZODUInstaller.FileErrorCreateFile=Cannot create the file", filVirtualToNativePath(ia_strDstFile),
                      ENOENT);
  }
  const CString strTemporaryOnDisk = strFolderOnDisk + strGetFileNameExt(strTemporary);
  BOOL bWhole = FALSE;
  try {
    bWhole = CopyInto(strTemporaryOnDisk);
  } catch (CException &) {
    osDeleteFile(strTemporaryOnDisk);
    throw;
  }
  if (!bWhole) {
    osDeleteFile(strTemporaryOnDisk);
    return;
  }

  // The uninstaller must run; payload programs and scripts stay executable.
  // Nothing else is taken from the archive.
  const ULONG ulExecute = IsUninstaller(ia_strDstFile) ? 0111 : filGetArchiveFileMode(ia_strSrcFile) & 0111;
  if (ulExecute != 0) osSetFileMode(strTemporaryOnDisk, 0644 | ulExecute);
  // What the file is when placed: the rename keeps both.
  OsFileInfo ofiPlaced;
  const BOOL bStamped = osGetFileInfo(strTemporaryOnDisk, ofiPlaced, FALSE) == 0;

  try {
    // An earlier installation's uninstaller is kept like any file: a
    // rolled-back installation over it must leave it able to uninstall.
    ia_strBackupFile = insKeepReplacedFile(ia_strDstFile);
    insPlaceFile(strTemporary, ia_strDstFile);
  } catch (CException &) {
    osDeleteFile(strTemporaryOnDisk);
    // A kept original goes straight back, so a retry starts from the same state.
    if (!ia_strBackupFile.IsEmpty() && !filFileExistsOnDisk(ia_strDstFile)) {
      osRenameNoReplace(filGetDiskPath(ia_strBackupFile), filVirtualToNativePath(ia_strDstFile));
    }
    ia_strBackupFile.Clear();
    throw;
  }
  ia_iPlaced = 1;
  if (bStamped) {
    ia_sqPlacedSize = ofiPlaced.ofi_slSize;
    ia_sqPlacedTime = ofiPlaced.ofi_slModifiedSec * 1000000000 + ofiPlaced.ofi_slModifiedNsec;
  }
}

BOOL CInstallActionCopyFile::ChangedSincePlaced(void) {
  if (ia_sqPlacedSize < 0 || ia_sqPlacedTime < 0) return FALSE;
  OsFileInfo ofi;
  if (osGetFileInfo(filVirtualToNativePath(ia_strDstFile), ofi, FALSE) != 0 || ofi.ofi_bDirectory || ofi.ofi_bSymlink) {
    return FALSE;
  }
  return ofi.ofi_slSize != ia_sqPlacedSize ||
         ofi.ofi_slModifiedSec * 1000000000 + ofi.ofi_slModifiedNsec != ia_sqPlacedTime;
}

BOOL CInstallActionCopyFile::CopyInto(const CHAR *strTemporaryOnDisk) {
  // Streams are 32-bit: a larger file is refused before anything is written.
  const SQUAD sqSourceSize = filGetFileSize(ia_strSrcFile);
  if (sqSourceSize > CFA_STREAM_LIMIT) {
    throw CFileException(
        strTranslate("ZODUInstaller.ErrorFileTooLarge=The file is too large to install (2 GiB or more)."),
        ia_strSrcFile);
  }
  CStream strmSource;
  strmSource.Open(ia_strSrcFile, "r");
  // Written straight to the file: nothing of it counts before it is renamed
  // into place, so it is not made durable file by file (which cost a journal
  // commit per payload file); the record action makes the installation
  // durable as a whole before it stores the record.
  // A new file of its own: never through a link at the part's name.
  SLONG hTarget = osFileOpen(strTemporaryOnDisk, OFM_CREATENEW);
  OsFileInfo ofiInTheWay;
  if (hTarget == -EEXIST && osGetFileInfo(strTemporaryOnDisk, ofiInTheWay, FALSE) == 0) {
    // A part a killed run of the same process number left is this
    // installation's own and goes; a link is refused by its name.
    if (ofiInTheWay.ofi_bSymlink) {
      insThrowFileError("ZODUInstaller.FileErrorPartFile=Refusing the part file", strTemporaryOnDisk, ELOOP);
    }
    if (!ofiInTheWay.ofi_bDirectory && osDeleteFile(strTemporaryOnDisk) == 0) {
      hTarget = osFileOpen(strTemporaryOnDisk, OFM_CREATENEW);
    }
  }
  // Errors name the file the user knows, not the name it grows under.
  const CString strShownName = filVirtualToNativePath(ia_strDstFile);
  if (hTarget < 0) {
    insThrowFileError("ZODUInstaller.FileErrorCreateFile=Cannot create the file", strShownName, -hTarget);
  }
  const SQUAD sqTotal = Min(SQUAD(strmSource.GetSize()), ia_sqMaxSize);
  // On the stack: the heap maps a block of this size on its own, and
  // unmapping it after every file of a payload of thousands cost more than
  // copying the file.
  UBYTE aubBlock[CFA_BLOCK_SIZE];
  BOOL bWhole = TRUE;
  try {
    SQUAD sqDone = 0;
    while (sqDone < sqTotal) {
      const SLONG slBlock = SLONG(Min(CFA_BLOCK_SIZE, sqTotal - sqDone));
      strmSource.Read(aubBlock, slBlock);
      const SLONG slError = osFileWriteAt(hTarget, aubBlock, size_t(slBlock), sqDone);
      if (slError != 0) insThrowFileError("ZODUInstaller.FileErrorWrite=Cannot write the file", strShownName, slError);
      const FLOAT fDone = FLOAT(DOUBLE(sqDone) / DOUBLE(sqTotal));
      sqDone += slBlock;
      if (!ReportProgress(fDone)) {
        bWhole = FALSE;
        break;
      }
    }
  } catch (CException &) {
    osFileClose(hTarget);
    throw;
  }
  const SLONG slCloseError = osFileClose(hTarget);
  if (slCloseError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorWrite=Cannot write the file", strShownName, slCloseError);
  }
  strmSource.Close();
  return bWhole;
}

void CInstallActionCopyFile::Undo(void) {
  ReportProgress(0.0f);
  conLog("Deleting file %1.\n", insQuotedPath(ia_strDstFile.Text()));
  // Nothing placed, nothing to delete: a copy refused before it wrote
  // anything leaves whatever lies at its path alone.
  if (ia_iPlaced != 0) {
    insRequireUndoPath(ia_strDstFile);
    insRequireOwnFile(ia_strDstFile, ia_sqPlacedSize, ia_sqPlacedTime);
    const BOOL bKeptOriginal = !insOwnBackupOf(ia_strDstFile, ia_strBackupFile).IsEmpty();
    if (insPlacedFileTakenBack(ia_strDstFile, bKeptOriginal)) {
      // Nothing of it to remove: what is there is the user's.
    } else if (ChangedSincePlaced()) {
      KeepChangedFile(bKeptOriginal);
    } else {
      insRemovePlacedFile(ia_strDstFile, bKeptOriginal);
    }
    ia_iPlaced = 0;
    ia_strBackupFile.Clear();
  }
  ia_iaCreateDir.Undo();
  ReportProgress(1.0f);
}

void CInstallActionCopyFile::KeepChangedFile(BOOL bKeptOriginal) {
  CString strKept = ia_strDstFile;
  // The original it replaced comes back, when it is there; the changed file
  // goes beside it.
  if (bKeptOriginal && filFileExistsOnDisk(insBackupFileName(ia_strDstFile))) {
    strKept = insChangedFileName(ia_strDstFile);
    const SLONG slError = osRenameNoReplace(filVirtualToNativePath(ia_strDstFile), filVirtualToNativePath(strKept));
    if (slError != 0) {
      insThrowFileError("ZODUInstaller.FileErrorKeepChanged=Cannot keep the changed file beside its original", strKept,
                        slError);
    }
    insRemovePlacedFile(ia_strDstFile, TRUE);
  }
  conWarning("Keeping %1: it changed since the installation wrote it.\n", insQuotedPath(strKept.Text()));
  insKeptChangedFiles().push_back(strKept);
}
