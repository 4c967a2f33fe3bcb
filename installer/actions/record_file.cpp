// Reading an installation record back: for uninstalling, and to carry an
// earlier installation's actions into the record of one made over it.

#include "installer/actions/shown_paths.h"
#include "installer/actions/copy_file_action.h"
#include "installer/actions/directory_action.h"
#include "installer/actions/door.h"
#include "installer/actions/installation_data.h"
#include "installer/actions/own_entries.h"
#include "installer/actions/unfinished_installs.h"
#include "installer/actions/record_file.h"
#include "installer/actions/shortcut_action.h"
#include "installer/dialogs/installer_message.h"

#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "gui/core/gui_startup.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/object_files.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "os/os_file.h"
#include "os/os_file_owner.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/paths/paths.h"
#include "core/translation/translation.h"
#include "installer/installer_instance.h"
#include "installer/run_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;

namespace {
// The bytes of one of the installer's own files, read beneath its folder,
// never through a link at its name nor from anything but a file: at most
// sqMax + 1 of them, so that a caller tells a file too large. 0 or errno.
SLONG ReadOwnBytes(const CHAR *strPath, SQUAD sqMax, std::string &str) {
  str.clear();
  COsHeldFolder hf;
  SLONG slError = hf.Hold(filVirtualToNativePath(strGetPath(strPath)));
  std::string strName;
  if (slError == 0) slError = hf.FindName(strGetFileNameExt(strPath).Text(), strName);
  if (slError != 0) return slError;
  const SLONG hFile = hf.OpenForReading(strName);
  if (hFile < 0) return -hFile;
  char ach[65536];
  for (SQUAD sqAt = 0; SQUAD(str.size()) <= sqMax;) {
    const SQUAD ct = osFileReadAt(hFile, ach, sizeof(ach), sqAt);
    if (ct < 0) {
      osFileClose(hFile);
      return SLONG(-ct);
    }
    if (ct == 0) break;
    str.append(ach, size_t(ct));
    sqAt += ct;
  }
  osFileClose(hFile);
  return 0;
}
}  // namespace

CInstallationData *insReadRecordFile(const CHAR *strPath) {
  std::string strBytes;
  const SLONG slError = ReadOwnBytes(strPath, INS_MAX_RECORD_SIZE, strBytes);
  if (slError != 0) {
    throw CFileException(strPrintF("Cannot read the installation record: %1 (error code: %2)",
                                   insSystemErrorWords(slError), slError),
                         strPath);
  }
  if (SQUAD(strBytes.size()) > INS_MAX_RECORD_SIZE)
    throw CFileException("The installation record is too large (over 64 MiB).", strPath);
  CStream strm;
  strm.OpenMemory();
  strm.Write(strBytes.data(), SLONG(strBytes.size()));
  strm.SetPos(0);
  const CMetaPointer mp = mdLoadObjectFromStream(strm);
  if (mp.mp_pvObject != nullptr && CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CInstallationData>())) {
    return static_cast<CInstallationData *>(mp.mp_pvObject);
  }
  if (mp.mp_pvObject != nullptr) mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
  throw CFileException("The file holds no installation record.", strPath);
}

namespace {
// Others may write or replace what lies in the path (native): its
// permission bits let them, or it is not this user's. A group that may
// write counts as others: its other members may.
BOOL OthersMayChange(const CString &strNative, BOOL bFolder) {
  OsFileOwnership ofo;
  if (osGetFileOwnership(strNative, ofo) != 0) return TRUE;
  if (!ofo.ofo_bOwnedByUser && !bFolder) return TRUE;
  if (!bFolder && !ofo.ofo_bRegular) return TRUE;
  // A folder others may write (without the sticky bit that keeps others'
  // names apart) lets them put a record in.
  return (ofo.ofo_ulMode & 0022) != 0 && (!bFolder || (ofo.ofo_ulMode & 01000) == 0);
}

CString RecordNativePath(const CHAR *strPath) {
  CString strNative = filGetDiskPath(strPath);
  if (strNative.IsEmpty()) strNative = filVirtualToNativePath(strPath);
  return strNative;
}

// What the user answered about a record, by its native path: asked once a
// run, also when the record is met again as the earlier one.
std::vector<std::pair<CString, BOOL>> &RecordAnswers(void) {
  static std::vector<std::pair<CString, BOOL>> a;
  return a;
}
}  // namespace

BOOL insRecordIsOwn(const CHAR *strPath) {
  const CString strNative = RecordNativePath(strPath);
  // The folder as it is, also when the destination is reached through a link.
  return !OthersMayChange(strNative, FALSE) && !OthersMayChange(strGetPath(strNative) + ".", TRUE);
}

BOOL insMayObeyRecord(const CHAR *strPath, BOOL bUninstalling) {
  const CString strNative = RecordNativePath(strPath);
  // No record there (nor a folder it could lie in): nothing to obey, and its
  // reader says what is missing.
  OsFileInfo ofi;
  if (osGetFileInfo(strNative, ofi, FALSE) != 0) return TRUE;
  // A folder is no record, and what would read it refuses it; a link at its
  // name is refused by name before Setup reads through it.
  if (ofi.ofi_bDirectory && !ofi.ofi_bSymlink) return TRUE;
  if (!bUninstalling && ofi.ofi_bSymlink) return TRUE;
  if (insRecordIsOwn(strPath)) return TRUE;
  for (const auto &answer : RecordAnswers()) {
    if (answer.first == strNative) return answer.second;
  }
  conWarning("The installation record %1 is not this user's own, or others may change it.\n",
             insQuotedPath(strNative.Text()));
  const CString strQuestion =
      bUninstalling ? strTranslate(
                          "ZODUInstaller.ForeignRecord=The installation record %1 was not written by you, or others "
                          "can change it, so it may name files that are not the installation's. Remove what it names "
                          "anyway?")
                    : strTranslate(
                          "ZODUInstaller.ForeignRecordSetup=The folder holds an installation record, %1, that was "
                          "not written by you, or others can change it, so it may name files that are not the "
                          "installation's. Install over it anyway, and let its uninstallation remove what it names?");
  const INDEX iYes = 0, iNo = 1;
  const INDEX iAnswer = insMessageBox(
      guiGetApplicationTitle(), strPrintF(strQuestion, strNative), IDENT::FromText("Icon.Warning"),
      {strTranslate("ZODUInstaller.ButtonYes=&Yes"), strTranslate("ZODUInstaller.ButtonNo=&No")}, iNo, iNo);
  RecordAnswers().emplace_back(strNative, iAnswer == iYes);
  if (iAnswer == iYes) return TRUE;
  conLog(bUninstalling ? "Nothing was removed.\n" : "Nothing was installed.\n");
  return FALSE;
}

CString insDeclinedRecordText(const CHAR *strPath, BOOL bUninstalling) {
  const CString strNative = RecordNativePath(strPath);
  return bUninstalling
             ? strPrintF(strTranslate("ZODUInstaller.ForeignRecordLeft=Nothing was removed: the installation record "
                                      "%1 and everything it names were left as they are."),
                         strNative)
             : strPrintF(strTranslate("ZODUInstaller.ForeignRecordNotInstalled=Nothing was installed or changed: "
                                      "the installation record %1 in the folder was left as it is."),
                         strNative);
}

void CInstallerInstance::LoadInstallationData(const CHAR *strPath) {
  CInstallationData *pid = nullptr;
  try {
    pid = insReadRecordFile(strPath);
  } catch (CException &ex) {
    // The loader's words go to the log; the user reads what they mean.
    conError("%1\n", ex.GetMessage());
    insFatalError(
        strTranslate("ZODUInstaller.DamagedRecord=The installation record is damaged or incomplete. "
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

// Whether the kept copy (moved aside whole, its stamp with it) is no longer
// the file the earlier installation placed; unknown stamps count as changed,
// since nothing then tells that it is not the user's.
BOOL ChangedSincePlaced(const CString &strKept, SQUAD sqPlacedSize, SQUAD sqPlacedTime) {
  if (sqPlacedSize < 0 || sqPlacedTime < 0) return TRUE;
  OsFileInfo ofi;
  if (osGetFileInfo(filVirtualToNativePath(strKept), ofi, FALSE) != 0 || ofi.ofi_bDirectory || ofi.ofi_bSymlink) {
    return FALSE;
  }
  return ofi.ofi_slSize != sqPlacedSize || ofi.ofi_slModifiedSec * 1000000000 + ofi.ofi_slModifiedNsec != sqPlacedTime;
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
    piaFolderNew->AddStamps(piaFolderEarlier->ia_strMadeFolders);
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
  CString strEarlierBackup;
  BOOL bChangedSince = FALSE;
  if (auto *pNew = dynamic_cast<CInstallActionCopyFile *>(piaNew)) {
    auto *pOld = static_cast<CInstallActionCopyFile *>(piaEarlier);
    pstrNewBackup = &pNew->ia_strBackupFile;
    bEarlierFileWasNew = pOld->ia_iPlaced == 1 && pOld->ia_strBackupFile.IsEmpty();
    if (pOld->ia_iPlaced == 1) strEarlierBackup = insOwnBackupOf(pOld->ia_strDstFile, pOld->ia_strBackupFile);
    bChangedSince = !pNew->ia_strBackupFile.IsEmpty() &&
                    ChangedSincePlaced(pNew->ia_strBackupFile, pOld->ia_sqPlacedSize, pOld->ia_sqPlacedTime);
  } else if (auto *pNew = dynamic_cast<CInstallActionCreateShortcut *>(piaNew)) {
    auto *pOld = static_cast<CInstallActionCreateShortcut *>(piaEarlier);
    pstrNewBackup = &pNew->ia_strBackupFile;
    bEarlierFileWasNew = pOld->ia_iPlaced == 1 && pOld->ia_strBackupFile.IsEmpty();
    if (pOld->ia_iPlaced == 1) strEarlierBackup = insOwnBackupOf(pOld->ia_strLinkFile, pOld->ia_strBackupFile);
  }
  // The file was new to the first installation: what this one kept of it
  // is only that installation's copy, and undoing must remove the file.
  // When the first installation kept an original, that original is the one
  // undoing brings back, and this one's copy of the first one's file goes,
  // unless the user changed it since: that is the user's, and is kept.
  if (pstrNewBackup != nullptr && (bEarlierFileWasNew || !strEarlierBackup.IsEmpty()) && !pstrNewBackup->IsEmpty() &&
      *pstrNewBackup != strEarlierBackup) {
    if (bChangedSince) {
      ca.ca_aKeptEdits.emplace_back(TargetOf(piaNew), *pstrNewBackup);
    } else {
      ca.ca_astrDroppedBackups.push_back(*pstrNewBackup);
    }
    *pstrNewBackup = strEarlierBackup;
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
  ca_aKeptEdits.clear();
}

void CCarriedActions::Commit(void) {
  // The user's edit of a file the earlier installation placed leaves the
  // backup's name, which this installation's undo would put back, for a
  // name no undo touches.
  for (const auto &[strFile, strBackup] : ca_aKeptEdits) {
    CString strKept = insDoorFreeDerivedName(strFile, INS_CHANGED_SUFFIX);
    InsDoorName dnBackup, dnKept;
    SLONG slError = strKept.IsEmpty() ? EEXIST : insDoorFind(strBackup, dnBackup);
    if (slError == 0) slError = insDoorFind(strKept, dnKept);
    if (slError == 0 && dnKept.dn_phf != dnBackup.dn_phf) slError = EXDEV;
    if (slError == 0) slError = dnBackup.dn_phf->Rename(dnBackup.dn_strName, dnKept.dn_strName, FALSE);
    if (slError != 0) {
      conError("Cannot keep %1 as %2 (error code: %3); it stays as it is.\n", insQuotedPath(strBackup.Text()),
               insQuotedPath(strKept.Text()), slError);
      strKept = strBackup;
    }
    conWarning("Keeping %1: it changed since the earlier installation wrote it.\n", insQuotedPath(strKept.Text()));
    insKeptChangedFiles().push_back(strKept);
  }
  ca_aKeptEdits.clear();
  for (const CString &strBackup : ca_astrDroppedBackups) {
    try {
      InsDoorName dn;
      OsFileInfo ofi;
      if (insMayUndoPath(strBackup) && insDoorFind(strBackup, dn) == 0 && dn.dn_phf->GetInfo(dn.dn_strName, ofi) == 0) {
        const SLONG slError = dn.dn_phf->DeleteFile(dn.dn_strName, nullptr);
        if (slError != 0) {
          insThrowFileError("ZODUInstaller.FileErrorDeleteFile=Cannot delete the file", dn.Shown(), slError);
        }
      }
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

namespace {
constexpr const CHAR *IJ_HEADER = "quorvel-journal 1\n";

// The action as a record that holds only it, the form the record reader
// reads back.
std::string ActionBytes(CInstallAction *pia) {
  CInstallationData *pid = new (mdGetType<CInstallationData>()) CInstallationData;
  pid->id_ciaInstalledActions.Add(pia);
  std::string str;
  try {
    CStream strm;
    strm.OpenMemory();
    mdWriteMetaFile(strm, CMetaPointer(mdGetType<CInstallationData>(), pid));
    str.resize(size_t(strm.GetSize()));
    strm.SetPos(0);
    strm.Read(str.data(), SLONG(str.size()));
  } catch (CException &) {
    pid->id_ciaInstalledActions.Clear();
    memDeleteObject(pid);
    throw;
  }
  pid->id_ciaInstalledActions.Clear();
  memDeleteObject(pid);
  return str;
}

// The action a chunk holds; null when it holds none.
CInstallAction *ActionFromBytes(const std::string &str) {
  CStream strm;
  strm.OpenMemory();
  strm.Write(str.data(), SLONG(str.size()));
  strm.SetPos(0);
  const CMetaPointer mp = mdLoadObjectFromStream(strm);
  if (mp.mp_pvObject == nullptr) return nullptr;
  if (!CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CInstallationData>())) {
    mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
    return nullptr;
  }
  CInstallationData *pid = static_cast<CInstallationData *>(mp.mp_pvObject);
  CInstallAction *pia = pid->id_ciaInstalledActions.Count() == 1 ? pid->id_ciaInstalledActions[0] : nullptr;
  pid->id_ciaInstalledActions.Clear();
  memDeleteObject(pid);
  return pia;
}

// The path whose part an action writes while it runs, and where the action
// takes the part's name from.
CString WrittenPath(CInstallAction *pia, CString *&pstrPart) {
  pstrPart = nullptr;
  if (auto *p = dynamic_cast<CInstallActionCopyFile *>(pia)) {
    pstrPart = &p->ia_strPartFile;
    return p->ia_strDstFile;
  }
  if (auto *p = dynamic_cast<CInstallActionCreateShortcut *>(pia)) {
    pstrPart = &p->ia_strPartFile;
    return insShortcutFileAsWritten(p->ia_strLinkFile);
  }
  return CString();
}

std::string Entry(const char *strVerb, const CString &str) {
  return std::string(strVerb) + " " + std::to_string(str.Length()) + "\n" + str.Text() + "\n";
}

// The journal whose step is writing a file now: the step notes in it what
// takes the file's name.
CInstallJournal *&JournalOfWrittenFile(void) {
  static CInstallJournal *pij = nullptr;
  return pij;
}

// A file's identity as a journal notes it.
std::string IdentityOf(const OsFileInfo &ofi) {
  return std::to_string(ofi.ofi_uqDevice) + ":" + std::to_string(ofi.ofi_uqInode);
}
}  // namespace

void insNotePlacing(const OsFileInfo &ofi, const CHAR *strBackup, const CInstallActionCreateDirectory &iadMade) {
  CInstallJournal *pij = JournalOfWrittenFile();
  if (pij == nullptr) return;
  // One a line, the backup's name last, since a name may hold a line
  // break; the folder found is a start of the file's path, noted by its
  // length.
  const std::string str = IdentityOf(ofi) + "\n" + iadMade.ia_strMadeFolders.Text() + "\n" +
                          std::to_string(iadMade.ia_strPathFound.Length()) + "\n" + strBackup;
  pij->NotePlacing(str);
}

void CInstallJournal::NotePlacing(const std::string &str) { Append(Entry("placing", str.c_str())); }

CInstallJournal::~CInstallJournal(void) {
  if (JournalOfWrittenFile() == this) JournalOfWrittenFile() = nullptr;
  if (ij_hFile >= 0) osFileClose(ij_hFile);
}

void CInstallJournal::SetPath(const CHAR *strPath, BOOL bAppend, BOOL bUnfinishedInstall) {
  ij_strPath = strPath;
  ij_bAppend = bAppend;
  ij_bUnfinishedInstall = bUnfinishedInstall;
}

void CInstallJournal::Open(void) {
  if (ij_hFile >= 0 || ij_strPath.IsEmpty()) return;
  ij_bFailed = FALSE;
  ij_slError = 0;
  ij_bLinkRefused = FALSE;
  const CString strNative = filVirtualToNativePath(ij_strPath);
  // Named in the user's own list first, also when it is opened ahead of its
  // first note: a journal that the list does not name is never taken back.
  if (ij_bUnfinishedInstall) {
    insNoteUnfinishedInstall(strGetPath(ij_strPath));
  } else {
    insNoteUnfinishedUninstall(strGetPath(ij_strPath));
  }
  SQUAD sqSize = 0;
  // Never through a link at its name (the journal would land in what the
  // link leads to), nor into a file that has another name as well.
  SLONG slHeld = ij_hfFolder.IsHeld() && !ij_hfFolder.WasRemoved()
                     ? 0
                     : ij_hfFolder.Hold(filVirtualToNativePath(strGetPath(ij_strPath)));
  ij_hFile = slHeld != 0 ? -slHeld
                         : ij_hfFolder.OpenInPlace(strGetFileNameExt(ij_strPath).Text(), !ij_bAppend, 0644, &sqSize);
  if (ij_hFile < 0) {
    const SLONG slError = -ij_hFile;
    ij_hFile = -1;
    // No folder for it (one that cannot be made): nothing can be changed in
    // it either, and the first note opens it once an action made it.
    if ((slError == ENOENT || slError == ENOTDIR) && !ij_bNoting) return;
    ij_bFailed = TRUE;
    ij_slError = slError;
    ij_bLinkRefused = slError == ELOOP || slError == EMLINK;
    if (ij_bLinkRefused) {
      insThrowFileError("ZODUInstaller.FileErrorJournal=Refusing the journal of the installation", strNative, slError);
    }
    // The run asks IsKept whether it may go on.
    conError("Cannot keep the journal of the installation %1 (error code: %2)\n", insQuotedPath(strNative.Text()),
             slError);
    return;
  }
  ij_sqSize = ij_bAppend ? sqSize : 0;
}

void CInstallJournal::Append(const std::string &str) {
  if (ij_bFailed || ij_strPath.IsEmpty()) return;
  const CString strNative = filVirtualToNativePath(ij_strPath);
  std::string strWrite = str;
  if (ij_hFile < 0) {
    ij_bNoting = TRUE;
    try {
      Open();
    } catch (CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
    ij_bNoting = FALSE;
    if (ij_hFile < 0) return;
  }
  if (ij_sqSize == 0) strWrite = IJ_HEADER + strWrite;
  const SLONG slError = osFileWriteAt(ij_hFile, strWrite.data(), strWrite.size(), ij_sqSize);
  if (slError != 0) {
    conError("Cannot keep the journal of the installation %1 (error code: %2)\n", insQuotedPath(strNative.Text()),
             slError);
    ij_bFailed = TRUE;
    ij_slError = slError;
    return;
  }
  ij_sqSize += SQUAD(strWrite.size());
}

void CInstallJournal::NoteNext(CInstallAction *pia) {
  // A value is replaced in one step, and a kill right after it leaves no
  // trace of what it held: noted ahead, as written, with what undoing it
  // brings back.
  if (auto *p = dynamic_cast<CInstallActionSetRegKey *>(pia)) {
    p->ReadOldValue();
    NoteAction("doing", pia);
    return;
  }
  CString *pstrPart = nullptr;
  const CString strPath = WrittenPath(pia, pstrPart);
  if (strPath.IsEmpty()) return;
  // The part's name is chosen now and noted, so that a run taking this one
  // back deletes that part and never a file of the user's of a like name.
  *pstrPart = insFreePartFileName(strPath);
  std::string str = Entry("next", strPath);
  if (!pstrPart->IsEmpty()) str += Entry("part", *pstrPart);
  Append(str);
  JournalOfWrittenFile() = this;
}

void CInstallJournal::NoteDone(CInstallAction *pia) {
  if (JournalOfWrittenFile() == this) JournalOfWrittenFile() = nullptr;
  // A folder another step made for this one (the destination's lock) is
  // noted as made with it.
  if (auto *piad = dynamic_cast<CInstallActionCreateDirectory *>(pia)) piad->StampMadeFolders();
  NoteAction("done", pia);
}

void CInstallJournal::NoteAction(const char *strVerb, CInstallAction *pia) {
  try {
    const std::string str = ActionBytes(pia);
    Append(std::string(strVerb) + " " + std::to_string(str.size()) + "\n" + str + "\n");
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
    ij_bFailed = TRUE;
    ij_slError = EIO;
  }
}

void CInstallJournal::NoteUndone(void) { Append("undone\n"); }

void CInstallJournal::Delete(void) {
  if (JournalOfWrittenFile() == this) JournalOfWrittenFile() = nullptr;
  if (ij_hFile >= 0) osFileClose(ij_hFile);
  ij_hFile = -1;
  ij_sqSize = 0;
  ij_bFailed = FALSE;
  if (ij_strPath.IsEmpty()) return;
  // A link it refused is not its own to delete.
  if (!ij_bLinkRefused) {
    const SLONG slHeld = ij_hfFolder.IsHeld() && !ij_hfFolder.WasRemoved()
                             ? 0
                             : ij_hfFolder.Hold(filVirtualToNativePath(strGetPath(ij_strPath)));
    const SLONG slError = slHeld != 0 ? slHeld : ij_hfFolder.DeleteFile(strGetFileNameExt(ij_strPath).Text(), nullptr);
    if (slError != 0 && slError != ENOENT) {
      conError("Cannot delete the journal %1 (error code: %2)\n",
               insQuotedPath(filVirtualToNativePath(ij_strPath).Text()), slError);
      return;
    }
  }
  if (ij_bUnfinishedInstall) {
    insClearUnfinishedInstall(strGetPath(ij_strPath));
  } else {
    insClearUnfinishedUninstall(strGetPath(ij_strPath));
  }
}

INDEX insCountUndoneSteps(const CHAR *strPath) {
  // Only the user's own journal, in a folder the user's list names, counts:
  // anyone who may write one could make the uninstallation skip any step.
  OsFileOwnership ofo;
  const SLONG slOwnership = osGetFileOwnership(filVirtualToNativePath(strPath), ofo);
  if (slOwnership == ENOENT) return -1;
  if (slOwnership != 0 || !ofo.ofo_bRegular || !ofo.ofo_bOwnedByUser || (ofo.ofo_ulMode & 0022) != 0 ||
      !insIsUnfinishedUninstall(strGetPath(strPath))) {
    conError("The journal %1 was not left by an uninstallation of this user; no step is skipped for it.\n",
             insQuotedPath(filVirtualToNativePath(strPath).Text()));
    return INS_FOREIGN_JOURNAL;
  }
  // Never through a link, and never more than a journal of any record holds.
  std::string str;
  if (ReadOwnBytes(strPath, INS_MAX_RECORD_SIZE, str) != 0) return -1;
  // Opened and killed before its first note.
  if (str.empty()) return 0;
  if (str.rfind(IJ_HEADER, 0) != 0) return -1;
  INDEX ct = 0;
  for (size_t i = std::strlen(IJ_HEADER); str.compare(i, 7, "undone\n") == 0; i += 7) ct++;
  return ct;
}

void insDropUninstallJournal(const CHAR *strFolder) {
  const CString strJournal = CString(strFolder) + INS_UNINSTALL_JOURNAL;
  InsDoorName dn;
  OsFileInfo ofi;
  if (insDoorFind(strJournal, dn) != 0 || dn.dn_phf->GetInfo(dn.dn_strName, ofi) != 0) return;
  const CString strNative = filVirtualToNativePath(strJournal);
  // Someone else's file of that name is no journal of this user's: it
  // counts for nothing, and is not this user's to delete.
  if (insCountUndoneSteps(strJournal) == INS_FOREIGN_JOURNAL) return;
  conLog("Deleting %1: the uninstallation that left it did not finish, and the record it counted for is replaced.\n",
         insQuotedPath(strNative.Text()));
  // The name goes, never what a link there leads to.
  const SLONG slError = dn.dn_phf->DeleteFile(dn.dn_strName, nullptr);
  if (slError != 0 && slError != ENOENT) {
    insThrowFileError("ZODUInstaller.FileErrorDeleteFile=Cannot delete the file", strNative, slError);
  }
  insClearUnfinishedUninstall(strFolder);
}

namespace {
// What a journal lists: the actions done and not undone, in order, and the
// path the one after them was about to write.
struct JournalContents {
  std::vector<CInstallAction *> jc_apiaDone;  // owned
  CString jc_strNext;
  CString jc_strPart;  // the part's name noted with it; "" in an older journal
  // The identity of what was about to take the path's name, the folders
  // made for it and the backup of what had the name, one a line (see
  // insNotePlacing); "" when the step never came so far.
  CString jc_strPlacing;
  // The last action was noted ahead of running and may not have run.
  BOOL jc_bLastMayNotHaveRun = FALSE;
  ~JournalContents(void) {
    for (CInstallAction *pia : jc_apiaDone) memDeleteObject(pia);
  }
};

// Reads what is whole of the journal: a kill while it was written cuts its
// last entry, which then never happened.
BOOL ReadJournal(const CString &strPath, JournalContents &jc) {
  // A journal larger than any record is not read at all.
  std::string str;
  if (ReadOwnBytes(strPath, INS_MAX_RECORD_SIZE, str) != 0 || SQUAD(str.size()) > INS_MAX_RECORD_SIZE) return FALSE;
  // Opened, and killed before its first line was whole: nothing was done.
  if (std::string(IJ_HEADER).rfind(str, 0) == 0) return TRUE;
  if (str.rfind(IJ_HEADER, 0) != 0 || SQUAD(str.size()) > INS_MAX_RECORD_SIZE) return FALSE;
  size_t i = std::strlen(IJ_HEADER);
  // Noted ahead of running, and not noted done since.
  CInstallAction *piaDoing = nullptr;
  struct DoingGoes {
    CInstallAction *&dg_pia;
    ~DoingGoes(void) {
      if (dg_pia != nullptr) memDeleteObject(dg_pia);
    }
  } dg{piaDoing};
  for (;;) {
    const size_t iEnd = str.find('\n', i);
    if (iEnd == std::string::npos) break;
    const std::string strLine = str.substr(i, iEnd - i);
    i = iEnd + 1;
    if (strLine == "undone") {
      if (!jc.jc_apiaDone.empty()) {
        memDeleteObject(jc.jc_apiaDone.back());
        jc.jc_apiaDone.pop_back();
      }
      continue;
    }
    const size_t iSpace = strLine.find(' ');
    const std::string strVerb = strLine.substr(0, iSpace);
    const size_t ct =
        iSpace == std::string::npos ? 0 : size_t(std::strtoull(strLine.c_str() + iSpace + 1, nullptr, 10));
    if ((strVerb != "next" && strVerb != "part" && strVerb != "placing" && strVerb != "done" && strVerb != "doing") ||
        ct > str.size() - i ||
        str.size() - i - ct < 1) {
      break;
    }
    const std::string strBytes = str.substr(i, ct);
    i += ct + 1;
    if (strVerb == "next") {
      jc.jc_strNext = strBytes.c_str();
      jc.jc_strPart.Clear();
      jc.jc_strPlacing.Clear();
      continue;
    }
    if (strVerb == "placing") {
      jc.jc_strPlacing = strBytes.c_str();
      continue;
    }
    if (strVerb == "part") {
      jc.jc_strPart = strBytes.c_str();
      continue;
    }
    CInstallAction *pia = ActionFromBytes(strBytes);
    if (pia == nullptr) return FALSE;
    if (piaDoing != nullptr) memDeleteObject(piaDoing);
    piaDoing = nullptr;
    if (strVerb == "doing") {
      piaDoing = pia;
      continue;
    }
    jc.jc_apiaDone.push_back(pia);
    jc.jc_strNext.Clear();
    jc.jc_strPart.Clear();
    jc.jc_strPlacing.Clear();
  }
  if (piaDoing != nullptr) {
    jc.jc_apiaDone.push_back(piaDoing);
    piaDoing = nullptr;
    jc.jc_bLastMayNotHaveRun = TRUE;
  }
  return TRUE;
}
}  // namespace
namespace {
// The part a killed copy left of its file: the one its journal names, which
// must be a part name of that file; an older journal named none, and then
// the parts of any process go. FALSE when the file lies where this run may
// change nothing.
BOOL DeleteParts(const CString &strFile, const CString &strPart) {
  InsDoorName dnFile;
  if (insDoorFind(strFile, dnFile) != 0) return FALSE;
  std::vector<CString> astrParts;
  const CString strPrefix = strFile + ".quorvel-part-";
  if (!strPart.IsEmpty()) {
    if (!strHasPrefixExact(strPart, strPrefix) || std::strchr(strPart.Text() + strPrefix.Length(), '/') != nullptr) {
      return FALSE;
    }
    astrParts.push_back(strPart);
  } else {
    const size_t iSlash = dnFile.dn_strName.rfind('/');
    const std::string strFolder = iSlash == std::string::npos ? std::string() : dnFile.dn_strName.substr(0, iSlash);
    const std::string strOwnPrefix = dnFile.dn_strName.substr(iSlash == std::string::npos ? 0 : iSlash + 1) +
                                     ".quorvel-part-";
    std::vector<std::string> astrNames;
    dnFile.dn_phf->ListFolder(strFolder, astrNames);
    for (const std::string &strName : astrNames) {
      if (strName.rfind(strOwnPrefix, 0) != 0) continue;
      const std::string strNumber = strName.substr(strOwnPrefix.size());
      if (strNumber.empty() || strNumber.find_first_not_of("0123456789") != std::string::npos) continue;
      astrParts.push_back(strGetPath(strFile) + strName.c_str());
    }
  }
  for (const CString &strOne : astrParts) {
    InsDoorName dn;
    OsFileInfo ofi;
    if (insDoorFind(strOne, dn) != 0 || dn.dn_phf->GetInfo(dn.dn_strName, ofi) != 0 || ofi.ofi_bDirectory) continue;
    conLog("Deleting the part %1 of an unfinished copy.\n", insQuotedPath(dn.Shown().Text()));
    dn.dn_phf->DeleteFile(dn.dn_strName, nullptr);
  }
  return TRUE;
}

// A step killed as its file took its name: the file there is the step's
// only while it is the one the journal noted (the user may have put another
// there since), and then it goes as the step's undo would remove it, its
// kept original put back. FALSE when something is left as it is.
BOOL TakeBackPlacedFile(const CString &strFile, const CString &strPlacing) {
  const std::string str = strPlacing.Text();
  const size_t iStamps = str.find('\n');
  const size_t iFound = iStamps == std::string::npos ? iStamps : str.find('\n', iStamps + 1);
  const size_t iBackup = iFound == std::string::npos ? iFound : str.find('\n', iFound + 1);
  if (iBackup == std::string::npos) return FALSE;
  const std::string strIdentity = str.substr(0, iStamps);
  // The folders the step made for the file, as its own folder step notes
  // them: only ever the file's folder and those above it.
  CInstallActionCreateDirectory iad;
  iad.SetPath(strGetPath(strFile));
  iad.ia_strMadeFolders = str.substr(iStamps + 1, iFound - iStamps - 1).c_str();
  const size_t ctFound = size_t(std::strtoull(str.c_str() + iFound + 1, nullptr, 10));
  const std::string strPath = iad.ia_strPath.Text();
  // Anything but a folder above the file's: none of its folders goes.
  iad.ia_strPathFound = iad.ia_strPath;
  if (ctFound > 0 && ctFound <= strPath.size() && strPath[ctFound - 1] == '/') {
    iad.ia_strPathFound = strPath.substr(0, ctFound).c_str();
  }
  const CString strBackup = str.substr(iBackup + 1).c_str();
  if (!strBackup.IsEmpty() && !insIsDerivedName(strBackup, strFile, INS_BACKUP_SUFFIX)) return FALSE;
  InsDoorName dn;
  if (insDoorFind(strFile, dn) != 0) return FALSE;
  OsFileInfo ofi;
  const SLONG slInfo = dn.dn_phf->GetInfo(dn.dn_strName, ofi);
  const BOOL bThere = slInfo == 0;
  if (slInfo != 0 && slInfo != ENOENT) return FALSE;
  if (bThere && (ofi.ofi_bSymlink || ofi.ofi_bDirectory || IdentityOf(ofi) != strIdentity)) {
    conLog("Leaving %1 as it is: it is not the file the unfinished installation placed.\n",
           insQuotedPath(dn.Shown().Text()));
    return TRUE;
  }
  // Not there: the kill came before the rename, and only a kept original
  // is to go back.
  const OsFileStamp ofs = osStampOf(ofi);
  try {
    if (bThere || !strBackup.IsEmpty()) {
      conLog("Deleting file %1.\n", insQuotedPath(dn.Shown().Text()));
      insRemovePlacedFile(strFile, strBackup, bThere ? &ofs : nullptr);
    }
    iad.Undo();
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
    return FALSE;
  }
  return TRUE;
}

// Killed after its record took its place but before the journal noted
// that: a record written after the journal's last line names everything the
// run did. An earlier installation's record is older than any line of it.
BOOL RecordWrittenAfterJournal(const CHAR *strFolder, const CString &strJournal) {
  OsFileInfo ofiRecord, ofiJournal;
  if (osGetFileInfo(filVirtualToNativePath(CString(strFolder) + INS_RECORD_FILE), ofiRecord, FALSE) != 0 ||
      ofiRecord.ofi_bSymlink || ofiRecord.ofi_bDirectory) {
    return FALSE;
  }
  if (osGetFileInfo(filVirtualToNativePath(strJournal), ofiJournal, FALSE) != 0) return FALSE;
  if (ofiRecord.ofi_slModifiedSec != ofiJournal.ofi_slModifiedSec) {
    return ofiRecord.ofi_slModifiedSec > ofiJournal.ofi_slModifiedSec;
  }
  return ofiRecord.ofi_slModifiedNsec >= ofiJournal.ofi_slModifiedNsec;
}

BOOL SameFolder(const CString &strA, const CHAR *strB) {
  CString strSlashA = strA, strSlashB = strB;
  if (!strHasSuffix(strSlashA, "/")) strSlashA += "/";
  if (!strHasSuffix(strSlashB, "/")) strSlashB += "/";
  return strSlashA == strSlashB;
}

// The killed run made the folder that this run now works in: this run takes
// that over, so that its own uninstallation removes the folder, and the
// step taken back leaves it (this run's lock is in it).
void AdoptMadeFolder(CInstallActionCreateDirectory &iad, const CHAR *strFolder) {
  if (!SameFolder(iad.ia_strPath, strFolder) || iad.ia_strPathFound == iad.ia_strPath) return;
  insAdoptMadeFolders(iad.ia_strMadeFolders);
  // Only ever a folder above it.
  if (!SameFolder(iad.ia_strPathFound, strFolder) && strHasPrefix(strFolder, iad.ia_strPathFound) &&
      strHasSuffix(iad.ia_strPathFound, "/")) {
    insAdoptMadeFolder(strFolder, iad.ia_strPathFound);
  }
  iad.ia_strPathFound = iad.ia_strPath;
}

// What an entry changes, as the user knows it.
CString ShownTarget(CInstallAction *pia) {
  const CString strTarget = TargetOf(pia);
  if (dynamic_cast<CInstallActionSetRegKey *>(pia) != nullptr) return strTarget;
  return filVirtualToNativePath(strTarget);
}

// The log the killed run opened in the folder it made.
void DeleteUnnotedLog(const CHAR *strFolder) {
  const CString strLog = CString(strFolder) + INS_LOG_FILE;
  InsDoorName dn;
  OsFileInfo ofi;
  if (insDoorFind(strLog, dn) != 0 || dn.dn_phf->GetInfo(dn.dn_strName, ofi) != 0) return;
  try {
    insRequireOwnFixedFile(strLog, INS_LOG_FILE);
    conLog("Deleting log file %1.\n", insQuotedPath(strLog.Text()));
    const SLONG slError = dn.dn_phf->DeleteFile(dn.dn_strName, nullptr);
    if (slError != 0) {
      insThrowFileError("ZODUInstaller.FileErrorDeleteFile=Cannot delete the file", dn.Shown(), slError);
    }
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}

}  // namespace

CString insTakeBackUnfinishedInstallation(const CHAR *strFolder, COtherFolderLock *pofl) {
  const BOOL bElsewhere = pofl != nullptr;
  const CString strPath = CString(strFolder) + INS_UNFINISHED_RECORD;
  const CString strShownFolder = filVirtualToNativePath(strFolder);
  OsFileOwnership ofo;
  if (osGetFileOwnership(filVirtualToNativePath(strPath), ofo) != 0) {
    // Killed before its journal had a line: nothing of it to take back.
    insClearUnfinishedInstall(strFolder);
    return CString();
  }
  // A link at its name is no journal: the run refuses it by name when it
  // opens its own.
  OsFileInfo ofi;
  if (osGetFileInfo(filVirtualToNativePath(strPath), ofi, FALSE) == 0 && ofi.ofi_bSymlink) {
    conError("Leaving %1 as it is: a symbolic link has the journal's name.\n", insQuotedPath(strPath.Text()));
    return CString();
  }
  // Only this user's own killed run is taken back: a journal anyone else
  // could have put there is a list of someone else's wishes.
  if (!ofo.ofo_bRegular || !ofo.ofo_bOwnedByUser || !insIsUnfinishedInstall(strFolder)) {
    conError("The journal %1 was not left by a setup of this user; nothing of it is taken back.\n",
             insQuotedPath(strPath.Text()));
    return strPrintF(strTranslate("ZODUInstaller.ForeignJournal=The folder %1 holds the journal of an unfinished "
                                  "installation that no setup of yours left there. Nothing it lists was taken back "
                                  "or changed."),
                     strShownFolder);
  }
  conWarning("An installation into %1 did not finish; taking back what it did.\n", insQuotedPath(strFolder));
  // The lock file there is the killed run's.
  if (pofl != nullptr) pofl->MayDelete();
  JournalContents jc;
  BOOL bRead = FALSE;
  try {
    bRead = ReadJournal(strPath, jc);
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
  if (!bRead) {
    conError("The journal %1 is damaged; nothing of it is taken back.\n", insQuotedPath(strPath.Text()));
    return strPrintF(strTranslate("ZODUInstaller.DamagedJournal=An unfinished installation was found in %1, but its "
                                  "journal is damaged, so nothing of it was taken back. Files it left in the folder "
                                  "may now be taken for your own."),
                     strShownFolder);
  }
  insRefusedEntries().clear();
  // What its entries may touch is judged by the folder it went to.
  struct FolderTakenBack {
    explicit FolderTakenBack(const CHAR *strFolder) { insSetFolderTakenBack(strFolder); }
    ~FolderTakenBack(void) { insSetFolderTakenBack(""); }
  } ftb(strFolder);
  CInstallJournal ij;
  ij.SetPath(strPath, TRUE);
  BOOL bFinished = FALSE;
  for (CInstallAction *pia : jc.jc_apiaDone) bFinished |= dynamic_cast<CInstallActionStoreDatFile *>(pia) != nullptr;
  if (jc.jc_strNext.IsEmpty() && RecordWrittenAfterJournal(strFolder, strPath)) bFinished = TRUE;
  // Stopped after it stored its record, the run was finished: that record
  // holds everything.
  if (!bFinished) {
    if (!jc.jc_strNext.IsEmpty() && !DeleteParts(jc.jc_strNext, jc.jc_strPart)) {
      conError("Leaving the parts of %1 as they are: it is not a file inside the installation folder.\n",
               insQuotedPath(filVirtualToNativePath(jc.jc_strNext).Text()));
      insRefusedEntries().push_back(filVirtualToNativePath(jc.jc_strNext));
    } else if (!jc.jc_strPlacing.IsEmpty() && !TakeBackPlacedFile(jc.jc_strNext, jc.jc_strPlacing)) {
      conError("Leaving %1 as it is: the unfinished installation's copy of it could not be taken back.\n",
               insQuotedPath(filVirtualToNativePath(jc.jc_strNext).Text()));
      insRefusedEntries().push_back(filVirtualToNativePath(jc.jc_strNext));
    }
    while (!jc.jc_apiaDone.empty()) {
      CInstallAction *pia = jc.jc_apiaDone.back();
      // The log goes on in this run; it goes only with the folder the
      // killed run made for it. In another folder it is the killed run's.
      auto *pialLog = dynamic_cast<CInstallActionStoreLogFile *>(pia);
      const BOOL bKeep = !bElsewhere && pialLog != nullptr &&
                         pialLog->ia_iaCreateDir.ia_strPathFound == pialLog->ia_iaCreateDir.ia_strPath;
      // The last one may take the folder the journal and the lock lie in.
      if (jc.jc_apiaDone.size() == 1) {
        ij.Delete();
        if (pofl != nullptr) pofl->DeleteLockFile();
      }
      if (!bElsewhere && pialLog != nullptr) AdoptMadeFolder(pialLog->ia_iaCreateDir, strFolder);
      auto *piad = dynamic_cast<CInstallActionCreateDirectory *>(pia);
      const BOOL bTheFolder = piad != nullptr && SameFolder(piad->ia_strPath, strFolder);
      // Made by the killed run, the folder also holds its log when the run
      // was killed before the log was noted.
      if (bTheFolder) DeleteUnnotedLog(strFolder);
      if (bTheFolder && !bElsewhere) {
        AdoptMadeFolder(*piad, strFolder);
      } else if (!bKeep) {
        const size_t ctRefused = insRefusedEntries().size();
        // Noted ahead of running, it may have changed nothing yet.
        insRepeatingKilledStep() = jc.jc_bLastMayNotHaveRun;
        jc.jc_bLastMayNotHaveRun = FALSE;
        try {
          pia->Undo();
        } catch (CUndoRefusedException &ex) {
          conError("%1\n", ex.GetMessage());
          // Left as it is: the page names it with the others.
          if (insRefusedEntries().size() == ctRefused) insRefusedEntries().push_back(ShownTarget(pia));
        } catch (CException &ex) {
          conError("%1\n", ex.GetMessage());
        }
        insRepeatingKilledStep() = FALSE;
      }
      jc.jc_bLastMayNotHaveRun = FALSE;
      jc.jc_apiaDone.pop_back();
      memDeleteObject(pia);
      // Killed again while this runs, the next run goes on from here.
      if (!jc.jc_apiaDone.empty()) ij.NoteUndone();
    }
  }
  insKeptChangedFiles().clear();
  ij.Delete();
  // A run killed past its record had finished: its record names all it
  // did, nothing was taken back, and there is nothing to tell.
  if (bFinished) {
    conLog("The installation into %1 had finished; its record names everything it did.\n", insQuotedPath(strFolder));
    return CString();
  }
  if (insRefusedEntries().empty()) {
    return strPrintF(strTranslate("ZODUInstaller.TakenBack=An unfinished installation was found in %1; what it had "
                                  "done was taken back."),
                     strShownFolder);
  }
  return strPrintF(strTranslate("ZODUInstaller.TakenBackPartly=An unfinished installation was found in %1; what it "
                                "had done was taken back, except what its journal names that is not its own, which "
                                "was left as it is: %2."),
                   strShownFolder, insNamesForPage(insRefusedEntries()));
}
