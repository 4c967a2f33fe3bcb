#include "installer/dialogs/installer_dialog.h"

#include <cctype>
#include <cstring>

#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/text/compare.h"
#include "gui/augments/commands/accelerator_augment.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/drawing/gui_icons.h"
#include "installer/installer_instance.h"
#include "platform/gfx/font.h"

namespace {
// The placement codes of a node that fills its parent.
constexpr SLONG PLACE_FAR_EDGE = 300000;
// Host styles of a page: a modal augment, and no frame, title or scroll
// bars of its own, since the page fills the installer's window.
constexpr ULONG INSTALLER_PAGE_STYLES = DHS_MODAL | DHS_FIXED_SIZE;
// Icons larger than this are taken for a typing error, not a picture.
constexpr SLONG MAX_ICON_SIDE = 8192;
}  // namespace

MD_DECLARATIONS(Installer) {
  MD_CLASS(CInstallerDialog, CDialog, 1)
  MD_END_CLASS()
}

void CInstallerDialog::Create(void) {
  CreateHost(Box2l(0, 0, PLACE_FAR_EDGE, PLACE_FAR_EDGE), "", IDENT(), INSTALLER_PAGE_STYLES,
             IDENT::FromText("Control.Holder"), guiGetMainWorkPanel());
  OnHostCreated();
}

void CInstallerDialog::Run(void) {
  dlg_iResult = IDR_NONE;
  ActivateHost();
  DoModal();
  Close();
}

void CInstallerDialog::Close(void) {
  if (GetHostNode() == nullptr) return;
  OnHostDestroying();
  DestroyHost();
}

void CInstallerDialog::OnHostCreated(void) {}

void CInstallerDialog::OnHostDestroying(void) {}

CInstallerInstance *CInstallerDialog::GetSettings(void) { return dlg_pinsInstance; }

CString CInstallerDialog::GetSetting(const CHAR *strKey) {
  if (CODEGUARD_FAILS(dlg_pinsInstance != nullptr)) return CString();
  return dlg_pinsInstance->GetSetting(dlg_strName + "." + strKey);
}

void CInstallerDialog::SetSetting(const CHAR *strKey, const CHAR *strValue) {
  if (CODEGUARD_FAILS(dlg_pinsInstance != nullptr)) return;
  dlg_pinsInstance->SetSetting(dlg_strName + "." + strKey, strValue);
}

void CInstallerDialog::ResolveSetting(const CHAR *strKey, CString &strFullName, CString &strValue) {
  strFullName.Clear();
  strValue.Clear();
  if (CODEGUARD_FAILS(dlg_pinsInstance != nullptr)) return;
  const CString strOwnName = dlg_strName + "." + strKey;
  const CString strOwn = dlg_pinsInstance->GetSetting(strOwnName);
  if (!strOwn.IsEmpty()) {
    strFullName = strOwnName;
    strValue = strOwn;
    return;
  }
  const CString strGlobal = dlg_pinsInstance->GetSetting(strKey);
  if (!strGlobal.IsEmpty()) {
    strFullName = strKey;
    strValue = strGlobal;
  }
}

IDENT CInstallerDialog::GetIcon(const CHAR *strKey) {
  CString strName, strValue;
  ResolveSetting(strKey, strName, strValue);
  if (strName.IsEmpty()) return IDENT();
  const IDENT idIcon = IDENT::FromText(strName);
  if (guiIsIconRegistered(idIcon)) return idIcon;
  // "file.tga, 100x60": the image and the size of the rectangle from its
  // top-left corner; without a size the icon is empty.
  const CHAR *pchComma = strchr(strValue.Text(), ',');
  CString strFile = pchComma != nullptr ? strLeft(strValue, INDEX(pchComma - strValue.Text())) : strValue;
  strTrimSpaces(strFile);
  SLONG slWidth = 0, slHeight = 0;
  if (pchComma != nullptr) strScanF(pchComma, ",%1x%2", &slWidth, &slHeight);
  if (slWidth < 0 || slWidth > MAX_ICON_SIDE) slWidth = 0;
  if (slHeight < 0 || slHeight > MAX_ICON_SIDE) slHeight = 0;
  guiRegisterIcon(idIcon, strFile, 0, 0, slWidth, slHeight);
  return idIcon;
}

IDENT CInstallerDialog::GetFont(const CHAR *strKey) {
  CString strName, strValue;
  ResolveSetting(strKey, strName, strValue);
  if (strName.IsEmpty()) return IDENT();
  const IDENT idFont = IDENT::FromText(strName);
  if (guiGetFont(idFont) != nullptr) return idFont;
  CFontInstance *pfi = guiRegisterFontFile(idFont, strValue);
  if (pfi != nullptr) {
    // The page fonts are display faces drawn tighter than the GUI's own.
    pfi->fi_fCharFixSpacing = -10.0f;
    pfi->fi_slTracking = -3;
  }
  return idFont;
}

IDENT CInstallerDialog::GetColor(const CHAR *strKey) {
  CString strName, strValue;
  ResolveSetting(strKey, strName, strValue);
  if (!strValue.IsEmpty() && !strHasPrefix(strValue, "0x")) return IDENT::FromText(strValue);
  const CString strId = strName.IsEmpty() ? CString(strKey) : strName;
  const IDENT idColor = IDENT::FromText(strId);
  ULONG ulColor = 0;
  // The scan stops quietly at the first character that is no digit: a value
  // without a digit after "0x" holds no colour.
  if (!isxdigit(UBYTE(strValue.CharAt(2))) || strScanF(strValue, "0x%1", strFmt(&ulColor, "x")) < 0) {
    conWarning("Colour setting %1 holds no colour ('%2'); black is used.\n", strId, strValue);
    ulColor = 0xFF000000u;
  }
  guiRegisterColor(idColor, IDENT::FromText("ColorGroup.Installer"), COLOR(ulColor));
  return idColor;
}

BOOL CInstallerDialog::BuildContents(void) {
  // Accept and Reject only ask the page; the host closes when the loop says.
  DisableAutoDestruct();
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;
  IActivationAugment *paa = guiAddActivationAugment(pgnHost);
  IActivationAugment::AddGroup(paa, IDENT::FromText("ActivationGroup.ActiveHolder"), TRUE);
  guiAddAcceleratorAugment(pgnHost);
  return TRUE;
}

BOOL CInstallerDialog::OnAccept(void) {
  CBaseControl *pbc = guiGetFocusedControl();
  if (pbc != nullptr && guiGetControlStyle(pbc) == IDENT::FromText("Control.Button")) guiExecuteControl(pbc);
  return TRUE;
}

BOOL CInstallerDialog::OnReject(void) {
  dlg_iResult = IDR_CANCEL;
  if (IsModal()) EndModal();
  return TRUE;
}

BOOL CInstallerDialog::OnAllowClose(void) {
  OnReject();
  return FALSE;
}
