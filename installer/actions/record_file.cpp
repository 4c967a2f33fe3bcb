// Reading an installation record back: for uninstalling, and to carry an
// earlier installation's actions into the record of one made over it.

#include "installer/actions/copy_file_action.h"
#include "installer/actions/installation_data.h"
#include "installer/actions/record_file.h"
#include "installer/actions/shortcut_action.h"

#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/object_files.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "os/os_file.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/paths/paths.h"
#include "core/translation/translation.h"
#include "installer/installer_instance.h"

#include <filesystem>
#include <string>

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;

CInstallationData *insReadRecordFile(const CHAR *strPath) {
  const SQUAD sqSize = filGetFileSize(strPath);
  if (sqSize > INS_MAX_RECORD_SIZE)
    throw CFileException("The installation record is too large (over 64 MiB).", strPath);
  const CMetaPointer mp = mdLoadObjectFromFile(strPath);
  if (mp.mp_pvObject != nullptr && CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CInstallationData>())) {
    return static_cast<CInstallationData *>(mp.mp_pvObject);
  }
  if (mp.mp_pvObject != nullptr) mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
  throw CFileException("The file holds no installation record.", strPath);
}

void CInstallerInstance::LoadInstallationData(const CHAR *strPath) {
  CInstallationData *pid = nullptr;
  try {
    pid = insReadRecordFile(strPath);
  } catch (CException &ex) {
    // The loader's words go to the log; the user reads what they mean.
    conError("%1\n", ex.GetMessage());
    conFatalError("%1\n", strTranslate("ZODUInstaller.DamagedRecord=The installation record is damaged or incomplete. "
                                        "Nothing was removed."));
  }
  if (ins_pidData != nullptr) memDeleteObject(ins_pidData);
  ins_pidData = pid;
  ins_strRecordFolder = strGetPath(strPath);
  try {
    str_strCurrentLocale = pid->id_strLocale;
    strLoadTransTables();
    LoadIniFiles(TRUE);
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}

namespace {
// What an action changes: two actions of one class with the same target are
// one step done twice.
CString TargetOf(CInstallAction *pia) {
  if (auto *p = dynamic_cast<CInstallActionCopyFile *>(pia)) return p->ia_strDstFile;
  if (auto *p = dynamic_cast<CInstallActionCreateShortcut *>(pia)) return p->ia_strLinkFile;
  if (auto *p = dynamic_cast<CInstallActionSetRegKey *>(pia)) return p->ia_strKey;
  if (auto *p = dynamic_cast<CInstallActionStoreDatFile *>(pia)) return p->ia_strDstFile;
  if (auto *p = dynamic_cast<CInstallActionStoreLogFile *>(pia)) return p->ia_strDstFile;
  if (auto *p = dynamic_cast<CInstallActionCreateDirectory *>(pia)) return p->ia_strPath;
  return CString();
}

CInstallAction *FindRepeat(CDynamicContainer<CInstallAction> &cia, CInstallAction *piaEarlier) {
  const CString strTarget = TargetOf(piaEarlier);
  for (INDEX i = 0; i < cia.Count(); i++) {
    if (cia[i]->mdGetDataType() == piaEarlier->mdGetDataType() && TargetOf(cia[i]) == strTarget) return cia[i];
  }
  return nullptr;
}

// The folder an action makes, when it makes one.
CInstallActionCreateDirectory *FolderOf(CInstallAction *pia) {
  if (auto *p = dynamic_cast<CInstallActionCopyFile *>(pia)) return &p->ia_iaCreateDir;
  if (auto *p = dynamic_cast<CInstallActionCreateShortcut *>(pia)) return &p->ia_iaCreateDir;
  if (auto *p = dynamic_cast<CInstallActionStoreDatFile *>(pia)) return &p->ia_iaCreateDir;
  if (auto *p = dynamic_cast<CInstallActionStoreLogFile *>(pia)) return &p->ia_iaCreateDir;
  return nullptr;
}

// What a repeated action holds that taking over can change.
CCarriedActions::Repeat Snapshot(CInstallAction *pia) {
  CCarriedActions::Repeat r{pia, CString(), 2, CString(), CString()};
  if (CInstallActionCreateDirectory *piaFolder = FolderOf(pia)) r.r_strPathFound = piaFolder->ia_strPathFound;
  if (auto *p = dynamic_cast<CInstallActionSetRegKey *>(pia)) {
    r.r_iReplaced = p->ia_iReplaced;
    r.r_strOldValue = p->ia_strOldValue;
  } else if (auto *p = dynamic_cast<CInstallActionCopyFile *>(pia)) {
    r.r_strBackupFile = p->ia_strBackupFile;
  } else if (auto *p = dynamic_cast<CInstallActionCreateShortcut *>(pia)) {
    r.r_strBackupFile = p->ia_strBackupFile;
  }
  return r;
}

void Restore(const CCarriedActions::Repeat &r) {
  CInstallAction *pia = r.r_pia;
  if (CInstallActionCreateDirectory *piaFolder = FolderOf(pia)) piaFolder->ia_strPathFound = r.r_strPathFound;
  if (auto *p = dynamic_cast<CInstallActionSetRegKey *>(pia)) {
    p->ia_iReplaced = r.r_iReplaced;
    p->ia_strOldValue = r.r_strOldValue;
  } else if (auto *p = dynamic_cast<CInstallActionCopyFile *>(pia)) {
    p->ia_strBackupFile = r.r_strBackupFile;
  } else if (auto *p = dynamic_cast<CInstallActionCreateShortcut *>(pia)) {
    p->ia_strBackupFile = r.r_strBackupFile;
  }
}

// The state before the earlier installation is what undoing must bring back.
// Only the record in memory changes here; a kept copy that is no longer
// needed is noted and goes once the record is stored.
void TakeOverOriginal(CInstallAction *piaNew, CInstallAction *piaEarlier, CCarriedActions &ca) {
  ca.ca_arRepeats.push_back(Snapshot(piaNew));
  // The folders the earlier installation made are the ones to remove.
  CInstallActionCreateDirectory *piaFolderNew = FolderOf(piaNew);
  CInstallActionCreateDirectory *piaFolderEarlier = FolderOf(piaEarlier);
  if (piaFolderNew != nullptr && piaFolderEarlier != nullptr &&
      piaFolderNew->ia_strPath == piaFolderEarlier->ia_strPath) {
    piaFolderNew->ia_strPathFound = piaFolderEarlier->ia_strPathFound;
  }
  if (auto *pNew = dynamic_cast<CInstallActionSetRegKey *>(piaNew)) {
    auto *pOld = static_cast<CInstallActionSetRegKey *>(piaEarlier);
    if (pOld->ia_iReplaced == 0 || pOld->ia_iReplaced == 1) {
      pNew->ia_iReplaced = pOld->ia_iReplaced;
      pNew->ia_strOldValue = pOld->ia_strOldValue;
    }
    return;
  }
  CString *pstrNewBackup = nullptr;
  BOOL bEarlierFileWasNew = FALSE;
  if (auto *pNew = dynamic_cast<CInstallActionCopyFile *>(piaNew)) {
    auto *pOld = static_cast<CInstallActionCopyFile *>(piaEarlier);
    pstrNewBackup = &pNew->ia_strBackupFile;
    bEarlierFileWasNew = pOld->ia_iPlaced == 1 && pOld->ia_strBackupFile.IsEmpty();
  } else if (auto *pNew = dynamic_cast<CInstallActionCreateShortcut *>(piaNew)) {
    auto *pOld = static_cast<CInstallActionCreateShortcut *>(piaEarlier);
    pstrNewBackup = &pNew->ia_strBackupFile;
    bEarlierFileWasNew = pOld->ia_iPlaced == 1 && pOld->ia_strBackupFile.IsEmpty();
  }
  // The file was new to the first installation: what this one kept of it
  // is only that installation's copy, and undoing must remove the file.
  if (pstrNewBackup != nullptr && bEarlierFileWasNew && !pstrNewBackup->IsEmpty()) {
    ca.ca_astrDroppedBackups.push_back(*pstrNewBackup);
    pstrNewBackup->Clear();
  }
}
}  // namespace

void CCarriedActions::Revert(CInstallationData &id) {
  for (INDEX i = 0; i < ca_ciaCarried.Count(); i++) {
    id.id_ciaInstalledActions.RemoveOrdered(ca_ciaCarried[i]);
    memDeleteObject(ca_ciaCarried[i]);
  }
  ca_ciaCarried.Clear();
  for (const Repeat &r : ca_arRepeats) Restore(r);
  ca_arRepeats.clear();
  ca_astrDroppedBackups.clear();
}

void CCarriedActions::Commit(void) {
  for (const CString &strBackup : ca_astrDroppedBackups) {
    try {
      if (insMayUndoPath(strBackup) && filFileExistsOnDisk(strBackup)) filDeleteFile(strBackup);
    } catch (CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }
  ca_ciaCarried.Clear();
  ca_arRepeats.clear();
  ca_astrDroppedBackups.clear();
}

void insCarryEarlierActions(CInstallationData &id, CInstallationData &idEarlier, CCarriedActions &ca) {
  CDynamicContainer<CInstallAction> &ciaEarlier = idEarlier.id_ciaInstalledActions;
  CDynamicContainer<CInstallAction> &ciaCarried = ca.ca_ciaCarried;
  for (INDEX i = 0; i < ciaEarlier.Count(); i++) {
    CInstallAction *piaRepeat = FindRepeat(id.id_ciaInstalledActions, ciaEarlier[i]);
    if (piaRepeat != nullptr) {
      TakeOverOriginal(piaRepeat, ciaEarlier[i], ca);
    } else {
      ciaCarried.Add(ciaEarlier[i]);
    }
  }
  for (INDEX i = 0; i < ciaCarried.Count(); i++) ciaEarlier.RemoveOrdered(ciaCarried[i]);
  // Behind the log action: an uninstallation undoes them after everything
  // this installation did, and closes the log last.
  CDynamicContainer<CInstallAction> &cia = id.id_ciaInstalledActions;
  const INDEX iAt = cia.Count() > 0 && dynamic_cast<CInstallActionStoreLogFile *>(cia[0]) != nullptr ? 1 : 0;
  CDynamicContainer<CInstallAction> ciaMerged;
  ciaMerged.SetGrowStep(16);
  for (INDEX i = 0; i < iAt; i++) ciaMerged.Add(cia[i]);
  for (INDEX i = 0; i < ciaCarried.Count(); i++) ciaMerged.Add(ciaCarried[i]);
  for (INDEX i = iAt; i < cia.Count(); i++) ciaMerged.Add(cia[i]);
  cia = ciaMerged;
}

void insSaveUnfinishedRecord(CInstallationData &id, const CHAR *strPath) {
  const CString strTemporary = insPartFileName(strPath);
  try {
    CStream strm;
    strm.Open(strTemporary, "w");
    mdWriteMetaFile(strm, CMetaPointer(mdGetType<CInstallationData>(), &id));
    strm.Close();
  } catch (CException &) {
    osDeleteFile(filVirtualToNativePath(strTemporary));
    throw;
  }
  const SLONG slError = osRenameReplace(filVirtualToNativePath(strTemporary), filVirtualToNativePath(strPath));
  if (slError != 0) {
    osDeleteFile(filVirtualToNativePath(strTemporary));
    insThrowFileError("Cannot store the record of the installation so far", strPath, slError);
  }
}

namespace {
// The parts a killed copy left of its file: the part names of any process.
void DeleteParts(const CString &strFile) {
  const std::filesystem::path pthFile(filVirtualToNativePath(strFile).Text());
  const std::string strPrefix = pthFile.filename().string() + ".quorvel-part-";
  std::error_code ec;
  for (const auto &de : std::filesystem::directory_iterator(pthFile.parent_path(), ec)) {
    if (de.path().filename().string().rfind(strPrefix, 0) != 0 || !de.is_regular_file(ec)) continue;
    conLog("Deleting the part %1 of an unfinished copy.\n", strFmt(de.path().string().c_str(), "q"));
    std::filesystem::remove(de.path(), ec);
  }
}

void DeleteRecordSoFar(const CString &strPath) {
  if (!filFileExistsOnDisk(strPath)) return;
  try {
    filDeleteFile(strPath);
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}

BOOL HasStoredRecord(CInstallationData &id) {
  for (INDEX i = 0; i < id.id_ciaInstalledActions.Count(); i++) {
    if (dynamic_cast<CInstallActionStoreDatFile *>(id.id_ciaInstalledActions[i]) != nullptr) return TRUE;
  }
  return FALSE;
}
}  // namespace

void insTakeBackUnfinishedInstallation(const CHAR *strFolder) {
  const CString strPath = CString(strFolder) + INS_UNFINISHED_RECORD;
  // Killed while it stored this record, a run leaves the part it wrote.
  DeleteParts(strPath);
  if (!filFileExistsOnDisk(strPath)) return;
  conWarning("An installation into %1 did not finish; taking back what it did.\n", strFmt(strFolder, "q"));
  CInstallationData *pid = nullptr;
  try {
    pid = insReadRecordFile(strPath);
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
    return;
  }
  CDynamicContainer<CInstallAction> &cia = pid->id_ciaInstalledActions;
  // Stopped after it stored its record, the run was finished: that record
  // holds everything.
  if (!HasStoredRecord(*pid)) {
    CDynamicContainer<CInstallAction> &ciaPending = pid->id_ciaPendingActions;
    if (ciaPending.Count() > 0) {
      if (auto *piaCopy = dynamic_cast<CInstallActionCopyFile *>(ciaPending[0])) DeleteParts(piaCopy->ia_strDstFile);
    }
    while (cia.Count() > 0) {
      CInstallAction *pia = cia[cia.Count() - 1];
      // The log goes on in this run; it goes only with the folder the
      // killed run made for it.
      auto *pialLog = dynamic_cast<CInstallActionStoreLogFile *>(pia);
      const BOOL bKeep =
          pialLog != nullptr && pialLog->ia_iaCreateDir.ia_strPathFound == pialLog->ia_iaCreateDir.ia_strPath;
      // The last one may take the folder this record lies in.
      if (cia.Count() == 1) DeleteRecordSoFar(strPath);
      if (!bKeep) {
        try {
          pia->Undo();
        } catch (CException &ex) {
          conError("%1\n", ex.GetMessage());
        }
      }
      cia.RemoveAt(cia.Count() - 1);
      ciaPending.Add(pia);
      // Killed again while this runs, the next run goes on from here.
      try {
        if (cia.Count() > 0) insSaveUnfinishedRecord(*pid, strPath);
      } catch (CException &ex) {
        conError("%1\n", ex.GetMessage());
      }
    }
  }
  insKeptChangedFiles().clear();
  memDeleteObject(pid);
  DeleteRecordSoFar(strPath);
}
