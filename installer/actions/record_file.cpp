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
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/paths/paths.h"
#include "core/translation/translation.h"
#include "installer/installer_instance.h"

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
