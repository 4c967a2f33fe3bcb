/*
 * Carries out and undoes two installation steps: placing a shortcut file and writing one registry
 * string. Each Do records what Undo will need, in ia_iPlaced and ia_strBackupFile for a shortcut
 * and in ia_iReplaced and ia_strOldValue for a registry value. Undo reads those fields to choose
 * between restoring, deleting and leaving alone, then resets the state so that a second call does
 * not touch the file or value again. A shortcut's bytes are built in memory, written to a part
 * file and moved to the link's name, while the embedded directory action handles the folder.
 * Failures leave as exceptions.
 */
#include "installer/actions/shortcut_action.h"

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
#include "core/system/registry.h"
#include "core/system/shell_execute.h"
#include "core/system/shell_link.h"
#include "core/translation/translation.h"
#include "installer/actions/door.h"
#include "installer/actions/own_entries.h"
#include "os/os_file.h"

using QuorvelEngine::CException;

// The -1 matters to Undo, which skips the link file for 0 alone: an action whose ia_iPlaced was
// never set is undone as if its file had been placed.
CInstallActionCreateShortcut::CInstallActionCreateShortcut(void)
    : ia_bLocalizedTarget(FALSE), ia_iIcon(0), ia_iPlaced(-1) {}

CInstallActionSetRegKey::CInstallActionSetRegKey(void) : ia_iReplaced(-1) {}

// clang-format off
MD_DECLARATIONS(Installer) {
  // ia_strPartFile has no entry here, so a part name chosen in advance does not survive into a
  // stored record.
  MD_CLASS(CInstallActionCreateShortcut, CInstallAction, 2)
    MD_MEMBER(CString, ia_strTargetFile, 1, 0)
    MD_MEMBER(CString, ia_strCmdOptions, 8, 0)
    MD_MEMBER(BOOL, ia_bLocalizedTarget, 7, 0)
    MD_MEMBER(CString, ia_strLinkFile, 2, 0)
    MD_MEMBER(CString, ia_strIconFile, 3, 0)
    MD_MEMBER(INDEX, ia_iIcon, 4, 0)
    MD_MEMBER(CString, ia_strDescription, 5, 0)
    MD_MEMBER(CInstallActionCreateDirectory, ia_iaCreateDir, 6, 0)
    MD_MEMBER(CString, ia_strBackupFile, 9, 0)
    MD_MEMBER(INDEX, ia_iPlaced, 10, 0)
  MD_END_CLASS()

  MD_CLASS(CInstallActionSetRegKey, CInstallAction, 2)
    MD_MEMBER(CString, ia_strKey, 1, 0)
    MD_MEMBER(CString, ia_strValue, 2, 0)
    MD_MEMBER(CString, ia_strOldValue, 3, 0)
    MD_MEMBER(INDEX, ia_iReplaced, 4, 0)
  MD_END_CLASS()
}  // clang-format on

// --- Shortcuts --------------------------------------------------------------

void CInstallActionCreateShortcut::SetLinkFile(const CHAR *strPath) {
  ia_strLinkFile = strPath;
  // The folder action takes its path from the link's, so a direct assignment to ia_strLinkFile
  // would leave Do making the previous folder.
  ia_iaCreateDir.SetPath(strGetPath(strPath));
}

void CInstallActionCreateShortcut::SetIcon(const CHAR *strIconFile, INDEX iIcon) {
  ia_strIconFile = strIconFile;
  ia_iIcon = iIcon;
}

CString CInstallActionCreateShortcut::GetDescription(void) {
  return strPrintF(strTranslate("ZODUInstaller.CreatingShortcut=Creating shortcut %1..."),
                   strGetFileName(ia_strLinkFile));
}

FLOAT CInstallActionCreateShortcut::GetApproximatedLength(void) { return 0.01f; }

namespace {
std::string Native(const CString &strVirtual) { return filVirtualToNativePath(strVirtual).Text(); }

// The bytes of the shortcut file and the permission bits it needs.
std::string ShortcutBytes(const CInstallActionCreateShortcut &ia, ULONG &ulMode) {
  // The mode goes back through ulMode, because the caller needs it when it creates the file: 0644
  // for a shell link, 0755 for a desktop entry.
  ulMode = 0644;
  const CString strExt = strGetFileExt(ia.ia_strLinkFile);
  SysShellLink sl;
  const SysShellItem ssi = sysGetShellItem(ia.ia_strTargetFile);
  sl.sl_bAddress = ssi.ssi_bAddress;
  sl.sl_strTarget = ssi.ssi_strTarget.Text();
  sl.sl_strArguments = ia.ia_strCmdOptions.Text();
  sl.sl_strDescription = ia.ia_strDescription.Text();
  // An empty icon path stays empty instead of being converted to a native path.
  if (!ia.ia_strIconFile.IsEmpty()) sl.sl_strIconFile = Native(ia.ia_strIconFile);
  sl.sl_iIcon = ia.ia_iIcon;
  sl.sl_strName = strGetFileName(ia.ia_strLinkFile).Text();
  // Do has already turned ".lnk" and ".url" names into ".desktop" ones, so those arrive in this
  // branch; any other extension falls through to the shell link.
  if (strExt == ".desktop") {
    // Desktops start only entries that may be executed.
    ulMode = 0755;
    return sysBuildDesktopEntry(sl, osIsExecutableFile(sl.sl_strTarget.c_str()));
  }
  return sysBuildShellLink(sl);
}
}  // namespace

void CInstallActionCreateShortcut::Do(void) {
  // A FALSE result ends the step before anything is touched, and the 0 keeps Undo from removing a
  // link file that was there already.
  if (!ReportProgress(0.0f)) {
    ia_iPlaced = 0;
    return;
  }
  // Nothing is placed, and no folder made, until the checks pass.
  ia_iPlaced = 0;
  ia_iaCreateDir.ia_strPathFound = ia_iaCreateDir.ia_strPath;
  insDoorRequireWay(ia_strLinkFile);
  ia_iaCreateDir.Do();
  // The localized name replaces the stored target, so both the log line and the shortcut's
  // contents use it.
  if (ia_bLocalizedTarget) ia_strTargetFile = strGetLocalizedFileName(ia_strTargetFile);
  conLog("Creating shortcut %1, linking to %2, with icon %3,%4 and description %5.\n",
         insQuotedPath(ia_strLinkFile.Text()), insQuotedPath(ia_strTargetFile.Text()), insQuotedPath(ia_strIconFile.Text()),
         ia_iIcon, strFmt(ia_strDescription.Text(), "q"));
  ia_iPlaced = 0;
  ia_strBackupFile.Clear();

  // This has to come before the bytes and the part name are made, since both depend on the final
  // name. The new name also stays in the action, so Undo looks for the file that was really
  // written.
  ia_strLinkFile = insShortcutFileAsWritten(ia_strLinkFile);

  ULONG ulMode = 0644;
  // Building the contents before the part file exists means a failure here leaves no part file to
  // delete.
  const std::string strBytes = ShortcutBytes(*this, ulMode);
  // Written beside the link and moved into place whole, keeping a link file
  // it replaces, as copies do.
  const CString strTemporary = ia_strPartFile.IsEmpty() ? insFreePartFileName(ia_strLinkFile) : ia_strPartFile;
  // The prepared name serves one run; a repeated Do would pick a free one.
  ia_strPartFile.Clear();
  const CString strShownName = filVirtualToNativePath(ia_strLinkFile);
  if (strTemporary.IsEmpty()) {
    insThrowFileError("ZODUInstaller.FileErrorCreateFile=Cannot create the file", strShownName, EEXIST);
  }
  const InsDoorName dnTemporary =
      insDoorRequire("ZODUInstaller.FileErrorCreateFile=Cannot create the file", strTemporary);
  // A new file of its own, its mode set on what was made: a link or a
  // second name planted at the part's name is never written into.
  SLONG hFile = dnTemporary.dn_phf->CreateFile(dnTemporary.dn_strName, ulMode);
  // A negative handle is a negated error code, hence the sign change.
  if (hFile < 0) insThrowFileError("ZODUInstaller.FileErrorCreateFile=Cannot create the file", strShownName, -hFile);
  BOOL bMade = TRUE;
  try {
    SLONG slError = osFileWriteAt(hFile, strBytes.data(), strBytes.size(), 0);
    // The close comes before any throw, so the handle is released on failure too. Its own error
    // counts when the write succeeded, as a file system may report a failed write this late;
    // otherwise the write's error is kept.
    const SLONG slCloseError = osFileClose(hFile);
    if (slError == 0) slError = slCloseError;
    if (slError != 0) insThrowFileError("ZODUInstaller.FileErrorWrite=Cannot write the file", strShownName, slError);
    // The old link file is set aside before the new one takes its name. The result is stored in
    // the member at once, so the handler below can find the backup if placing fails.
    ia_strBackupFile = insKeepReplacedFile(ia_strLinkFile);
    insPlaceFile(strTemporary, ia_strLinkFile, ia_strBackupFile, ia_iaCreateDir);
    bMade = FALSE;
  } catch (CException &) {
    if (bMade) dnTemporary.dn_phf->DeleteFile(dnTemporary.dn_strName, nullptr);
    InsDoorName dn, dnBackup;
    // An empty backup name means there is nothing to put back. Otherwise both names are looked up
    // afresh, and the rename is tried only if both lookups succeed.
    if (!ia_strBackupFile.IsEmpty() && insDoorFind(ia_strLinkFile, dn) == 0 &&
        insDoorFind(ia_strBackupFile, dnBackup) == 0) {
      dn.dn_phf->Rename(dnBackup.dn_strName, dn.dn_strName, FALSE);
    }
    // With the backup name cleared and ia_iPlaced still 0, a later Undo leaves the link file alone
    // and goes on to the folder.
    ia_strBackupFile.Clear();
    throw;
  }
  ia_iPlaced = 1;
  ReportProgress(1.0f);
}

void CInstallActionCreateShortcut::Undo(void) {
  ReportProgress(0.0f);
  conLog("Deleting shortcut %1.\n", insQuotedPath(ia_strLinkFile.Text()));
  insRequireUndoPath(ia_strLinkFile);
  // Both 1 and -1 enter here. The declared-shortcut check comes before the removal, so a path it
  // refuses by throwing is left as it is.
  if (ia_iPlaced != 0) {
    insRequireDeclaredShortcut(ia_strLinkFile);
    const CString strBackup = insOwnBackupOf(ia_strLinkFile, ia_strBackupFile);
    if (!insPlacedFileTakenBack(ia_strLinkFile, strBackup)) insRemovePlacedFile(ia_strLinkFile, strBackup, nullptr);
    ia_iPlaced = 0;
    ia_strBackupFile.Clear();
  }
  // The folder comes after the link file, which would otherwise still be in it, and is undone even
  // when no link was placed, since Do makes the folder first.
  ia_iaCreateDir.Undo();
  ReportProgress(1.0f);
}

CString insShortcutFileAsWritten(const CHAR *strLinkFile) {
  const CString strExt = strGetFileExt(strLinkFile);
  // strExt includes its dot, so cutting its length removes the whole ending: "$/Menu/Game.lnk" has
  // 15 characters, the first 11 are kept, and the result is "$/Menu/Game.desktop".
  if (strExt != ".lnk" && strExt != ".url") return strLinkFile;
  const CString strLink = strLinkFile;
  return strLeft(strLink, strLink.Length() - strExt.Length()) + ".desktop";
}

// --- Registry values --------------------------------------------------------

void CInstallActionSetRegKey::Set(const CHAR *strKey, const CHAR *strValue) {
  ia_strKey = strKey;
  ia_strValue = strValue;
}

CString CInstallActionSetRegKey::GetDescription(void) {
  return strTranslate("ZODUInstaller.UpdatingRegistry=Updating registry...");
}

FLOAT CInstallActionSetRegKey::GetApproximatedLength(void) { return 0.01f; }

// Fills the same two fields as Do and must run before the write, or it would take the new value
// for the old one.
void CInstallActionSetRegKey::ReadOldValue(void) {
  CString strOld;
  const BOOL bHadValue = sysRegReadString(ia_strKey, strOld);
  ia_strOldValue = bHadValue ? strOld : CString();
  ia_iReplaced = bHadValue ? 1 : 0;
}

void CInstallActionSetRegKey::Do(void) {
  // Stays 2 until the write has succeeded, so after a refusal or an exception Undo leaves the
  // registry value alone.
  ia_iReplaced = 2;
  if (!ReportProgress(0.0f)) return;
  conLog("Setting registry string %1 to value %2.\n", strFmt(ia_strKey.Text(), "q"), strFmt(ia_strValue.Text(), "q"));
  CString strOld;
  // Read before the write, which would overwrite it. The separate flag tells a value that was
  // empty (1, restored as empty) from one that did not exist (0, deleted).
  const BOOL bHadValue = sysRegReadString(ia_strKey, strOld);
  if (!sysRegWriteString(ia_strKey, ia_strValue)) {
    excThrowF("Cannot set registry string %1 to value %2.\n", strFmt(ia_strKey.Text(), "q"),
              strFmt(ia_strValue.Text(), "q"));
  }
  ia_strOldValue = bHadValue ? strOld : CString();
  ia_iReplaced = bHadValue ? 1 : 0;
  ReportProgress(1.0f);
}

void CInstallActionSetRegKey::Undo(void) {
  ReportProgress(0.0f);
  // Said only of a value it may touch: a refused one is named as left.
  if (ia_iReplaced != 2) insRequireDeclaredRegistryValue(ia_strKey);
  conLog("Deleting registry key %1.\n", strFmt(ia_strKey.Text(), "q"));
  if (ia_iReplaced == 1) {
    if (!sysRegWriteString(ia_strKey, ia_strOldValue)) {
      excThrowF("Cannot restore registry string %1.\n", strFmt(ia_strKey.Text(), "q"));
    }
  } else if (ia_iReplaced != 2) {
    CString strNow;
    // A killed uninstallation may have deleted it already.
    const BOOL bGone = insRepeatingKilledStep() && !sysRegReadString(ia_strKey, strNow);
    if (!bGone && !sysRegDeleteValue(ia_strKey)) excThrowF("Cannot delete registry string %1.\n", strFmt(ia_strKey.Text(), "q"));
  }
  // Reached only when nothing threw, so a failed undo keeps its state and can be tried again.
  ia_iReplaced = 2;
  ReportProgress(1.0f);
}
