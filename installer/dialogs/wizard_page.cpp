/*
 * Builds the wizard's button bar and page header, and turns button presses into the result and
 * target page with which a page ends. BuildContents makes the buttons, keeps handles to them and
 * reads the settings into the page's fields. UpdateButtons then derives captions, enabled states
 * and focus from those fields, so code that changes one must call it afterwards. Next and Back
 * store their result and target before ending the modal run, while Cancel goes through OnReject.
 * Derived pages step in through the virtual hooks and by blocking Next.
 */
#include "installer/dialogs/wizard_page.h"

#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/meta/types/declare.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/augments/panels/plain_node.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/image_control.h"
#include "gui/controls/basic/label_control.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "installer/dialogs/installer_message.h"
#include "installer/installer_instance.h"

namespace {
// Placement codes: a value up to 200000 is a distance from the parent's left
// or top edge; FAR(n) lies n pixels before its right or bottom edge.
constexpr SLONG FAR(SLONG n) { return 300000 - n; }

// The buttons in the bar run from FAR(31) to FAR(9), so they are 22 pixels high with 14 pixels
// above them and 9 below.
constexpr SLONG BUTTON_BAR_HEIGHT = 45;
constexpr SLONG HEADER_HEIGHT = 60;
// The setting names run from CustomAction00 to CustomAction99, which is as far as two digits
// reach.
constexpr INDEX MAX_CUSTOM_ACTIONS = 100;

// Passes null through, so a caller can wrap a creation call and test just the resulting node.
CGuiNode *NodeOf(IGuiObject *pgoi) { return pgoi != nullptr ? guiGetNode(pgoi) : nullptr; }

// A one-pixel-high separator drawn by the border along the node.
void CreateSeparator(CGuiNode *pgnParent, const Box2l &boxCodes) {
  CGNodeRect rc;
  guiRectFromCodes(rc, boxCodes);
  CGuiNode *pgnLine = NodeOf(guiCreatePlainNode(pgnParent, rc, IDENT()));
  if (pgnLine != nullptr) guiCreateBorderDecorator(pgnLine, IDENT::FromText("Border.Separator"), FALSE, IDENT());
}

// Enables or disables only when the state differs, so nothing repaints for
// an unchanged button.
void SetEnabled(CBaseControl *pbc, BOOL bEnabled) {
  // A control that was never made or is already gone is skipped, so UpdateButtons can pass its
  // handles' results unchecked.
  if (pbc == nullptr) return;
  if (bEnabled && !guiIsControlEnabled(pbc)) guiEnableControl(pbc);
  if (!bEnabled && guiIsControlEnabled(pbc)) guiDisableControl(pbc);
}
}  // namespace

// clang-format off
MD_DECLARATIONS(Installer) {
  MD_CLASS(CInsDlgWizard, CInstallerDialog, 1)
  MD_END_CLASS()
  MD_CLASS(CInsDlgCommon, CInsDlgWizard, 1)
  MD_END_CLASS()
}  // clang-format on

BOOL CInsDlgWizard::CanGoNext(void) {
  return TRUE;
}

BOOL CInsDlgWizard::OnGoBack(void) { return TRUE; }

BOOL CInsDlgWizard::OnCancel(void) { return TRUE; }

BOOL CInsDlgWizard::BuildContents(void) {
  CInstallerDialog::BuildContents();
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;

  CGuiNode *pgnBar = NodeOf(guiCreateHolderDecorator(pgnHost, GNS_BOTTOM, BUTTON_BAR_HEIGHT, IDENT()));
  if (CODEGUARD_FAILS(pgnBar != nullptr)) return FALSE;
  CreateSeparator(pgnBar, Box2l(0, 0, FAR(0), 2));

  // Made in the host, where the dialog's controls are made, then moved into
  // the bar so that their far-edge placements count from the bar's edges.
  CBaseControl *pbcCancel = CreateControl("Control.Button", "", Box2l(FAR(88), FAR(31), FAR(8), FAR(9)),
                                          strTranslate("ZODUInstaller.ButtonCancel=Cancel"), "Execute event",
                                          static_cast<DialogEventCallback>(&CInsDlgWizard::OnCancelPressed));
  // Each button is 80 pixels wide. Next ends at FAR(93), 5 pixels left of Cancel's edge at
  // FAR(88), and Back ends at FAR(173), exactly where Next begins.
  CBaseControl *pbcNext = CreateControl("Control.Button", "", Box2l(FAR(173), FAR(31), FAR(93), FAR(9)),
                                        strTranslate("ZODUInstaller.ButtonNext=&Next >"), "Execute event",
                                        static_cast<DialogEventCallback>(&CInsDlgWizard::OnNext));
  CBaseControl *pbcBack = CreateControl("Control.Button", "", Box2l(FAR(253), FAR(31), FAR(173), FAR(9)),
                                        strTranslate("ZODUInstaller.ButtonBack=< &Back"), "Execute event",
                                        static_cast<DialogEventCallback>(&CInsDlgWizard::OnBack));
  for (CBaseControl *pbc : {pbcCancel, pbcNext, pbcBack}) {
    if (pbc != nullptr) guiSetNodeParent(pbc, pgnBar);
  }
  dlg_pbtnCancel = pbcCancel;
  dlg_pbtnNext = pbcNext;
  dlg_pbtnBack = pbcBack;

  const CString strNext = GetSetting("Next");
  const CString strBack = GetSetting("Back");
  const CString strNextAsInstall = GetSetting("NextAsInstall");
  const CString strNextAsFinish = GetSetting("NextAsFinish");
  dlg_strBack = strBack;
  UpdateButtons();
  // The first setting present wins: NextAsFinish, then NextAsInstall, then Next. With
  // NextAsInstall=Progress and Next=Done the target is Progress and Done is ignored. Each branch
  // sets both flags, so they are never both TRUE after this.
  if (!strNextAsFinish.IsEmpty()) {
    dlg_strNext.Clear();
    dlg_bNextAsFinish = TRUE;
    dlg_bNextAsInstall = FALSE;
  } else if (!strNextAsInstall.IsEmpty()) {
    dlg_strNext = strNextAsInstall;
    dlg_bNextAsInstall = TRUE;
    dlg_bNextAsFinish = FALSE;
  } else {
    dlg_strNext = strNext;
    dlg_bNextAsInstall = FALSE;
    dlg_bNextAsFinish = FALSE;
  }
  // Mode and target are settled only now, so this call gives Next its final caption and state.
  UpdateButtons();
  return TRUE;
}

void CInsDlgWizard::UpdateButtons(void) {
  CBaseControl *pbcNext = dlg_pbtnNext.Get();
  CBaseControl *pbcBack = dlg_pbtnBack.Get();
  CBaseControl *pbcCancel = dlg_pbtnCancel.Get();
  SetEnabled(pbcBack, !dlg_strBack.IsEmpty());
  // Enabled first on each update and disabled again below only in finish mode, so a page that
  // leaves that mode gets Cancel back.
  SetEnabled(pbcCancel, TRUE);

  BOOL bNextEnabled;
  const CHAR *strCaption;
  if (dlg_bNextAsFinish) {
    strCaption = "ZODUInstaller.ButtonFinish=&Finish";
    bNextEnabled = TRUE;
    SetEnabled(pbcCancel, FALSE);
  } else if (dlg_bNextAsInstall) {
    // The part before the equals sign is the translation key and the part after it the English
    // text.
    strCaption = GetSetting("Uninstalling") == "1" ? "ZODUInstaller.ButtonUninstall=&Uninstall"
                                                   : "ZODUInstaller.ButtonInstall=&Install";
    bNextEnabled = TRUE;
  } else {
    strCaption = "ZODUInstaller.ButtonNext=&Next >";
    // Only a plain Next depends on a target; as Finish or Install it is enabled without looking at
    // dlg_strNext.
    bNextEnabled = !dlg_strNext.IsEmpty();
  }
  // Comes after the mode is chosen, so a block wins over Finish and Install too.
  if (dlg_bNextBlocked) bNextEnabled = FALSE;
  // Back and Cancel are already up to date here; the rest needs the Next button.
  if (pbcNext == nullptr) return;
  guiSetControlCaption(pbcNext, strTranslate(strCaption));
  SetEnabled(pbcNext, bNextEnabled);

  // Enter presses the focused button, so after every update it presses
  // Next whenever Next can be pressed.
  if (bNextEnabled) {
    guiSetFocusedControl(pbcNext);
  } else if (guiGetFocusedControl() == pbcNext && pbcCancel != nullptr) {
    guiSetFocusedControl(pbcCancel);
  }
}

// The block is a flag and not a count: after two calls, one UnblockNext releases Next again.
void CInsDlgWizard::BlockNext(void) {
  dlg_bNextBlocked = TRUE;
  UpdateButtons();
}

void CInsDlgWizard::UnblockNext(void) {
  dlg_bNextBlocked = FALSE;
  UpdateButtons();
}

ULONG CInsDlgWizard::OnNext(CGuiObject *) {
  // Asked before the custom actions, so a page that refuses to go on has run none of them.
  if (!CanGoNext()) return TRUE;
  for (INDEX i = 0; i < MAX_CUSTOM_ACTIONS; i++) {
    const CString strAction = GetSetting(strPrintF("CustomAction%1", strFmt(i, "02")));
    // The first empty setting ends the list, so an action numbered after a gap does not run.
    if (strAction.IsEmpty()) break;
    if (dlg_pinsInstance != nullptr) dlg_pinsInstance->RunAction(strAction, TRUE);
  }
  // Finish leaves dlg_strTarget as it was; only IDR_NEXT comes with a new target page.
  if (dlg_bNextAsFinish) {
    dlg_iResult = IDR_FINISH;
  } else {
    dlg_iResult = IDR_NEXT;
    dlg_strTarget = dlg_strNext;
  }
  // Result and target must be in place before this, since they tell how the page ended.
  EndModal();
  return TRUE;
}

ULONG CInsDlgWizard::OnBack(CGuiObject *) {
  // A notice and not a question: unlike with CanGoNext, the page ends whatever this returns.
  OnGoBack();
  dlg_iResult = IDR_BACK;
  dlg_strTarget = dlg_strBack;
  EndModal();
  return TRUE;
}

// Shares OnReject with the dialog's other ways of rejecting, so the button gets the same
// confirmation.
ULONG CInsDlgWizard::OnCancelPressed(CGuiObject *) { return OnReject(); }

BOOL CInsDlgWizard::OnReject(void) {
  // Only the exact text "1" turns the question off. A finishing page never asks.
  if (GetSetting("DontConfirmCancel") != "1" && !dlg_bNextAsFinish) {
    // These are positions in the list of button texts below, so they must change together with its
    // order.
    const INDEX iYes = 0, iNo = 1;
    const INDEX iAnswer = insMessageBox(
        guiGetApplicationTitle(),
        strTranslate("ZODUInstaller.CancelConfirm=Are you sure you want to cancel "
                     "the installation?"),
        IDENT::FromText("Icon.Warning"),
        {strTranslate("ZODUInstaller.ButtonYes=&Yes"), strTranslate("ZODUInstaller.ButtonNo=&No")}, iNo, iNo);
    // Any answer but Yes keeps the page open, and OnCancel is not called.
    if (iAnswer != iYes) return FALSE;
  }
  OnCancel();
  return CInstallerDialog::OnReject();
}

BOOL CInsDlgCommon::BuildContents(void) {
  // The bar along the bottom comes first; the header is then added to the same host.
  if (!CInsDlgWizard::BuildContents()) return FALSE;
  CGuiNode *pgnHost = GetHostNode();
  IHolderDecorator *phd = guiCreateHolderDecorator(pgnHost, GNS_TOP, HEADER_HEIGHT, IDENT());
  CGuiNode *pgnHeader = NodeOf(phd);
  if (CODEGUARD_FAILS(pgnHeader != nullptr)) return FALSE;
  IHolderDecorator::SetBackColor(phd, IDENT::FromText("Color.White"));
  // Measured inside the header, 60 pixels high, so the line takes the rows from 58 to 60.
  CreateSeparator(pgnHeader, Box2l(0, FAR(2), FAR(0), FAR(0)));

  CGNodeRect rc;
  // The logo gets the rightmost 100 pixels over the header's full height and sits at the top left
  // of that box.
  guiRectFromCodes(rc, Box2l(FAR(100), 0, FAR(0), FAR(0)));
  IImageControl *pici = guiCreateImageControl(pgnHeader, rc, IDENT());
  IImageControl::SetImage(pici, GetIcon("SmallLogo"));
  IImageControl::SetAlignment(pici, CGNodeAlign{GNAH_LEFT, GNAV_TOP});

  guiRectFromCodes(rc, Box2l(10, 5, FAR(10), 30));
  ILabelControl *plciTitle = guiCreateLabelControl(pgnHeader, rc, IDENT());
  CBaseControl *pbcTitle = guiAsControl(NodeOf(plciTitle));
  if (pbcTitle != nullptr) {
    guiSetControlCaption(pbcTitle, dlg_pinsInstance->ExpandShownText(GetSetting("Title")));
    IBaseControl::SetFont(plciTitle, IDENT::FromText("Font.Default_Bold"));
  }
  dlg_plblTitle = pbcTitle;

  guiRectFromCodes(rc, Box2l(20, 15, FAR(10), 55));
  CBaseControl *pbcExplanation = guiAsControl(NodeOf(guiCreateLabelControl(pgnHeader, rc, IDENT())));
  if (pbcExplanation != nullptr) {
    guiSetControlCaption(pbcExplanation, dlg_pinsInstance->ExpandShownText(GetSetting("Explanation")));
    // The title's box spans 5 to 30 and this one 15 to 55, so they overlap between 15 and 30. In
    // front, the explanation is not covered by the title there.
    guiSetNodeOrder(pbcExplanation, GNO_FRONT);
  }
  dlg_plblExplanation = pbcExplanation;
  return TRUE;
}
