/*
 * Builds the pages that offer check boxes or a radio group, and keeps the page's settings in step
 * with them. Each BuildContents first lets its base class build, then reads the Choice settings,
 * creates the controls and stores handles to them. Only after a control shows its stored state is
 * its change event connected, so filling a page writes nothing back. From then on the event
 * handlers turn the changed control back into its choice number and write the setting under that
 * number. The radio page builds on the logo page and places its group in the content area that
 * page has stored.
 */
#include "installer/dialogs/choice_pages.h"

#include "core/format/print.h"
#include "core/meta/types/declare.h"
#include "core/text/compare.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/check_box_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/controls/basic/image_control.h"
#include "gui/controls/basic/label_control.h"
#include "gui/controls/basic/radio_control.h"
#include "gui/core/input/command_router.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "installer/installer_instance.h"

namespace {
// A box code counted from the far edge: FAR(10) is 299990 and lies 10 before the right or bottom
// edge of the parent.
constexpr SLONG FAR(SLONG n) { return 300000 - n; }
constexpr SLONG ROW_HEIGHT = 15;
constexpr SLONG ROW_STEP = 20;
constexpr SLONG LOGO_WIDTH = 163;
constexpr INDEX MAX_RADIO_CHOICES = 10;
constexpr SLONG RADIO_ITEM_HEIGHT = 15;
constexpr SLONG RADIO_BOTTOM_GAP = 10;

// The index in the list is the number in the Choice and Value settings, so entries must not be
// skipped or reordered.
typedef CStaticStackArray<Handle<CBaseControl>> CheckBoxList;

// Where a page's check boxes go.
struct CheckBoxRows {
  SLONG cbr_slLeft;
  SLONG cbr_slRight;  // distance from the far edge
  SLONG cbr_slFirst;
  // Both users leave room for ten rows: from 100 to 300 in steps of 20 the last box starts at 280,
  // and from 150 to 350 at 330.
  SLONG cbr_slEnd;  // no box starts here or below: at most ten
};

// A label sized to its caption, wrapped over several lines, at the top left.
CBaseControl *NewTextLabel(CGuiNode *pgnParent, const Box2l &boxCodes, const CString &strCaption) {
  // The label is only as good as its control: a null return means that it could not be created,
  // and callers must test for it before they use the result.
  CGNodeRect rc;
  guiRectFromCodes(rc, boxCodes);
  ILabelControl *plci = guiCreateLabelControl(pgnParent, rc, IDENT());
  CBaseControl *pbc = plci != nullptr ? guiAsControl(guiGetNode(plci)) : nullptr;
  if (pbc == nullptr) return nullptr;
  guiSetControlCaption(pbc, strCaption);
  if (ICaptionAugment *pca = guiGetCaptionAugment(pbc)) {
    ICaptionAugment::SetMultiLine(pca, TRUE);
    ICaptionAugment::SetWordWrap(pca, TRUE);
    ICaptionAugment::SetAdjustLogical(pca, TRUE);
    ICaptionAugment::SetAlign(pca, CGNodeAlign{GNAH_LEFT, GNAV_TOP});
  }
  return pbc;
}

// One box per Choice<i>/Value<i> pair until either is empty.
void BuildCheckBoxes(CInstallerDialog *pdlg, CGuiNode *pgnParent, const CheckBoxRows &cbr,
                     DialogEventCallback pfChanged, CheckBoxList &acb) {
  acb.SetGrowStep(16);
  SLONG slY = cbr.cbr_slFirst;
  for (INDEX i = 0; slY < cbr.cbr_slEnd; i++) {
    const CString strChoice = pdlg->GetSetting(strPrintF("Choice%1", i));
    const CString strValue = pdlg->GetSetting(strPrintF("Value%1", i));
    // A gap in the numbering ends the list: with Choice0 and Choice2 but no Choice1, only the
    // first box appears.
    if (strChoice.IsEmpty() || strValue.IsEmpty()) break;
    CBaseControl *pbc = guiCreateControl(pgnParent, IDENT::FromText("Control.CheckBox"),
                                         Box2l(cbr.cbr_slLeft, slY, FAR(cbr.cbr_slRight), slY + ROW_HEIGHT), IDENT());
    // Stops instead of going on to the next choice, because a skipped box would shift the later
    // ones in acb away from their Value numbers.
    if (pbc == nullptr) break;
    guiSetControlCaption(pbc, strChoice);
    // The rectangle given to the text label reaches below the first row (to 115 on the check-box
    // page, where the boxes start at 100), so the boxes have to lie in front of it.
    guiSetNodeOrder(pbc, GNO_FRONT);
    // Set before the event is connected, so that showing the stored state does not run pfChanged.
    // Only the exact text "1" checks the box.
    if (strValue == "1") guiSetCheckBoxState(pbc, CBS_CHECKED);
    pdlg->CreateSimpleEvent(pbc, IDENT::FromText("State changed event"), pfChanged);
    acb.Push() = pbc;
    slY += ROW_STEP;
  }
}

// Finds the box that sent the event by comparing objects, as the event carries no choice number.
// Handles whose control is gone are passed over but still count, so the third box writes Value2
// whatever happened to the first two. Any state other than checked is stored as "0".
ULONG WriteCheckBoxValue(CInstallerDialog *pdlg, const CheckBoxList &acb, CGuiObject *pgo) {
  for (INDEX i = 0; i < acb.Count(); i++) {
    CBaseControl *pbc = acb[i].Get();
    if (pbc == nullptr || static_cast<CGuiObject *>(pbc) != pgo) continue;
    pdlg->SetSetting(strPrintF("Value%1", i), guiGetCheckBoxState(pbc) == CBS_CHECKED ? "1" : "0");
    break;
  }
  return 1;
}

// The item of the value, or the empty identifier. A SelectedChoice beyond
// the choices is the settings' word, not a fault of the page, so the lookup
// asks the control quietly instead of through its reporting query.
IDENT ItemOfValue(IRadioControl *prci, INDEX iValue) {
  CRadioControl *prc = guiGetTypedImpl<CRadioControl>(prci);
  const INDEX iItem = prc != nullptr ? prc->FindItemOfValue(iValue) : -1;
  return iItem >= 0 ? prc->rc_ariItems[iItem].ri_idIdent : IDENT();
}
}  // namespace

// The page's host gets a router under the global one, and that router passes the radio handler's
// commands to pbcRadio, so the focus does not matter. The radio control must exist before the
// call, and the target is set before the routers are connected.
void insRouteRadioKeys(CGuiNode *pgnHost, CBaseControl *pbcRadio) {
  if (CODEGUARD_FAILS(pgnHost != nullptr && pbcRadio != nullptr)) return;
  const IDENT idHandler = IDENT::FromText("CommandHandler.RadioControl");
  ICommandRouterAugment *pcra = guiAddCommandRouterAugment(pgnHost);
  if (CODEGUARD_FAILS(pcra != nullptr)) return;
  ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), 1000, FALSE, idHandler, TRUE);
  ICommandRouterAugment::SetCommandTarget(pcra, idHandler, pbcRadio);
  // The host may be active already (it was made so when it was created); the
  // record then hangs in the tree from now on, and comes and goes with the
  // host's activation after that.
  if (guiIsNodeActiveInGroup(pgnHost, IDENT::FromText("ActivationGroup.ActiveHolder"))) {
    ICommandRouterAugment::ConnectRouters(pcra, idHandler);
  }
}

// clang-format off
MD_DECLARATIONS(Installer) {
  // CreateDialog finds a page's class by the name in its Class setting and stops with a fatal
  // error unless the type is derived from CInstallerDialog. The base named here therefore has to
  // match the C++ base.
  MD_CLASS(CInsDlgCheckBoxes, CInsDlgCommon, 1)
  MD_END_CLASS()
  MD_CLASS(CInsDlgLogo, CInsDlgWizard, 1)
  MD_END_CLASS()
  MD_CLASS(CInsDlgRadioChoice, CInsDlgLogo, 1)
  MD_END_CLASS()
}  // clang-format on

BOOL CInsDlgCheckBoxes::BuildContents(void) {
  // The base class goes first, and its failure ends the page before anything is added to the host.
  if (!CInsDlgCommon::BuildContents()) return FALSE;
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr && dlg_pinsInstance != nullptr)) return FALSE;
  NewTextLabel(pgnHost, Box2l(40, 15, FAR(10), 115), dlg_pinsInstance->ExpandShownText(GetSetting("Label")));
  BuildCheckBoxes(this, pgnHost, CheckBoxRows{40, 40, 100, 300},
                  static_cast<DialogEventCallback>(&CInsDlgCheckBoxes::OnCheckBoxChanged), dlg_acbCheckBoxes);
  return TRUE;
}

ULONG CInsDlgCheckBoxes::OnCheckBoxChanged(CGuiObject *pgo) { return WriteCheckBoxValue(this, dlg_acbCheckBoxes, pgo); }

BOOL CInsDlgLogo::BuildContents(void) {
  if (!CInsDlgWizard::BuildContents()) return FALSE;
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr && dlg_pinsInstance != nullptr)) return FALSE;
  IHolderDecorator *phd = guiCreateHolderDecorator(pgnHost, GNS_LEFT, LOGO_WIDTH, IDENT());
  CGNodeRect rc;
  guiRectFromCodes(rc, Box2l(0, 0, FAR(0), FAR(0)));
  // Without the decorator the page is still built, only without its logo; the content area below
  // is the part it cannot do without.
  if (phd != nullptr) {
    IImageControl *pici = guiCreateImageControl(guiGetNode(phd), rc, IDENT());
    IImageControl::SetImage(pici, GetIcon("LargeLogo"));
    IImageControl::SetAlignment(pici, CGNodeAlign{GNAH_LEFT, GNAV_TOP});
  }
  IHolderControl *phci = guiCreateHolderControl(pgnHost, rc, IDENT());
  CBaseControl *pbcContent = phci != nullptr ? guiAsControl(guiGetNode(phci)) : nullptr;
  if (CODEGUARD_FAILS(pbcContent != nullptr)) return FALSE;
  // CInsDlgRadioChoice::BuildContents takes the parent of its radio group from here, so this must
  // be set before the function returns TRUE.
  dlg_pctContent = pbcContent;
  CString strBack = GetSetting("BackgroundColor");
  if (strBack.IsEmpty()) strBack = "Color.White";
  // "None" in any case leaves the control's background as it is; an empty setting has become white
  // above.
  if (strCompareNoCase(strBack.Text(), "NONE") != 0) IBaseControl::SetBackgroundColor(phci, IDENT::FromText(strBack));

  CBaseControl *pbcTitle =
      NewTextLabel(pbcContent, Box2l(12, 16, FAR(12), 60), dlg_pinsInstance->ExpandShownText(GetSetting("Title")));
  if (pbcTitle != nullptr) {
    IBaseControl::SetFont(static_cast<IBaseControl *>(guiGetObjectInterface(pbcTitle)),
                          IDENT::FromText("Font.Default_Big"));
  }
  dlg_plblTitle = pbcTitle;
  dlg_plblExplanation = NewTextLabel(pbcContent, Box2l(12, 70, FAR(12), FAR(40)),
                                     dlg_pinsInstance->ExpandShownText(GetSetting("Explanation")));
  BuildCheckBoxes(this, pbcContent, CheckBoxRows{12, 12, 150, 350},
                  static_cast<DialogEventCallback>(&CInsDlgLogo::OnCheckBoxChanged), dlg_acbCheckBoxes);
  return TRUE;
}

ULONG CInsDlgLogo::OnCheckBoxChanged(CGuiObject *pgo) { return WriteCheckBoxValue(this, dlg_acbCheckBoxes, pgo); }

IRadioControl *CInsDlgRadioChoice::GetChoices(void) {
  CBaseControl *pbc = dlg_prcChoices.Get();
  return pbc != nullptr ? static_cast<IRadioControl *>(guiGetObjectInterface(pbc)) : nullptr;
}

BOOL CInsDlgRadioChoice::BuildContents(void) {
  // The logo page reads the same Choice settings for its check boxes, but needs a Value beside
  // each. A radio page therefore gets no check boxes as long as its Value0 is empty.
  if (!CInsDlgLogo::BuildContents()) return FALSE;
  CBaseControl *pbcContent = dlg_pctContent.Get();
  if (CODEGUARD_FAILS(pbcContent != nullptr)) return FALSE;
  INDEX ctChoices = 0;
  while (ctChoices < MAX_RADIO_CHOICES && !GetSetting(strPrintF("Choice%1", ctChoices)).IsEmpty()) ctChoices++;

  // The group sits on the content area's bottom, one row per item.
  CGNodeRect rc;
  // Three choices give a height code of 15 * 3 + 10 = 55, so the group runs from 55 to 10 above
  // the bottom edge. With no choices both edges fall on 10 and the group has no height.
  guiRectFromCodes(rc,
                   Box2l(40, FAR(RADIO_ITEM_HEIGHT * ctChoices + RADIO_BOTTOM_GAP), FAR(40), FAR(RADIO_BOTTOM_GAP)));
  IRadioControl *prci = guiCreateRadioControl(pbcContent, rc, IDENT());
  CBaseControl *pbcChoices = prci != nullptr ? guiAsControl(guiGetNode(prci)) : nullptr;
  if (CODEGUARD_FAILS(pbcChoices != nullptr)) return FALSE;
  dlg_prcChoices = pbcChoices;
  guiSetNodeOrder(pbcChoices, GNO_FRONT);
  insRouteRadioKeys(GetHostNode(), pbcChoices);
  for (INDEX i = 0; i < ctChoices; i++) {
    // The item's value is its choice number, which is what ItemOfValue looks up and what
    // SelectedChoice stores.
    IRadioControl::AddItem(prci, GetSetting(strPrintF("Choice%1", i)).Text(), i, IDENT());
  }

  INDEX iSelected = 0;
  // Text that does not parse counts as 0, the first choice. A number beyond the choices, such as 7
  // of three, passes here and yields the empty identifier in the next step.
  if (strScanF(GetSetting("SelectedChoice").Text(), "%1", &iSelected) < 0) iSelected = 0;
  IRadioControl::Select(prci, ItemOfValue(prci, iSelected));
  // Subscribed after the first selection: only the user's choice is written.
  CreateSimpleEvent(pbcChoices, IDENT::FromText("Message.SelectionChanged"),
                    static_cast<DialogEventCallback>(&CInsDlgRadioChoice::OnSelectionChanged));
  return TRUE;
}

// The control reports its selection as an identifier while the setting holds a number, so each
// possible value is turned into its identifier until one matches.
ULONG CInsDlgRadioChoice::OnSelectionChanged(CGuiObject *) {
  IRadioControl *prci = GetChoices();
  if (prci == nullptr) return 1;
  const IDENT idSelected = IRadioControl::GetSelected(prci);
  for (INDEX i = 0; i < MAX_RADIO_CHOICES; i++) {
    const IDENT idItem = ItemOfValue(prci, i);
    // Values without an item give the empty identifier; without the first test they would match an
    // empty selection and store a choice that does not exist.
    if (idItem != IDENT() && idItem == idSelected) {
      SetSetting("SelectedChoice", strPrintF("%1", i));
      break;
    }
  }
  return 1;
}
