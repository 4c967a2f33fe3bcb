#include "installer/installer_instance.h"

#include "installer/actions/door.h"
#include "installer/actions/shown_paths.h"
#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "installer/actions/installation_data.h"

namespace {
CInstallerInstance *ins_pinsCurrent = nullptr;
}  // namespace

CInstallerInstance *insGetInstance(void) { return ins_pinsCurrent; }

CInstallerInstance::CInstallerInstance(void)
    : ins_pdlgDialog(nullptr), ins_pidData(nullptr), ins_pgnMainPanel(nullptr) {
  ins_pinsCurrent = this;
}

CInstallerInstance::~CInstallerInstance(void) {
  // The dialog is released by the dialog loop before the instance goes; one
  // still held here would be leaked, never freed twice.
  CODEGUARD_FAILS(ins_pdlgDialog == nullptr);
  if (ins_pidData != nullptr) memDeleteObject(ins_pidData);
  ins_pidData = nullptr;
  if (ins_pinsCurrent == this) ins_pinsCurrent = nullptr;
  // The folders this run changed are held no longer.
  insDoorCloseAll();
}

MD_DECLARATIONS(Installer) {
  MD_CLASS(CInstallerInstance, CObject, 1)
  MD_END_CLASS()
}

void CInstallerInstance::SetSetting(const CHAR *strName, const CHAR *strValue) {
  conLog("setting %1 = %2\n", strName, insWithNativePaths(strValue));
  ins_stsSettings.Assign(strName, strValue);
}

CString CInstallerInstance::GetSetting(const CHAR *strName) const { return ins_stsSettings.Get(strName); }

CString CInstallerInstance::ExpandText(const CHAR *strText) const { return ins_stsSettings.Expand(strText); }

CString CInstallerInstance::ExpandShownText(const CHAR *strText) const { return ins_stsSettings.Expand(strText, TRUE); }
