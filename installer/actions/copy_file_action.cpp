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
#include "installer/actions/door.h"
#include "installer/actions/own_entries.h"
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
  insDoorRequireWay(ia_strDstFile);
  // The uninstaller's name is the installer's own: a link there is refused
  // like one at the record's.
  if (IsUninstaller(ia_strDstFile)) insDoorRefuseLinkAt(ia_strDstFile);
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
  const CString strTemporary = ia_strPartFile.IsEmpty() ? insFreePartFileName(ia_strDstFile) : ia_strPartFile;
  ia_strPartFile.Clear();
  // Errors name the file the user knows, not the name it grows under.
  const CString strShownName = filVirtualToNativePath(ia_strDstFile);
  if (strTemporary.IsEmpty()) {
    insThrowFileError("ZODUInstaller.FileErrorCreateFile=Cannot create the file", strShownName, EEXIST);
  }
  const InsDoorName dnTemporary =
      insDoorRequireOwn("ZODUInstaller.FileErrorCreateFile=Cannot create the file", strTemporary);
  // The uninstaller must run; payload programs and scripts stay executable.
  // Nothing else is taken from the archive.
  const ULONG ulExecute = IsUninstaller(ia_strDstFile) ? 0111 : filGetArchiveFileMode(ia_strSrcFile) & 0111;
  BOOL bWhole = FALSE;
  BOOL bMade = FALSE;
  try {
    bWhole = CopyInto(dnTemporary, 0644 | ulExecute, strShownName, bMade);
  } catch (CException &) {
    if (bMade) dnTemporary.dn_phf->DeleteFile(dnTemporary.dn_strName, nullptr);
    throw;
  }
  if (!bWhole) {
    dnTemporary.dn_phf->DeleteFile(dnTemporary.dn_strName, nullptr);
    return;
  }
  // What the file is when placed: the rename keeps both.
  OsFileInfo ofiPlaced;
  // The destination's name is resolved once, where what it replaces is
  // kept: the file then takes that very name.
  InsDoorName dn;
  try {
    // An earlier installation's uninstaller is kept like any file: a
    // rolled-back installation over it must leave it able to uninstall.
    ia_strBackupFile = insKeepReplacedFile(ia_strDstFile, dn);
    insPlaceFile(dnTemporary, dn, ia_strBackupFile, ia_iaCreateDir, ofiPlaced);
  } catch (CException &) {
    dnTemporary.dn_phf->DeleteFile(dnTemporary.dn_strName, nullptr);
    // A kept original goes straight back, so a retry starts from the same state.
    InsDoorName dnBackup;
    if (!ia_strBackupFile.IsEmpty() && dn.dn_phf != nullptr && insDoorFindOwn(ia_strBackupFile, dnBackup) == 0) {
      dn.dn_phf->Rename(dnBackup.dn_strName, dn.dn_strName, FALSE);
    }
    ia_strBackupFile.Clear();
    throw;
  }
  ia_iPlaced = 1;
  const OsFileStamp ofs = osStampOf(ofiPlaced);
  ia_sqPlacedSize = ofs.ofs_slSize;
  ia_sqPlacedTime = ofs.ofs_slTime;
}

BOOL CInstallActionCopyFile::ChangedSincePlaced(void) {
  if (ia_sqPlacedSize < 0 || ia_sqPlacedTime < 0) return FALSE;
  InsDoorName dn;
  OsFileInfo ofi;
  if (insDoorFind(ia_strDstFile, dn) != 0 || dn.dn_phf->GetInfo(dn.dn_strName, ofi) != 0 || ofi.ofi_bDirectory ||
      ofi.ofi_bSymlink) {
    return FALSE;
  }
  return !osStampMatches(PlacedStamp(), ofi);
}

OsFileStamp CInstallActionCopyFile::PlacedStamp(void) const {
  OsFileStamp ofs;
  ofs.ofs_slSize = ia_sqPlacedSize;
  ofs.ofs_slTime = ia_sqPlacedTime;
  return ofs;
}

BOOL CInstallActionCopyFile::CopyInto(const InsDoorName &dnTemporary, ULONG ulMode, const CString &strShownName,
                                      BOOL &bMade) {
  // The open stream tells the size: looking the source up for it as well
  // cost a search of its folder per file. Streams are 32-bit and refuse a
  // larger file themselves; only then is the disk asked why, so such a file
  // is still refused as too large before anything is written.
  CStream strmSource;
  try {
    strmSource.Open(ia_strSrcFile, "r");
  } catch (CException &) {
    if (filGetFileSize(ia_strSrcFile) > CFA_STREAM_LIMIT) {
      throw CFileException(
          strTranslate("ZODUInstaller.ErrorFileTooLarge=The file is too large to install (2 GiB or more)."),
          ia_strSrcFile);
    }
    throw;
  }
  // Written straight to the file: nothing of it counts before it is renamed
  // into place, so it is not made durable file by file (which cost a journal
  // commit per payload file); the record action makes the installation
  // durable as a whole before it stores the record.
  // A new file of its own, with its mode set on what was made: never through
  // a link at the part's name, nor into a file someone else put there.
  const SLONG hTarget = dnTemporary.dn_phf->CreateFile(dnTemporary.dn_strName, ulMode);
  if (hTarget < 0) {
    insThrowFileError("ZODUInstaller.FileErrorCreateFile=Cannot create the file", strShownName, -hTarget);
  }
  bMade = TRUE;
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
    const CString strBackup = insOwnBackupOf(ia_strDstFile, ia_strBackupFile);
    if (insPlacedFileTakenBack(ia_strDstFile, strBackup)) {
      // Nothing of it to remove: what is there is the user's.
    } else if (ChangedSincePlaced()) {
      KeepChangedFile(strBackup);
    } else {
      const OsFileStamp ofs = PlacedStamp();
      insRemovePlacedFile(ia_strDstFile, strBackup, &ofs);
    }
    ia_iPlaced = 0;
    ia_strBackupFile.Clear();
  }
  ia_iaCreateDir.Undo();
  ReportProgress(1.0f);
}

void CInstallActionCopyFile::KeepChangedFile(const CString &strBackup) {
  CString strKept = ia_strDstFile;
  // The original it replaced comes back, when it is there; the changed file
  // goes beside it.
  InsDoorName dn, dnBackup;
  OsFileInfo ofi;
  if (!strBackup.IsEmpty() && insDoorFindOwn(strBackup, dnBackup) == 0 &&
      dnBackup.dn_phf->GetInfo(dnBackup.dn_strName, ofi) == 0) {
    strKept = insDoorFreeDerivedName(ia_strDstFile, INS_CHANGED_SUFFIX);
    if (strKept.IsEmpty()) {
      insThrowFileError("ZODUInstaller.FileErrorKeepChanged=Cannot keep the changed file beside its original",
                        dnBackup.Shown(), EEXIST);
    }
    dn = insDoorRequire("ZODUInstaller.FileErrorKeepChanged=Cannot keep the changed file beside its original",
                        ia_strDstFile);
    const InsDoorName dnKept = insDoorRequireOwn(
        "ZODUInstaller.FileErrorKeepChanged=Cannot keep the changed file beside its original", strKept);
    const SLONG slError = dn.dn_phf->Rename(dn.dn_strName, dnKept.dn_strName, FALSE);
    if (slError != 0) {
      insThrowFileError("ZODUInstaller.FileErrorKeepChanged=Cannot keep the changed file beside its original",
                        dnKept.Shown(), slError);
    }
    insRemovePlacedFile(ia_strDstFile, strBackup, nullptr);
  }
  conWarning("Keeping %1: it changed since the installation wrote it.\n", insQuotedPath(strKept.Text()));
  insKeptChangedFiles().push_back(strKept);
}
