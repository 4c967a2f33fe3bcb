/*
 * Builds a page of freely placed buttons from numbered settings and runs the installer action
 * behind each. BuildContents lays a holder with the background image over the whole host and fills
 * it with buttons. They share one command and differ only in its argument, "<page>.ButtonNN". The
 * execute and enabled functions read that argument back, look up the matching action section and
 * pass it to the installer instance.
 */
#include "installer/dialogs/splash_page.h"

#include "core/format/print.h"
#include "core/meta/types/declare.h"
#include "core/text/compare.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/node_functions.h"
#include "installer/dialogs/simple_button.h"
#include "installer/installer_instance.h"

namespace {
// Counts back from the parent's right or bottom edge: FAR(0) is 300000, the edge itself, and
// FAR(10) is 299990, ten pixels before it.
constexpr SLONG FAR(SLONG n) { return 300000 - n; }

// The action section of the button named by the command's argument
// ("<page>.ButtonNN"); empty without settings.
CString GetButtonAction(void) {
  CInstallerInstance *pins = insGetInstance();
  if (pins == nullptr) return CString();
  // The argument belongs to the command being handled, so this works only from the command's own
  // functions. For a page named Splash, "Splash.Button03" leads to the setting
  // "Splash.Button03.Action".
  const CString strButton = guiGetArgumentString(0);
  if (!guiArgumentsOk()) return CString();
  return pins->GetSetting(strButton + ".Action");
}

// The axes are independent and case is ignored. Any other text, an empty one included, leaves its
// axis centred: "left" with "" gives left and vertically centred.
CGNodeAlign CaptionAlign(const CString &strH, const CString &strV) {
  CGNodeAlign gna{GNAH_CENTER, GNAV_CENTER};
  if (strCompareNoCase(strH.Text(), "Left") == 0) gna.gna_gnah = GNAH_LEFT;
  if (strCompareNoCase(strH.Text(), "Right") == 0) gna.gna_gnah = GNAH_RIGHT;
  if (strCompareNoCase(strV.Text(), "Top") == 0) gna.gna_gnav = GNAV_TOP;
  if (strCompareNoCase(strV.Text(), "Bottom") == 0) gna.gna_gnav = GNAV_BOTTOM;
  return gna;
}
}  // namespace

MD_DECLARATIONS(Installer){MD_CLASS(CInsDlgSplash, CInstallerDialog, 1) MD_END_CLASS()}

ULONG insExecuteSplashButton(void *) {
  CInstallerInstance *pins = insGetInstance();
  if (pins == nullptr) return 0;
  pins->RunAction(GetButtonAction(), FALSE);
  return 1;
}

BOOL insIsSplashButtonEnabled(void *) {
  CInstallerInstance *pins = insGetInstance();
  if (pins == nullptr) return FALSE;
  // An action without a condition (-1) is always available.
  return pins->EvaluateCondition(GetButtonAction()) != 0;
}

BOOL CInsDlgSplash::BuildContents(void) {
  if (!CInstallerDialog::BuildContents()) return FALSE;
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;
  SetCommandHandler(IDENT::FromText("CommandHandler.InsDlgSplash"));
  RegisterCommand("Command.SplashButton", "Splash button", "", &insExecuteSplashButton, &insIsSplashButtonEnabled);

  CGNodeRect rc;
  guiRectFromCodes(rc, Box2l(0, 0, FAR(0), FAR(0)));
  IHolderControl *phci = guiCreateHolderControl(pgnHost, rc, IDENT());
  if (CODEGUARD_FAILS(phci != nullptr)) return FALSE;
  IBaseControl::SetBackgroundImage(phci, GetIcon("BackgroundImage"));
  CGuiNode *pgnHolder = guiGetNode(phci);

  const IDENT idNormal = GetColor("Buttons.Color.Normal");
  const IDENT idGrayed = GetColor("Buttons.Color.Grayed");
  const IDENT idHovered = GetColor("Buttons.Color.Hovered");
  const IDENT idFont = GetFont("Buttons.Font");
  // Numbering starts at Button00 and must have no gaps: with labels for 00, 01 and 03, the loop
  // ends at 02 and Button03 is never made.
  for (INDEX i = 0;; i++) {
    const CString strButton = strPrintF("Button%1", strFmt(i, "02"));
    const CString strLabel = GetSetting(strButton + ".Label");
    if (strLabel.IsEmpty()) break;
    // Whatever the scan leaves unset keeps these values, a box of 100 by 20 at the holder's top
    // left. The numbers are placement codes, so 299900 as the left edge means 100 pixels before
    // the right edge.
    SLONG slLeft = 0, slTop = 0, slRight = 100, slBottom = 20;
    strScanF(GetSetting(strButton + ".Box").Text(), "%1,%2,%3,%4", &slLeft, &slTop, &slRight, &slBottom);
    CGNodeRect rcButton;
    guiRectFromCodes(rcButton, Box2l(slLeft, slTop, slRight, slBottom));
    ISimpleButton *psbi = guiCreateSimpleButton(pgnHolder, rcButton, IDENT());
    // A button that could not be made is left out, but the ones after it are still tried.
    if (psbi == nullptr) continue;
    IBaseControl::SetCaption(psbi, strLabel.Text());
    ISimpleButton::SetNormalColor(psbi, idNormal);
    ISimpleButton::SetGrayedColor(psbi, idGrayed);
    ISimpleButton::SetHoveredColor(psbi, idHovered);
    // Without a font setting the caption keeps the GUI's own font.
    if (idFont != IDENT()) IBaseControl::SetFont(psbi, idFont);
    // Replaces the centring every simple button gets at creation.
    ICaptionAugment *pca = guiGetCaptionAugment(guiGetNode(psbi));
    if (pca != nullptr) {
      ICaptionAugment::SetAlign(pca,
                                CaptionAlign(GetSetting(strButton + ".HAlign"), GetSetting(strButton + ".VAlign")));
    }
    // The page name in front keeps equal button numbers on different pages apart when
    // GetButtonAction builds the setting's name.
    const CCmdArgHolder cah = CCmdArgHolder::FromString((dlg_strName + "." + strButton).Text());
    ISimpleButton::SetCommand(psbi, IDENT::FromText("Command.SplashButton"), cah.cah_pcalList);
  }
  return TRUE;
}
