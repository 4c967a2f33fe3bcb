#include "installer/actions/installation_data.h"

#include "installer/actions/shown_paths.h"
#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/virtual_paths.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/object_files.h"
#include "core/files/stream.h"
#include "core/meta/types/declare.h"
#include "core/paths/paths.h"
#include "installer/actions/door.h"
#include "installer/actions/own_entries.h"
#include "installer/actions/linked_names.h"
#include "installer/actions/record_file.h"
#include "installer/installer_instance.h"
#include "installer/run_lock.h"
#include "os/os_dir.h"

#include <cerrno>

using QuorvelEngine::CException;

namespace {
// The console channel whose file is the installation's log.
constexpr INDEX INS_LOG_CHANNEL = 3;

void DeleteActions(CDynamicContainer<CInstallAction> &cia) {
  for (INDEX i = 0; i < cia.Count(); i++) memDeleteObject(cia[i]);
  cia.Clear();
}
}  // namespace

// clang-format off
MD_DECLARATIONS(Installer) {
  MD_ENUM(InstallationStatus, 0)
    MD_VALUE(IST_NONE, "None")
    MD_VALUE(IST_INSTALLED, "Installed")
    MD_VALUE(IST_UNINSTALLED, "Uninstalled")
    MD_VALUE(IST_INPROGRESS, "In progress")
    MD_VALUE(IST_ERROR, "Error")
  MD_END_ENUM()

  MD_CLASS(CInstallationData, CObject, 3)
    MD_MEMBER(FLOAT, id_fTotalActionsLength, 3, 0)
    MD_MEMBER(FLOAT, id_fDoneActionsLength, 4, 0)
    MD_MEMBER(CDynamicContainer<CInstallAction>, id_ciaInstalledActions, 1, SMF_OWNED)
    MD_MEMBER(CDynamicContainer<CInstallAction>, id_ciaPendingActions, 2, SMF_OWNED)
    MD_MEMBER(InstallationStatus, id_istStatus, 5, 0)
    MD_MEMBER(CString, id_strLocale, 6, 0)
  MD_END_CLASS()

  MD_CLASS(CInstallActionStoreDatFile, CInstallAction, 1)
    MD_MEMBER(CString, ia_strDstFile, 1, 0)
    MD_MEMBER(CInstallActionCreateDirectory, ia_iaCreateDir, 2, 0)
  MD_END_CLASS()

  MD_CLASS(CInstallActionStoreLogFile, CInstallAction, 1)
    MD_MEMBER(CString, ia_strDstFile, 1, 0)
    MD_MEMBER(CInstallActionCreateDirectory, ia_iaCreateDir, 2, 0)
  MD_END_CLASS()
}  // clang-format on

CInstallationData::CInstallationData(void)
    : id_fTotalActionsLength(0.0f), id_fDoneActionsLength(0.0f), id_istStatus(IST_NONE) {
  id_ciaInstalledActions.SetGrowStep(16);
  id_ciaPendingActions.SetGrowStep(16);
}

CInstallationData::~CInstallationData(void) {
  DeleteActions(id_ciaInstalledActions);
  DeleteActions(id_ciaPendingActions);
}

void CInstallationData::AddPendingAction(CInstallAction *pia) { id_ciaPendingActions.Add(pia); }

// --- The record action ------------------------------------------------------

namespace {
// The record's bytes go to a temporary file beside it, made new beneath the
// installation's folder, made durable and closed with every error checked,
// and only then renamed over the old record: a failure leaves the old one
// whole and is thrown.
void StoreRecord(const CString &strPath, CInstallationData *pid) {
  std::string strBytes;
  {
    CStream strm;
    strm.OpenMemory();
    mdWriteMetaFile(strm, CMetaPointer(mdGetType<CInstallationData>(), pid));
    strBytes.resize(size_t(strm.GetSize()));
    strm.SetPos(0);
    strm.Read(strBytes.data(), SLONG(strBytes.size()));
  }
  const InsDoorName dn =
      insDoorRequire("ZODUInstaller.FileErrorStoreRecord=Cannot store the installation record", strPath);
  OsFileInfo ofi;
  if (dn.dn_phf->GetInfo(dn.dn_strName, ofi) == 0 && ofi.ofi_bReadOnly && !ofi.ofi_bSymlink) {
    throw QuorvelEngine::CFileException(
        strTranslate("ZODUStream.CannotWriteToReadOnly=Could not write to read-only file!"), strPath);
  }
  const std::string strTemporary = dn.dn_strName + ".tmp~";
  const CString strShownTemporary = dn.dn_phf->PathOf(strTemporary).c_str();
  // One a failed run left is its own and goes; a link is refused by its
  // name, never written through.
  if (dn.dn_phf->GetInfo(strTemporary, ofi) == 0) {
    if (ofi.ofi_bSymlink) {
      insThrowFileError("ZODUInstaller.FileErrorCreateFile=Cannot create the file", strShownTemporary, ELOOP);
    }
    if (!ofi.ofi_bDirectory) dn.dn_phf->DeleteFile(strTemporary, nullptr);
  }
  const SLONG hFile = dn.dn_phf->CreateFile(strTemporary, 0644);
  if (hFile < 0) {
    insThrowFileError("ZODUInstaller.FileErrorCreateFile=Cannot create the file", strShownTemporary, -hFile);
  }
  SLONG slError = osFileWriteAt(hFile, strBytes.data(), strBytes.size(), 0);
  if (slError == 0) slError = osFileSync(hFile);
  const SLONG slCloseError = osFileClose(hFile);
  if (slError == 0) slError = slCloseError;
  if (slError == 0) slError = dn.dn_phf->Rename(strTemporary, dn.dn_strName, TRUE);
  if (slError != 0) {
    dn.dn_phf->DeleteFile(strTemporary, nullptr);
    insThrowFileError("ZODUInstaller.FileErrorStoreRecord=Cannot store the installation record", dn.Shown(), slError);
  }
  // The rename itself must survive a crash too; failing that, the data
  // already is where it belongs.
  const size_t iSlash = dn.dn_strName.rfind('/');
  dn.dn_phf->SyncFolder(iSlash == std::string::npos ? std::string() : dn.dn_strName.substr(0, iSlash));
}
}  // namespace

CString CInstallActionStoreDatFile::GetDescription(void) {
  return strTranslate("ZODUInstaller.StoringData=Storing installation data...");
}

FLOAT CInstallActionStoreDatFile::GetApproximatedLength(void) { return 0.01f; }

void CInstallActionStoreDatFile::SetDstFile(const CHAR *strPath) {
  ia_strDstFile = strPath;
  ia_iaCreateDir.SetPath(strGetPath(strPath));
}

void CInstallActionStoreDatFile::Do(void) {
  // The record's place is taken by a rename, which would replace a link
  // there; but what it leads to would first be read as the earlier record.
  try {
    insDoorRefuseLinkAt(ia_strDstFile);
  } catch (CException &) {
    // The link is not this run's: an undo leaves it.
    ia_bEarlierRecordInPlace = TRUE;
    throw;
  }
  ia_iaCreateDir.Do();
  conLog("Storing installation data file at %1.\n", insQuotedPath(ia_strDstFile.Text()));
  const CInstallerInstance *pins = insGetInstance();
  CInstallationData *pid = pins != nullptr ? pins->ins_pidData : nullptr;
  ia_bEarlierRecordInPlace = filFileExistsOnDisk(ia_strDstFile);
  // Payload files are not synced one by one: what this installation wrote is
  // made durable here, before the record that names it is.
  const SLONG slSyncError = osSyncVolume(filGetDiskPath(strGetPath(ia_strDstFile)));
  if (slSyncError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorDurable=Cannot make the installed files durable", ia_strDstFile,
                      slSyncError);
  }
  // Installed over an earlier installation: its record's actions that this
  // one did not repeat are carried along, so that uninstalling removes what
  // either placed.
  CInstallationData *pidEarlier = nullptr;
  CCarriedActions ca;
  // Only a record the user may obey says what was there before: asked
  // before the run began, or here when it came since.
  if (pid != nullptr && ia_bEarlierRecordInPlace && !insMayObeyRecord(ia_strDstFile, FALSE)) {
    conError("The earlier installation's record %1 is not this user's own; what it lists is not kept.\n",
             insQuotedPath(ia_strDstFile.Text()));
  } else if (pid != nullptr && ia_bEarlierRecordInPlace) {
    try {
      pidEarlier = insReadRecordFile(ia_strDstFile);
      insCarryEarlierActions(*pid, *pidEarlier, ca);
      conLog("Keeping %1 actions of the earlier installation.\n", ca.ca_ciaCarried.Count());
    } catch (CException &ex) {
      conError("The earlier installation's record is not kept: %1\n", ex.GetMessage());
    }
  }
  if (pidEarlier != nullptr) memDeleteObject(pidEarlier);
  // An uninstallation of the earlier record that was killed counted the
  // steps it took back in that record's order: counted in this one's, they
  // would skip steps of this installation.
  insDropUninstallJournal(strGetPath(ia_strDstFile));
  try {
    StoreRecord(ia_strDstFile, pid);
  } catch (CException &) {
    // The earlier record stays whole on disk and keeps what it lists: a
    // retry carries its actions again, and a rollback undoes only what this
    // installation did.
    if (pid != nullptr) ca.Revert(*pid);
    throw;
  }
  ia_bEarlierRecordInPlace = FALSE;
  ca.Commit();
}

void CInstallActionStoreDatFile::Undo(void) {
  ReportProgress(0.0f);
  if (ia_bEarlierRecordInPlace) {
    conLog("Keeping the earlier installation's data file %1.\n", insQuotedPath(ia_strDstFile.Text()));
    ReportProgress(1.0f);
    return;
  }
  conLog("Deleting installation data file %1.\n", insQuotedPath(ia_strDstFile.Text()));
  insRequireUndoPath(ia_strDstFile);
  insRequireOwnFixedFile(ia_strDstFile, "Installation.dat");
  const SLONG slError = insDoorDeleteOwnFile(ia_strDstFile);
  if (slError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorDeleteFile=Cannot delete the file", filVirtualToNativePath(ia_strDstFile),
                      slError);
  }
  ia_iaCreateDir.Undo();
  ReportProgress(1.0f);
}

// --- The log action ---------------------------------------------------------

CString CInstallActionStoreLogFile::GetDescription(void) {
  return strTranslate("ZODUInstaller.StoringLog=Creating log file...");
}

FLOAT CInstallActionStoreLogFile::GetApproximatedLength(void) { return 0.01f; }

void CInstallActionStoreLogFile::SetDstFile(const CHAR *strPath) {
  ia_strDstFile = strPath;
  ia_iaCreateDir.SetPath(strGetPath(strPath));
}

void CInstallActionStoreLogFile::Do(void) {
  ia_iaCreateDir.Do();
  // The folder the destination's lock made before anything else counts as
  // made here, so that it goes with the log.
  CString strFoundBeforeLock;
  if (insFolderMadeForLock(ia_iaCreateDir.ia_strPath, strFoundBeforeLock)) {
    ia_iaCreateDir.ia_strPathFound = strFoundBeforeLock;
    ia_iaCreateDir.StampMadeFolders();
  }
  conLog("Storing log file at %1.\n", insQuotedPath(ia_strDstFile.Text()));
  InsDoorName dn;
  OsFileInfo ofi;
  ia_bEarlierLogInPlace = insDoorFind(ia_strDstFile, dn) == 0 && dn.dn_phf->GetInfo(dn.dn_strName, ofi) == 0;
  const SLONG hLog = insDoorOpenInPlace(ia_strDstFile, FALSE, 0644);
  const SLONG slError = hLog < 0 ? -hLog : conOpenLogFileFromDescriptor(INS_LOG_CHANNEL, hLog);
  // A link (or a second name on the file) is refused for the user to see;
  // without a log file otherwise, the installation goes on.
  if (slError == ELOOP || slError == EMLINK) {
    insThrowFileError("ZODUInstaller.FileErrorOpenLog=Cannot open the log file", filVirtualToNativePath(ia_strDstFile),
                      slError);
  }
  if (slError != 0) {
    conError("Cannot open the log file %1: %2 (error code: %3)\n",
             insQuotedPath(filVirtualToNativePath(ia_strDstFile).Text()), insSystemErrorWords(slError), slError);
  }
  conSetChannelMask(INS_LOG_CHANNEL, ULONG(-1));
  conWriteHistoryToChannel(INS_LOG_CHANNEL);
}

void CInstallActionStoreLogFile::Undo(void) {
  ReportProgress(0.0f);
  if (ia_bEarlierLogInPlace) {
    conLog("Keeping the earlier log file %1.\n", insQuotedPath(ia_strDstFile.Text()));
    conCloseLogFile(INS_LOG_CHANNEL);
    ReportProgress(1.0f);
    return;
  }
  conLog("Deleting log file %1.\n", insQuotedPath(ia_strDstFile.Text()));
  // The log stops either way: a file that is not the installation's log
  // is neither written to nor deleted.
  try {
    insRequireUndoPath(ia_strDstFile);
    insRequireOwnFixedFile(ia_strDstFile, "Installation.log");
  } catch (QuorvelEngine::CException &) {
    conCloseLogFile(INS_LOG_CHANNEL);
    throw;
  }
  conCloseLogFile(INS_LOG_CHANNEL);
  const SLONG slDeleteError = insDoorDeleteOwnFile(ia_strDstFile);
  if (slDeleteError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorDeleteFile=Cannot delete the file", filVirtualToNativePath(ia_strDstFile),
                      slDeleteError);
  }
  // The last of this run in the folder: its lock file goes, so that the
  // folder can, and the lock is held until the folders are gone. (A killed
  // run's log, taken back first, leaves the lock alone.)
  const CInstallerInstance *pins = insGetInstance();
  const BOOL bLast =
      pins != nullptr && pins->ins_pidData != nullptr && pins->ins_pidData->id_ciaInstalledActions.Find(this) >= 0;
  if (bLast) insDeleteDestinationLockFile();
  ia_iaCreateDir.Undo();
  if (bLast) insReleaseDestinationLock();
  ReportProgress(1.0f);
}
