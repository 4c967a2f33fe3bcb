// The settings the installer knows before it reads its ini files: system
// folders, the user's name and the DirectX version, and the registry values
// that the ini files ask to copy into settings.

#include "installer/installer_instance.h"

#include "core/errors/exception.h"
#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/system/process.h"
#include "core/system/registry.h"
#include "installer/directx_version.h"
#include "os/os_environment.h"

namespace {
const CHAR *const strShellFolders = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";

// Paths are kept in virtual form; an empty text stays empty.
CString VirtualPath(const CString &strNative) {
  return strNative.IsEmpty() ? CString() : filNativeToVirtualPath(strNative);
}

// The environment variable, else the fallback.
CString EnvironmentOr(const CHAR *strName, const CString &strFallback) {
  const CString strValue = sysGetEnv(strName);
  return strValue.IsEmpty() ? strFallback : strValue;
}

// "" when the value cannot be read.
CString RegistryText(const CString &strPath) {
  CString strValue;
  if (!sysRegReadString(strPath, strValue)) strValue.Clear();
  return strValue;
}
}  // namespace

void CInstallerInstance::SetPresets(void) {
  SetSetting("ProgramFiles", VirtualPath(EnvironmentOr("ProgramFiles", osGetDataFolder().c_str())));
  SetSetting("SystemDrive", VirtualPath(EnvironmentOr("SystemDrive", "/")));
  SetSetting("SystemRoot", VirtualPath(EnvironmentOr("SystemRoot", "/")));
  SetSetting("User", EnvironmentOr("USERNAME", sysGetEnv("USER")));
  const CString strUser = CString("HKEY_CURRENT_USER") + strShellFolders;
  const CString strMachine = CString("HKEY_LOCAL_MACHINE") + strShellFolders;
  SetSetting("StartPrograms", VirtualPath(RegistryText(strUser + "Programs")));
  SetSetting("Desktop", VirtualPath(RegistryText(strUser + "Desktop")));
  SetSetting("CommonStartPrograms", VirtualPath(RegistryText(strMachine + "Common Programs")));
  SetSetting("CommonDesktop", VirtualPath(RegistryText(strMachine + "Common Desktop")));

  CString strName = "<unknown>", strNumber = "0";
  CHAR achVersion[255];
  SLONG slPacked = 0;
  if (insGetDirectXVersion(&slPacked, achVersion, sizeof(achVersion)) == INS_OK) {
    strName = achVersion;
    strNumber = strPrintF("%1", slPacked);
  }
  SetSetting("DXVersionName", strName);
  SetSetting("DXVersionNum", strNumber);
}

void CInstallerInstance::InitializeSettings(void) {
  SetPresets();
  try {
    LoadIniFiles(FALSE);
  } catch (QuorvelEngine::CException &ex) {
    conFatalError("%1\n", ex.GetMessage());
  }
  for (INDEX i = 0; i < 100; i++) {
    const CString strSection = strPrintF("RegRead%1", strFmt(i, "02"));
    const CString strPath = GetSetting(strSection + ".Name");
    const CString strTarget = GetSetting(strSection + ".Var");
    if (strPath.IsEmpty() || strTarget.IsEmpty()) continue;
    // A value that cannot be read leaves what the ini files gave.
    CString strValue;
    if (sysRegReadString(strPath, strValue)) SetSetting(strTarget, strValue);
  }
}
