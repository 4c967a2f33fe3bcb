// The actions of an installation, built from the settings and the media list.

#include "installer/actions/copy_file_action.h"
#include "installer/actions/installation_data.h"
#include "installer/actions/shortcut_action.h"
#include "installer/installer_instance.h"

#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "core/format/print.h"
#include "core/meta/types/type_variable.h"
#include "core/modules/executable_path.h"
#include "core/text/compare.h"

namespace {
template <class T> T *NewAction(void) { return new (mdGetType<T>()) T; }

// "1" switches a flag on.
BOOL IsOn(const CString &strValue) { return strValue == "1"; }
}  // namespace

void CInstallerInstance::BuildActionList(void) {
  if (ins_pidData == nullptr) return;
  CInstallationData &id = *ins_pidData;
  CString strSource = GetSetting("SourceFolder");
  const BOOL bSFX = IsOn(GetSetting("SFXInstaller"));
  // The folder page stores an expanded folder; without it the ini files'
  // value still holds references and may lack its final "/". It is stored
  // as the page would, so that the shortcuts and registry values naming it
  // agree with where the files go.
  const CString strStored = GetSetting("DestinationFolder");
  CString strDestination = ExpandText(strStored);
  if (!strDestination.IsEmpty() && !strHasSuffix(strDestination, "/")) strDestination += "/";
  if (strDestination != strStored) SetSetting("DestinationFolder", strDestination);
  const BOOL bUninstaller = !IsOn(GetSetting("DontCreateUninstaller"));

  CInstallActionStoreLogFile *pialLog = NewAction<CInstallActionStoreLogFile>();
  pialLog->SetDstFile(strDestination + "Installation.log");
  id.AddPendingAction(pialLog);

  if (bUninstaller) {
    CInstallActionCopyFile *piaUninstaller = NewAction<CInstallActionCopyFile>();
    piaUninstaller->Set(filGetExecutablePath(), strDestination + "Bin/Uninstall.exe", -1);
    // The uninstaller keeps the installer's data but not the payload.
    if (bSFX) piaUninstaller->SetMaxSize(filGetAttachedArchiveOffset(1));
    id.AddPendingAction(piaUninstaller);
  }

  // A self-extracting installer reads its payload from the archive mounted
  // at the root.
  if (bSFX) strSource.Clear();
  insCreateCopyActionsFromFileList(&id, "MediaList.lst", strSource, strDestination);

  for (INDEX i = 0; i < 100; i++) {
    const CString strSection = strPrintF("Shortcut%1", strFmt(i, "02"));
    const CString strLink = GetSetting(strSection + ".LinkFile");
    if (strLink.IsEmpty() || EvaluateCondition(strSection) == 0) continue;
    const CString strIconIndex = GetSetting(strSection + ".IconIndex");
    INDEX iIcon = 0;
    if (!strIconIndex.IsEmpty()) strScanF(strIconIndex, "%1", &iIcon);
    CInstallActionCreateShortcut *pia = NewAction<CInstallActionCreateShortcut>();
    pia->SetLinkFile(ExpandText(strLink));
    pia->SetTargetFile(ExpandText(GetSetting(strSection + ".TargetFile")));
    pia->SetCmdOptions(ExpandText(GetSetting(strSection + ".CmdOptions")));
    pia->SetDescription(ExpandText(GetSetting(strSection + ".Description")));
    pia->SetIcon(ExpandText(GetSetting(strSection + ".IconFile")), iIcon);
    pia->SetLocalizedTarget(IsOn(GetSetting(strSection + ".LocalizedTarget")));
    id.AddPendingAction(pia);
  }

  for (INDEX i = 0; i < 100; i++) {
    const CString strSection = strPrintF("RegKey%1", strFmt(i, "02"));
    const CString strName = GetSetting(strSection + ".Name");
    if (strName.IsEmpty() || EvaluateCondition(strSection) == 0) continue;
    CString strValue = ExpandText(GetSetting(strSection + ".Value"));
    if (strValue.IsEmpty()) strValue = filVirtualToNativePath(ExpandText(GetSetting(strSection + ".PathValue")));
    CInstallActionSetRegKey *pia = NewAction<CInstallActionSetRegKey>();
    pia->Set(ExpandText(strName), strValue);
    id.AddPendingAction(pia);
  }

  if (bUninstaller) {
    CInstallActionStoreDatFile *piaRecord = NewAction<CInstallActionStoreDatFile>();
    piaRecord->SetDstFile(strDestination + "Installation.dat");
    id.AddPendingAction(piaRecord);
  }
}
