/*
 * Lets the user pick a folder in a modal dialog inside the main work panel. insBrowseForFolder
 * calls through a function pointer to insRunFolderChooser, which creates the dialog, runs it and
 * copies the folder out only when it was selected. Inside the dialog, Enter is the one place that
 * changes the shown folder: it rewrites the text line, the list of targets and the buttons
 * together, and a click on a button leads back to it through OnEntry. fcd_strFolder holds the
 * current folder throughout, absolute and ending in a slash, and the typed text replaces it only
 * on selection.
 */
#include "installer/dialogs/folder_browser.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/file_ops.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/handles/typed_handle.h"
#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "core/text/compare.h"
#include "gui/augments/commands/accelerator_augment.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/controls/basic/label_control.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/node_functions.h"

namespace {
// FAR(10) is 299990, a box code for 10 before the far edge of the parent.
constexpr SLONG FAR(SLONG n) { return 300000 - n; }
// More entries than anyone scrolls through; the rest are left out.
constexpr INDEX MAX_SUBFOLDERS = 1000;
constexpr PIX ENTRY_HEIGHT = 20;
constexpr PIX CHOOSER_WIDTH = 360;
constexpr PIX CHOOSER_HEIGHT = 300;
constexpr PIX PANEL_MARGIN = 10;

// Names on disk are bytes; only valid UTF-8 can be shown and typed back.
BOOL IsValidUTF8(const CHAR *str) {
  const UBYTE *pub = reinterpret_cast<const UBYTE *>(str);
  while (*pub != 0) {
    INDEX ctMore = 0;
    if (*pub < 0x80) {
      ctMore = 0;
    } else if ((*pub & 0xE0) == 0xC0 && *pub >= 0xC2) {
      // Lead bytes C0 and C1 are refused above, since they could only encode ASCII in a longer
      // form than needed.
      ctMore = 1;
    } else if ((*pub & 0xF0) == 0xE0) {
      ctMore = 2;
    } else if ((*pub & 0xF8) == 0xF0 && *pub <= 0xF4) {
      // F4 is the last lead byte that can stay within Unicode's range, which ends at U+10FFFF.
      ctMore = 3;
    } else {
      return FALSE;
    }
    pub++;
    for (INDEX i = 0; i < ctMore; i++, pub++) {
      // The closing zero is no continuation byte either, so a name cut off inside a character
      // fails here before the loop can read past its end.
      if ((*pub & 0xC0) != 0x80) return FALSE;
    }
  }
  return TRUE;
}

std::string WithSlash(std::string str) {
  // An empty string becomes "/", so the result is never empty and its first character can be
  // tested without a length check.
  if (str.empty() || str.back() != '/') str += '/';
  return str;
}

// The parent of a native folder ending "/"; the root is its own parent.
std::string ParentOf(const std::string &strFolder) {
  // Keeps the subtraction in the next step from wrapping below zero for "/" or an empty string.
  if (strFolder.size() <= 1) return "/";
  // The search starts before the closing slash: in "/opt/games/" it begins at index 9, finds the
  // slash at 4 and leaves "/opt/".
  const size_t iSlash = strFolder.find_last_of('/', strFolder.size() - 2);
  return iSlash == std::string::npos ? std::string("/") : strFolder.substr(0, iSlash + 1);
}
}  // namespace

// The installer's folder chooser: the folder in a line of text, its parent
// and subfolders as flat buttons in a scrolling holder, Select and Cancel.
class CInsDlgFolderChooser : public CDialog {
public:
  MD_DECLARE_TYPE()
  std::string fcd_strFolder;  // native, ending "/"
  // FALSE from the start, so a dialog that ends in any way other than OnSelect counts as
  // cancelled.
  BOOL fcd_bSelected = FALSE;
  Handle<CBaseControl> fcd_pebFolder;
  Handle<CBaseControl> fcd_phcList;
  std::vector<std::string> fcd_astrEntries;  // what each list button enters, by index

  BOOL BuildContents(void) override;
  // Enter selects; Escape cancels.
  BOOL OnAccept(void) override;
  BOOL OnReject(void) override;
  ULONG OnSelect(CGuiObject *pgo);
  ULONG OnCancel(CGuiObject *pgo);
  ULONG OnEntry(CGuiObject *pgo);
  // Shows the folder and its subfolders.
  void Enter(const std::string &strFolder);
  // The typed folder when it is a full path.
  void TakeTypedFolder(void);
};

MD_DECLARATIONS(Installer){MD_CLASS(CInsDlgFolderChooser, CDialog, 1) MD_END_CLASS()}

// insBrowseForFolder calls this without a test, so it must point to a chooser at all times. A
// replacement has to keep the same promise: write the folder only when it returns TRUE.
InsFolderChooser ins_pfChooseFolder = &insRunFolderChooser;

BOOL insBrowseForFolder(COSWindow *, CWString &wstrFolder, const CHAR *strTitle) {
  return ins_pfChooseFolder(wstrFolder, strTitle);
}

BOOL CInsDlgFolderChooser::BuildContents(void) {
  // insRunFolderChooser still reads the result from the dialog object after the modal loop has
  // ended, so the object must not go away with its host.
  DisableAutoDestruct();
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;
  // Active like a page, so that its keys reach it while it runs.
  IActivationAugment::AddGroup(guiAddActivationAugment(pgnHost), IDENT::FromText("ActivationGroup.ActiveHolder"), TRUE);
  // A panel host brings its accelerators along; a second augment would be
  // refused.
  if (guiGetAcceleratorAugment(pgnHost) == nullptr) guiAddAcceleratorAugment(pgnHost);
  fcd_pebFolder = CreateNode(IDENT::FromText("Control.TextBox_SL"), Box2l(10, 10, FAR(10), 30),
                             IDENT::FromText("Ident.FolderChooserPath"));
  CGNodeRect rc;
  guiRectFromCodes(rc, Box2l(10, 40, FAR(10), FAR(45)));
  IHolderControl *phci = guiCreateHolderControl(pgnHost, rc, IDENT::FromText("Ident.FolderChooserList"));
  // If the list could not be created the handle stays null; Enter then sets only the text line,
  // and a folder can still be typed.
  fcd_phcList = phci != nullptr ? guiAsControl(guiGetNode(phci)) : nullptr;
  CreateControl("Control.Button", "Ident.FolderChooserSelect", Box2l(FAR(180), FAR(35), FAR(100), FAR(10)),
                strTranslate("ZODUInstaller.ButtonSelect=&Select"), "Execute event",
                static_cast<DialogEventCallback>(&CInsDlgFolderChooser::OnSelect));
  CreateControl("Control.Button", "Ident.FolderChooserCancel", Box2l(FAR(90), FAR(35), FAR(10), FAR(10)),
                strTranslate("ZODUInstaller.ButtonCancel=Cancel"), "Execute event",
                static_cast<DialogEventCallback>(&CInsDlgFolderChooser::OnCancel));
  // Comes last because it fills the text line and the list created above.
  Enter(fcd_strFolder);
  return TRUE;
}

// Rebuilds the whole list for one folder. Entry 0 is the parent and entry i is subfolder i - 1 in
// sorted order; the button's position, its identifier and its target in fcd_astrEntries all use
// this same index.
void CInsDlgFolderChooser::Enter(const std::string &strFolder) {
  fcd_strFolder = WithSlash(strFolder);
  if (CEditControl *pec = guiAsEditControl(fcd_pebFolder.Get())) pec->SetText(fcd_strFolder.c_str());
  CBaseControl *pbcList = fcd_phcList.Get();
  if (pbcList == nullptr) return;
  CStaticStackArray<CGuiNode *> apgnOld;
  // The children are copied out first, as terminating nodes while walking the live list would
  // change it underfoot. Children that are not controls belong to the holder and stay.
  guiGetChildren(pbcList, apgnOld);
  for (INDEX i = 0; i < apgnOld.Count(); i++) {
    if (guiAsControl(apgnOld[i]) != nullptr) guiTerminateNode(apgnOld[i]);
  }
  fcd_astrEntries.clear();
  fcd_astrEntries.push_back(ParentOf(fcd_strFolder));
  std::vector<std::string> astrNames;
  const CString strVirtual = filNativeToVirtualPath(fcd_strFolder.c_str());
  const CStaticStackArray<CString> astrListed = filListDiskDirectory(strVirtual.Text(), "*");
  for (INDEX i = 0; i < astrListed.Count(); i++) {
    std::string strEntry = astrListed[i].Text();
    // Folders are told from files by the slash that ends their listed name.
    if (strEntry.empty() || strEntry.back() != '/') continue;
    strEntry.pop_back();
    // Without another slash find_last_of returns npos, and adding 1 wraps it to 0, so the whole
    // entry is taken as the name.
    const std::string strName = strEntry.substr(strEntry.find_last_of('/') + 1);
    if (strName.empty() || !IsValidUTF8(strName.c_str())) continue;
    astrNames.push_back(strName);
  }
  // The first names in the chooser's own order are shown, whatever order the
  // listing gave; a last line tells how many are left out.
  std::sort(astrNames.begin(), astrNames.end());
  // With 1200 subfolders 200 are left out; 1000 names remain, which with the parent make 1001
  // entries.
  const size_t ctLeftOut = astrNames.size() > size_t(MAX_SUBFOLDERS) ? astrNames.size() - MAX_SUBFOLDERS : 0;
  astrNames.resize(astrNames.size() - ctLeftOut);
  for (const std::string &strName : astrNames) fcd_astrEntries.push_back(fcd_strFolder + strName + "/");
  for (size_t i = 0; i < fcd_astrEntries.size(); i++) {
    const std::string strCaption = i == 0 ? std::string("..") : astrNames[i - 1];
    const SLONG slTop = SLONG(i) * ENTRY_HEIGHT;
    CBaseControl *pbc = guiCreateControl(pbcList, IDENT::FromText("Control.Button_Flat"),
                                         Box2l(0, slTop, FAR(0), slTop + ENTRY_HEIGHT), IDENT());
    // A button that could not be created leaves an empty row; the others keep their index and so
    // still lead to the right folder.
    if (pbc == nullptr) continue;
    // The button's caption shows '&' literally.
    std::string strShown;
    // A single '&' would mark the next letter as a shortcut key, so "R&D" is passed as "R&&D".
    for (CHAR ch : strCaption) strShown += ch == '&' ? std::string("&&") : std::string(1, ch);
    guiSetControlCaption(pbc, strShown.c_str());
    // OnEntry reads the index back from the end of this identifier, so the prefix must be the same
    // in both places.
    guiSetControlIdentifier(pbc, IDENT::FromText(("Ident.FolderChooserEntry" + std::to_string(i)).c_str()));
    CreateSimpleEvent(pbc, IDENT::FromText("Execute event"),
                      static_cast<DialogEventCallback>(&CInsDlgFolderChooser::OnEntry));
  }
  if (ctLeftOut > 0) {
    // One row below the last entry: after 1001 entries the line starts at 20020.
    const SLONG slTop = SLONG(fcd_astrEntries.size()) * ENTRY_HEIGHT;
    CGNodeRect rc;
    guiRectFromCodes(rc, Box2l(0, slTop, FAR(0), slTop + ENTRY_HEIGHT));
    ILabelControl *plci = guiCreateLabelControl(pbcList, rc, IDENT::FromText("Ident.FolderChooserLeftOut"));
    CBaseControl *pbc = plci != nullptr ? guiAsControl(guiGetNode(plci)) : nullptr;
    if (pbc != nullptr) {
      guiSetControlCaption(
          pbc, strPrintF(strTranslate("ZODUInstaller.FoldersLeftOut=(%1 more folders not shown)"), INDEX(ctLeftOut)));
    }
  }
  guiInvalidateLayout(pbcList);
}

// Text that is empty, longer than 4096 bytes or not absolute is ignored, and the folder last
// entered stays the choice. "/opt" is taken as "/opt/", while "games" changes nothing. The
// folder's existence is not checked, so one that has yet to be created can be chosen.
void CInsDlgFolderChooser::TakeTypedFolder(void) {
  CEditControl *pec = guiAsEditControl(fcd_pebFolder.Get());
  if (pec == nullptr) return;
  const CString strText = pec->GetText();
  const size_t ctBytes = strlen(strText.Text());
  if (ctBytes == 0 || ctBytes > 4096 || strText.Text()[0] != '/') return;
  fcd_strFolder = WithSlash(strText.Text());
}

ULONG CInsDlgFolderChooser::OnEntry(CGuiObject *pgo) {
  const std::string strId = guiGetControlIdentifier(static_cast<CGuiNode *>(pgo)).GetText();
  const std::string strPrefix = "Ident.FolderChooserEntry";
  // Controls other than the list's own buttons are turned away here, before the rest of the
  // identifier is read as a number.
  if (strId.compare(0, strPrefix.size(), strPrefix) != 0) return FALSE;
  const size_t i = size_t(std::stoul(strId.substr(strPrefix.size())));
  if (i >= fcd_astrEntries.size()) return FALSE;
  // The list goes away under the button: enter after this event.
  const std::string strTarget = fcd_astrEntries[i];
  // The target has to be a copy: Enter clears fcd_astrEntries, and a reference into it would be
  // left dangling.
  Enter(strTarget);
  return TRUE;
}

ULONG CInsDlgFolderChooser::OnSelect(CGuiObject *) {
  // The text line may have been edited since the last Enter, so it is read before the dialog
  // closes.
  TakeTypedFolder();
  fcd_bSelected = TRUE;
  if (IsModal()) EndModal();
  return TRUE;
}

ULONG CInsDlgFolderChooser::OnCancel(CGuiObject *) {
  // Folders entered while browsing have already changed fcd_strFolder; this flag alone keeps them
  // from reaching the caller.
  fcd_bSelected = FALSE;
  if (IsModal()) EndModal();
  return TRUE;
}

// Goes through OnSelect so that the key takes over the typed folder just as the button does.
BOOL CInsDlgFolderChooser::OnAccept(void) { return OnSelect(nullptr); }
BOOL CInsDlgFolderChooser::OnReject(void) { return OnCancel(nullptr); }

BOOL insRunFolderChooser(CWString &wstrFolder, const CHAR *strTitle) {
  CGuiNode *pgnPanel = guiGetMainWorkPanel();
  // The dialog lives inside the main work panel, so that must exist before a folder can be asked
  // for; without it the answer is the same as for Cancel.
  if (CODEGUARD_FAILS(pgnPanel != nullptr)) return FALSE;
  Ptr<CInsDlgFolderChooser> pdlg(new (mdGetType<CInsDlgFolderChooser>()) CInsDlgFolderChooser);
  pdlg->fcd_strFolder = WithSlash(CString::FromWide(wstrFolder.Text()).Text());
  // A start folder that is not absolute, or one with a drive letter, cannot be listed from here,
  // so browsing begins at the root.
  if (pdlg->fcd_strFolder[0] != '/') pdlg->fcd_strFolder = "/";
  // Centred in the main work panel and never larger than it.
  const Box2l boxPanel = guiGetClientBox(pgnPanel);
  const PIX pixPanelW = boxPanel.x1 - boxPanel.x0, pixPanelH = boxPanel.y1 - boxPanel.y0;
  // A panel of 640 by 480 gives the full 360 by 300 at (140, 90); one of 300 by 200 leaves 280 by
  // 180 at (10, 10). The outer max keeps a panel narrower than both margins from giving a negative
  // size.
  const PIX pixW = std::max(PIX(0), std::min(CHOOSER_WIDTH, pixPanelW - 2 * PANEL_MARGIN));
  const PIX pixH = std::max(PIX(0), std::min(CHOOSER_HEIGHT, pixPanelH - 2 * PANEL_MARGIN));
  const PIX pixX = (pixPanelW - pixW) / 2, pixY = (pixPanelH - pixH) / 2;
  pdlg->CreateHost(Box2l(pixX, pixY, pixX + pixW, pixY + pixH), strTitle, IDENT::FromText("Ident.FolderChooser"),
                   DHS_PANEL_BORDER | DHS_FIXED_SIZE | DHS_TITLE_BAR | DHS_MODAL, IDENT::FromText("Panel.Base"),
                   pgnPanel);
  pdlg->ActivateHost();
  pdlg->DoModal();
  const BOOL bSelected = pdlg->fcd_bSelected;
  // On Cancel the caller's string keeps the value it came with.
  if (bSelected) wstrFolder = CWString::FromUTF8(pdlg->fcd_strFolder.c_str());
  // The host may already be gone when the modal loop returns, for example after its window was
  // closed.
  if (pdlg->GetHostNode() != nullptr) pdlg->DestroyHost();
  return bSelected;
}
