/*
 * Lets the user choose where to install and holds the wizard back until that folder is usable.
 * BuildContents makes the controls, reads the required space and ends in SetFolder, which brings
 * the edit box, the hidden label, the free-space line and the DestinationFolder setting into step.
 * Text typed into the box counts for nothing until AdoptTypedFolder passes it to SetFolder, which
 * happens on Next, Back and Browse. The folder is kept as a virtual path and turned into a native
 * one for display and for the chooser.
 */
#include "installer/dialogs/folder_page.h"

#include <cstring>
#include <string>

#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/meta/types/declare.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/basic/image_control.h"
#include "gui/controls/basic/label_control.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/drawing/text_measure.h"
#include "installer/dialogs/folder_browser.h"
#include "installer/dialogs/installer_message.h"
#include "installer/installer_instance.h"
#include "platform/window/window.h"

namespace {
// Placement codes: FAR(n) lies n pixels before the parent's right or bottom.
constexpr SLONG FAR(SLONG n) { return 300000 - n; }
constexpr DOUBLE BYTES_PER_MB = 1048576.0;

// Returns null when no label control could be made, so callers test the result before using it.
CBaseControl *NewLabel(CGuiNode *pgnHost, const Box2l &boxCodes, const CString &strCaption) {
  CGNodeRect rc;
  guiRectFromCodes(rc, boxCodes);
  ILabelControl *plci = guiCreateLabelControl(pgnHost, rc, IDENT());
  CBaseControl *pbc = plci != nullptr ? guiAsControl(guiGetNode(plci)) : nullptr;
  if (pbc != nullptr) guiSetControlCaption(pbc, strCaption);
  return pbc;
}

// The message holds a %1 for the amount, shown with two decimals: 1572864 bytes gives 1.50.
CString MegabyteLine(const CHAR *strMessage, SQUAD sqBytes) {
  return strPrintF(strTranslate(strMessage), strFmt(DOUBLE(sqBytes) / BYTES_PER_MB, ".2f"));
}

// The only button has index 0, which is also the default and the escape index, so Enter and Escape
// both close the box.
void WarnBox(const CHAR *strMessage) {
  insMessageBox(guiGetApplicationTitle(), strTranslate(strMessage), IDENT::FromText("Icon.Warning"),
                {strTranslate("ZODUInstaller.ButtonOk=&Ok")}, 0, 0);
}
}  // namespace

MD_DECLARATIONS(Installer){MD_CLASS(CInsDlgFolder, CInsDlgCommon, 1) MD_MEMBER(SQUAD, dlg_sqSpaceRequired, 1, 0)
                               MD_END_CLASS()}

// Null, empty or digitless text gives 0. Reading stops at the first character that is no digit, so
// "10MB" gives 10485760, while "1.5MB" counts as 1MB.
SQUAD insParseRequiredSpace(const CHAR *strSetting) {
  std::string str = strSetting != nullptr ? strSetting : "";
  SQUAD sqMultiplier = 1;
  if (strHasSuffix(str.c_str(), "MB")) {
    str.resize(str.size() - 2);
    sqMultiplier = 1048576;
  } else if (strHasSuffix(str.c_str(), "kB")) {
    str.resize(str.size() - 2);
    sqMultiplier = 1024;
  }
  // Read as the integer scanner reads it (spaces, a sign, digits), but a
  // number beyond 64 bits must not wrap to a small requirement that every
  // disk meets: it saturates.
  constexpr UQUAD UQ_LIMIT = UQUAD(0x7FFFFFFFFFFFFFFFLL);
  size_t i = 0;
  while (i < str.size() && (str[i] == ' ' || str[i] == '\n')) i++;
  const BOOL bNegative = i < str.size() && str[i] == '-';
  if (i < str.size() && (str[i] == '-' || str[i] == '+')) i++;
  UQUAD uqNumber = 0;
  for (; i < str.size() && str[i] >= '0' && str[i] <= '9'; i++) {
    const UQUAD uqDigit = UQUAD(str[i] - '0');
    // The limit is tested before multiplying, so the product itself cannot wrap. With
    // 922337203685477580 read so far, a further 7 lands exactly on UQ_LIMIT and an 8 saturates;
    // once there, more digits leave it there.
    uqNumber = uqNumber > (UQ_LIMIT - uqDigit) / 10 ? UQ_LIMIT : uqNumber * 10 + uqDigit;
  }
  // The unit can overflow too: 8796093022207 is the largest MB count that still fits, and one more
  // saturates.
  uqNumber = uqNumber > UQ_LIMIT / UQUAD(sqMultiplier) ? UQ_LIMIT : uqNumber * UQUAD(sqMultiplier);
  return bNegative ? -SQUAD(uqNumber) : SQUAD(uqNumber);
}

BOOL CInsDlgFolder::BuildContents(void) {
  if (!CInsDlgCommon::BuildContents()) return FALSE;
  CGuiNode *pgnHost = GetHostNode();
  CInstallerInstance *pins = dlg_pinsInstance;
  if (CODEGUARD_FAILS(pgnHost != nullptr && pins != nullptr)) return FALSE;

  const IDENT idImage = IDENT::FromText("InstallerImage.Folder");
  const Vector2l vImage = guiGetIconSize(idImage);
  CGNodeRect rc;
  guiRectFromCodes(rc, Box2l(40, 15, 40 + vImage.x, 15 + vImage.y));
  IImageControl *pici = guiCreateImageControl(pgnHost, rc, IDENT());
  IImageControl::SetImage(pici, idImage);
  IImageControl::SetAlignment(pici, CGNodeAlign{GNAH_LEFT, GNAV_TOP});

  dlg_plblLabel1 = NewLabel(pgnHost, Box2l(72, 26, FAR(10), 41), pins->ExpandShownText(GetSetting("Label1")));
  CBaseControl *pbcLabel2 = NewLabel(pgnHost, Box2l(40, 57, FAR(10), 87), pins->ExpandShownText(GetSetting("Label2")));
  if (ICaptionAugment *pca = pbcLabel2 != nullptr ? guiGetCaptionAugment(pbcLabel2) : nullptr) {
    ICaptionAugment::SetMultiLine(pca, TRUE);
    ICaptionAugment::SetWordWrap(pca, TRUE);
  }
  dlg_plblLabel2 = pbcLabel2;
  CBaseControl *pbcFolder = NewLabel(pgnHost, Box2l(40, 100, FAR(120), 120), "");
  if (pbcFolder != nullptr) guiHideControl(pbcFolder);
  dlg_plblFolder = pbcFolder;
  // One line: a long path scrolls to the caret, and Enter is the page's Next.
  dlg_pebFolder = guiCreateControl(pgnHost, IDENT::FromText("Control.TextBox_SL"), Box2l(40, 100, FAR(120), 120), IDENT());
  // The codes match FAR(100) to FAR(20): 80 pixels wide, starting 20 pixels right of the edit box.
  dlg_pbtnBrowse = CreateControl("Control.Button", "", Box2l(299900, 100, 299980, 122),
                                 strTranslate("ZODUInstaller.Button.Browse=Browse"), "Execute event",
                                 static_cast<DialogEventCallback>(&CInsDlgFolder::OnBrowse));
  dlg_plblSpaceRequired = NewLabel(pgnHost, Box2l(40, FAR(45), FAR(10), FAR(30)), "");
  dlg_plblSpaceAvailable = NewLabel(pgnHost, Box2l(40, FAR(25), FAR(10), FAR(10)), "");

  // A placeholder without the closing "/", replaced by the SetFolder call below before the page is
  // run.
  dlg_strFolder = "<no folder>";
  if (pbcFolder != nullptr) guiSetControlCaption(pbcFolder, dlg_strFolder);
  if (CEditControl *pec = guiAsEditControl(dlg_pebFolder.Get())) pec->SetText(dlg_strFolder.Text());

  // Must be set before SetFolder, which compares the free space with it to colour the line.
  dlg_sqSpaceRequired = insParseRequiredSpace(pins->GetSetting("RequiredSpace").Text());
  if (CBaseControl *pbc = dlg_plblSpaceRequired.Get()) {
    guiSetControlCaption(pbc, MegabyteLine("ZODUInstaller.SpaceRequired=Space required: %1MB", dlg_sqSpaceRequired));
  }
  SetFolder(pins->ExpandText(pins->GetSetting("DestinationFolder")).Text());
  return TRUE;
}

// Asks the disk on each call, so space freed while the page is open counts at the next check.
SQUAD CInsDlgFolder::GetFreeSpace(void) const { return filGetDiskFreeSpace(dlg_strFolder.Text()); }

// The member is assigned first because GetFreeSpace reads it. Null is treated as empty text, and
// empty text becomes "/".
void CInsDlgFolder::SetFolder(const CHAR *strVirtual) {
  dlg_strFolder = strVirtual != nullptr ? strVirtual : "";
  if (!strHasSuffix(dlg_strFolder.Text(), "/")) dlg_strFolder += "/";
  const CString strNative = filVirtualToNativePath(dlg_strFolder.Text());
  if (CBaseControl *pbc = dlg_plblFolder.Get()) guiSetControlCaption(pbc, strNative);
  if (CEditControl *pec = guiAsEditControl(dlg_pebFolder.Get())) pec->SetText(strNative.Text());
  const SQUAD sqFree = GetFreeSpace();
  if (CBaseControl *pbc = dlg_plblSpaceAvailable.Get()) {
    guiSetControlCaption(pbc, MegabyteLine("ZODUInstaller.SpaceAvailable=Space available: %1MB", sqFree));
    // Exactly the required space is enough, by the same test as in CanGoNext. Colour and font are
    // set in both cases, so that a roomier folder clears the warning of the one before.
    const BOOL bShort = sqFree < dlg_sqSpaceRequired;
    if (ICaptionAugment *pca = guiGetCaptionAugment(pbc)) {
      ICaptionAugment::SetColor(pca, IDENT::FromText(bShort ? "Color.Red" : "Color.Black"));
      ICaptionAugment::SetFont(pca, IDENT::FromText(bShort ? "Font.Default_Bold" : "Font.Default_Normal"));
    }
  }
  // Stored with its closing "/", since the installing page appends file names directly to this
  // setting.
  if (dlg_pinsInstance != nullptr) dlg_pinsInstance->SetSetting("DestinationFolder", dlg_strFolder.Text());
}

BOOL CInsDlgFolder::AdoptTypedFolder(void) {
  CEditControl *pec = guiAsEditControl(dlg_pebFolder.Get());
  // Without an edit box there is no typed text to refuse, so the current folder stands.
  if (pec == nullptr) return TRUE;
  // The text is the user's: only a full path of sensible length becomes the
  // destination (an empty text would make the file-system root the folder).
  const CString strText = pec->GetText();
  const size_t ctBytes = strlen(strText.Text());
  // The limit counts bytes, not characters: 4096 pass and 4097 are refused.
  if (ctBytes == 0 || ctBytes > size_t(INS_MAX_FOLDER_TEXT) || strText.Text()[0] != '/') return FALSE;
  SetFolder(filNativeToVirtualPath(strText.Text()).Text());
  return TRUE;
}

// The typed folder is adopted first, because the space and forbidden-file checks must judge the
// folder the user now sees, not the one before it.
BOOL CInsDlgFolder::CanGoNext(void) {
  if (!AdoptTypedFolder()) {
    WarnBox("ZODUInstaller.InvalidFolder=Please enter a full folder path.");
    return FALSE;
  }
  if (GetFreeSpace() < dlg_sqSpaceRequired) {
    WarnBox(
        "ZODUInstaller.NotEnoughSpace=There is not enough space to install there. Please free up some disk space or "
        "choose another location.");
    return FALSE;
  }
  // An empty setting, or no instance, means that no file is forbidden.
  const CString strForbidden =
      dlg_pinsInstance != nullptr ? dlg_pinsInstance->ExpandText(GetSetting("ForbiddenFile")) : CString();
  if (!strForbidden.IsEmpty() && filFileExists(strForbidden.Text())) {
    WarnBox("ZODUInstaller.WrongAppVersion=That version of the application is not compatible with this patch.");
    return FALSE;
  }
  return TRUE;
}

// The result is ignored on purpose: unusable text must not keep the user from going back, and the
// last valid folder stays.
BOOL CInsDlgFolder::OnGoBack(void) {
  AdoptTypedFolder();
  return TRUE;
}

BOOL CInsDlgFolder::OnAccept(void) {
  // The box takes Enter for itself; the dialog hears it afterwards and finds
  // the box focused, not a button.
  CBaseControl *pbcNext = dlg_pbtnNext.Get();
  // The base class executes only a focused button, so without this Enter in the box would do
  // nothing. Executing the Next button takes the same route as pressing it.
  if (pbcNext != nullptr && guiGetFocusedControl() == dlg_pebFolder.Get()) {
    guiExecuteControl(pbcNext);
    return TRUE;
  }
  return CInsDlgCommon::OnAccept();
}

// The user picks a parent, and the last folder name is kept below it. From "Games/Foo/", with
// strLast "Foo", the chooser starts at "Games/"; picking "Tools" sets "Tools/Foo/". Unusable typed
// text is dropped, and the start is then the last valid folder. When the chooser is cancelled,
// SetFolder is not called here.
ULONG CInsDlgFolder::OnBrowse(CGuiObject *) {
  AdoptTypedFolder();
  const CString strLast = strGetLastDirName(dlg_strFolder.Text());
  std::string strParent = dlg_strFolder.Text();
  const std::string strSuffix = std::string(strLast.Text()) + "/";
  if (strHasSuffix(strParent.c_str(), strSuffix.c_str())) strParent.resize(strParent.size() - strSuffix.size());
  CWString wstrFolder = CWString::FromUTF8(filVirtualToNativePath(strParent.c_str()).Text());
  if (insBrowseForFolder(wndGetMainWindow(), wstrFolder,
                         strTranslate("ZODUInstaller.DialogName.FolderBrowser=Destination folder"))) {
    std::string strPicked = filNativeToVirtualPath(CString::FromWide(wstrFolder.Text()).Text()).Text();
    // The separator has to be there before strLast is appended, or the two names would run
    // together.
    if (!strHasSuffix(strPicked.c_str(), "/")) strPicked += "/";
    SetFolder((strPicked + strLast.Text() + "/").c_str());
  }
  return TRUE;
}
