/*
 * Builds the wizard page that shows a license text and holds back Next until the user accepts it.
 * BuildContents creates the text label and the two radio items, has LoadLicense fill the label,
 * then sets the selection and the Next button from the "Accepted" setting. From then on
 * OnSelectionChanged writes each new choice back to that setting and blocks or unblocks Next to
 * match. The setting and the button must change together, as the setting decides what the page
 * shows when it is built again.
 */
#include "installer/dialogs/license_page.h"

#include "core/errors/exception.h"
#include "core/files/file_queries.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/translation/translation.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/label_control.h"
#include "gui/controls/basic/radio_control.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "installer/dialogs/choice_pages.h"

namespace {
// Counts back from 300000, so a larger n gives a smaller coordinate: FAR(50) is 299950 and FAR(10)
// is 299990.
constexpr SLONG FAR(SLONG n) { return 300000 - n; }
// These values identify the radio items in GetItemOfValue, so the lookups do not depend on the
// order in which the items are added.
constexpr INDEX VALUE_ACCEPT = 1;
constexpr INDEX VALUE_DECLINE = 0;
constexpr SLONG TEXT_MARGIN = 2;
}  // namespace

// clang-format off
MD_DECLARATIONS(Installer) {
  MD_CLASS(CInsDlgLicense, CInsDlgCommon, 1)
  MD_END_CLASS()
}  // clang-format on

// Gives null when the handle no longer yields a control, so callers must test the result.
IRadioControl *CInsDlgLicense::GetAccept(void) {
  CBaseControl *pbc = dlg_prcAccept.Get();
  return pbc != nullptr ? static_cast<IRadioControl *>(guiGetObjectInterface(pbc)) : nullptr;
}

BOOL CInsDlgLicense::BuildContents(void) {
  if (!CInsDlgCommon::BuildContents()) return FALSE;
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;

  CGNodeRect rc;
  guiRectFromCodes(rc, Box2l(35, 10, FAR(35), FAR(50)));
  ILabelControl *plci = guiCreateLabelControl(pgnHost, rc, IDENT());
  CBaseControl *pbcText = plci != nullptr ? guiAsControl(guiGetNode(plci)) : nullptr;
  if (CODEGUARD_FAILS(pbcText != nullptr)) return FALSE;
  // LoadLicense writes through this handle, so it has to be set before the license is loaded.
  dlg_plblLicense = pbcText;
  guiSetControlCaption(pbcText, "\n\n<no license text>\n\n");
  if (ICaptionAugment *pca = guiGetCaptionAugment(pbcText)) {
    ICaptionAugment::SetMultiLine(pca, TRUE);
    ICaptionAugment::SetWordWrap(pca, TRUE);
    ICaptionAugment::SetAdjustLogical(pca, TRUE);
    ICaptionAugment::SetMargin(pca, Box2l(TEXT_MARGIN, TEXT_MARGIN, TEXT_MARGIN, TEXT_MARGIN));
  }
  // The text scrolls inside the inner border; the order makes the nesting.
  guiCreateBorderDecorator(pbcText, IDENT::FromText("Border.M3D_In"), FALSE, IDENT());
  guiCreateScrollDecorator(pbcText, SB_ONDEMAND, SB_ONDEMAND, IDENT());
  guiCreateBorderDecorator(pbcText, IDENT::FromText("Border.TextBox"), FALSE, IDENT());
  IBaseControl::SetBackgroundColor(plci, IDENT::FromText("Color.White"));

  // The choices start at FAR(40), 299960, just past the text's end at FAR(50), 299950; move both
  // together to keep them from overlapping.
  guiRectFromCodes(rc, Box2l(40, FAR(40), FAR(40), FAR(10)));
  IRadioControl *prci = guiCreateRadioControl(pgnHost, rc, IDENT());
  CBaseControl *pbcAccept = prci != nullptr ? guiAsControl(guiGetNode(prci)) : nullptr;
  if (CODEGUARD_FAILS(pbcAccept != nullptr)) return FALSE;
  dlg_prcAccept = pbcAccept;
  insRouteRadioKeys(pgnHost, pbcAccept);
  IRadioControl::AddItem(prci, strTranslate("ZODUInstaller.AcceptLicense=I &accept the terms in the license agreement"),
                         VALUE_ACCEPT, IDENT());
  IRadioControl::AddItem(
      prci, strTranslate("ZODUInstaller.DeclineLicense=I &do not accept the terms in the license agreement"),
      VALUE_DECLINE, IDENT());
  CreateSimpleEvent(pbcAccept, IDENT::FromText("Message.SelectionChanged"),
                    static_cast<DialogEventCallback>(&CInsDlgLicense::OnSelectionChanged));

  // Catches both the size refusal thrown by LoadLicense and engine exceptions from reading the
  // file.
  try {
    LoadLicense(GetSetting("LicenseFile"));
  } catch (QuorvelEngine::CException &ex) {
    conFatalError("%1\n", ex.GetMessage());
  }

  // Only the exact text "1" counts as accepted; an empty or different value selects decline. Next
  // is set here directly, so its state does not rely on Select raising the selection event.
  if (GetSetting("Accepted") == "1") {
    IRadioControl::Select(prci, IRadioControl::GetItemOfValue(prci, VALUE_ACCEPT));
    UnblockNext();
  } else {
    IRadioControl::Select(prci, IRadioControl::GetItemOfValue(prci, VALUE_DECLINE));
    BlockNext();
  }
  return TRUE;
}

void CInsDlgLicense::LoadLicense(const CHAR *strFileName) {
  // The size check, the load and the error all use this one resolved name, so the file measured is
  // the file read.
  const CString strLocalized = strGetLocalizedFileName(strFileName);
  // The text comes with the installer's data, which anyone may have
  // repacked: a huge file is refused before it is read into memory.
  if (filGetFileSize(strLocalized) > INS_MAX_LICENSE_SIZE) {
    throw QuorvelEngine::CFileException(
        strPrintF(strTranslate("ZODUInstaller.LicenseTooLarge=The license file is larger than %1 "
                               "bytes."),
                  INS_MAX_LICENSE_SIZE),
        strLocalized);
  }
  CString strText;
  strText.LoadFromTextFile(strLocalized);
  guiSetControlCaption(dlg_plblLicense.Get(), strText);
}

// Reads the choice from the control rather than from the event's argument. Any selection other
// than the accept item is stored as "0" and blocks Next.
ULONG CInsDlgLicense::OnSelectionChanged(CGuiObject *) {
  IRadioControl *prci = GetAccept();
  if (prci == nullptr) return 1;
  if (IRadioControl::GetSelected(prci) == IRadioControl::GetItemOfValue(prci, VALUE_ACCEPT)) {
    SetSetting("Accepted", "1");
    UnblockNext();
  } else {
    SetSetting("Accepted", "0");
    BlockNext();
  }
  return 1;
}
