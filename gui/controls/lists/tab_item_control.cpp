/*
 * Draws one tab and passes on the presses it gets; it does not activate itself. A left press sends
 * a request message to the item, and the look changes later, when an activation or deactivation
 * message or a selection call arrives. The look has two parts: the border, which SetLook changes
 * through a decorator, and tic_bActive, from which PaintContent picks its colours. The decorator
 * is attached while the item is being created and is found again by its identifier, so creation
 * has to come before any change of look.
 */
#include "gui/controls/lists/tab_item_control.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/drawing/text_measure.h"
#include "platform/gfx/draw_port.h"

namespace {
struct TabItemIdents {
  IDENT tii_idType = IDENT::FromText("Control.TabItem");
  IDENT tii_idDecorator = IDENT::FromText("@@ TabItemBoderDecorator @@");
  IDENT tii_idActiveBorder = IDENT::FromText("Border.TabItem_Active");
  IDENT tii_idInactiveBorder = IDENT::FromText("Border.TabItem_Inactive");
  IDENT tii_idRequest = IDENT::FromText("Event.RequestTabItemActivation");
};
// The set is built on the first call and shared afterwards, so the texts are turned into
// identifiers once and not at each message or press.
const TabItemIdents &Idents(void) {
  static const TabItemIdents tii;
  return tii;
}

// Runs for each new item as the type's creation callback. The border starts as the inactive one to
// match tic_bActive, which starts as FALSE.
void BeginTabItemCreation(IDENT, IGuiObject *pgoi) {
  CTabItemControl *ptic = guiGetTypedImpl<CTabItemControl>(pgoi);
  if (CODEGUARD_FAILS(ptic != nullptr)) return;
  ICaptionAugment *pca = guiAddCaptionAugment(ptic, "Tab");
  ICaptionAugment::SetEllipsis(pca, TRUE);
  ICaptionAugment::SetAcceleratorMode(pca, TRUE, TRUE);
  ICaptionAugment::SetUseAccelerators(pca, TRUE);
  // The identifier must be the one SetLook searches for; under another one each activation message
  // would fail and leave tic_bActive unchanged.
  guiCreateBorderDecorator(ptic, Idents().tii_idInactiveBorder, FALSE, Idents().tii_idDecorator);
}

// Also run at every start of the GUI after the first: a new colour scheme
// knows none of the tab item's colours.
void SetUpTabItemClass(void) {
  const IDENT idGroup = IDENT::FromText("ColorGroup.TabItemControl");
  guiRegisterColor(IDENT::FromText("TabItem.TextActiveColor"), idGroup, 0xFF000000);
  guiRegisterColor(IDENT::FromText("TabItem.TextInactiveColor"), idGroup, 0xFF555555);
  guiRegisterColor(IDENT::FromText("TabItem.BackActiveColor"), idGroup, 0xFFD4D0C8);
  // Colours are registered again on each run, but a border that is still there is kept, so its
  // edge lines are not added a second time.
  if (guiFindBorder(Idents().tii_idActiveBorder) == nullptr) {
    CGuiBorder *pgb = guiRegisterBorder(Idents().tii_idActiveBorder);
    guiAddBorderEdgeLine(pgb, 0, 0xFFFFFFFF);
    guiAddBorderEdgeLine(pgb, 2, 0xFF000000);
    guiAddBorderEdgeLine(pgb, 3, 0xFF000000);
  }
  if (guiFindBorder(Idents().tii_idInactiveBorder) == nullptr) {
    guiAddBorderEdgeLine(guiRegisterBorder(Idents().tii_idInactiveBorder), 1, 0xFF000000);
  }
}

void StartTabItemControl(void) {
  guiRegisterObjectType(Idents().tii_idType, IDENT::FromText("Control.Base"),
                        &guiNewControlImplementation<CTabItemControl>, &guiNewControlHandle<ITabItemControl>,
                        &BeginTabItemCreation, nullptr, &SetUpTabItemClass);
  guiRepeatClassSetUpOnRestart<&SetUpTabItemClass>();
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcTabItemControl, "TabItemControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartTabItemControl, nullptr)

CTabItemControl::CTabItemControl(void)
    : tic_idNormalFont(IDENT::FromText("Font.Default_Normal")),
      tic_idActiveTextColor(IDENT::FromText("TabItem.TextActiveColor")),
      tic_idInactiveTextColor(IDENT::FromText("TabItem.TextInactiveColor")),
      tic_idActiveBackColor(IDENT::FromText("TabItem.BackActiveColor")),
      tic_idAccentCharColor(IDENT::FromText("Color.AccentChar_Normal")) {}

// Changes the border only; tic_bActive is left to the caller.
BOOL CTabItemControl::SetLook(IDENT idBorder) {
  IBorderDecorator *pbd = guiGetBorderDecorator(this, Idents().tii_idDecorator);
  if (CODEGUARD_FAILS(pbd != nullptr)) return FALSE;
  IBorderDecorator::SetBorderType(pbd, idBorder);
  return TRUE;
}

// The border is changed first and the flag only when that worked, so a failed message leaves the
// old border and the old colours together. Messages other than these two go to the base class.
BOOL CTabItemControl::HandleMessage(IDENT idMessage) {
  const char *str = idMessage.GetText();
  if (strcmp(str, "Event.ActivateTabItem") == 0) {
    if (!SetLook(Idents().tii_idActiveBorder)) return FALSE;
    tic_bActive = TRUE;
    return TRUE;
  }
  if (strcmp(str, "Event.DeactivateTabItem") == 0) {
    if (!SetLook(Idents().tii_idInactiveBorder)) return FALSE;
    tic_bActive = FALSE;
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

// Selection touches only the border: tic_bActive, and with it the colours, still follows the last
// activation message.
BOOL CTabItemControl::OnSelected(void) { return SetLook(Idents().tii_idActiveBorder); }

BOOL CTabItemControl::OnDeselected(void) { return SetLook(Idents().tii_idInactiveBorder); }

BOOL CTabItemControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  if (met != MET_LMOUSE_DOWN) return CBaseControl::OnMouse(met, vClientPoint);
  guiSendMessage(this, Idents().tii_idRequest);
  return TRUE;
}

BOOL CTabItemControl::PaintContent(CDrawPort *pdp) {
  const IDENT idBack = tic_bActive ? tic_idActiveBackColor : tic_idInactiveBackColor;
  const IDENT idText = tic_bActive ? tic_idActiveTextColor : tic_idInactiveTextColor;
  // An empty identifier skips the fill. The constructor leaves the inactive background empty, so
  // only an active tab is filled by default.
  if (idBack != IDENT()) guiFillBox(pdp, idBack, nullptr);
  const CString strCaption = GetCaption();
  if (strCaption.Length() == 0 || idText == IDENT()) return TRUE;
  const PIX h = pdp->GetHeight();
  if (tic_bBeRotated) {
    // Rotated text runs along the height, so its width is centred in the height: a port 100 high
    // and a text 40 wide give a start of 30.
    const PIX w = guiGetAcceleratedTextWidth(strCaption.Text(), tic_idNormalFont);
    guiDrawAcceleratedText(pdp, (h - w) / 2, 4, tic_idNormalFont, strCaption.Text(), idText, tic_idAccentCharColor,
                           TRUE, IsEnabled(), TRUE);
  } else {
    // Upright text is centred by its own height: 20 high with a text of 12 starts at 4.
    const PIX pixText = guiGetTextHeight(strCaption.Text(), tic_idNormalFont);
    guiDrawAcceleratedText(pdp, 4, (h - pixText) / 2, tic_idNormalFont, strCaption.Text(), idText,
                           tic_idAccentCharColor, TRUE, IsEnabled(), FALSE);
  }
  return TRUE;
}

void ITabItemControl::SetBeRotated(ITabItemControl *ptici, BOOL bRotated) {
  CTabItemControl *ptic = guiGetTypedImpl<CTabItemControl>(ptici);
  if (CODEGUARD_FAILS(ptic != nullptr)) return;
  ptic->tic_bBeRotated = bRotated;
}

ITabItemControl *guiCreateTabItemControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier) {
  return guiCreateControlOfClass<ITabItemControl>(Idents().tii_idType, pgnParent, rcPlacement, idIdentifier);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ITabItemControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CTabItemControl, CBaseControl, 1)
    MD_MEMBER(IDENT, tic_idNormalFont, 1, 0)
    MD_MEMBER(IDENT, tic_idActiveTextColor, 2, 0)
    MD_MEMBER(IDENT, tic_idInactiveTextColor, 3, 0)
    MD_MEMBER(IDENT, tic_idActiveBackColor, 4, 0)
    MD_MEMBER(IDENT, tic_idInactiveBackColor, 5, 0)
    MD_MEMBER(IDENT, tic_idAccentCharColor, 6, 0)
    MD_MEMBER(BOOL, tic_bActive, 7, 0)
    MD_MEMBER(BOOL, tic_bBeRotated, 8, 0)
  MD_END_CLASS()
}
