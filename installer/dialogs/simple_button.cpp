/*
 * Gives the installer a text-only control that turns a left mouse press into a posted command and
 * recolours its caption on hover. Its behaviour rests on two augments, a caption and a command,
 * attached once at creation and looked up again by the paint, mouse and hover methods. The static
 * functions resolve a handle to its CSimpleButton and change the colours kept there or the command
 * in the augment. Creation goes by the type name, so the service must have registered the type
 * first.
 */
#include "installer/dialogs/simple_button.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/controls/basic/control_interface.h"

namespace {
IDENT SimpleButtonType(void) { return IDENT::FromText("Control.SimpleButton"); }

// Runs as the type's creation callback. Without the augments added here the button would have no
// caption to paint and no command to post.
void BeginSimpleButtonCreation(IDENT, IGuiObject *pgoi) {
  CSimpleButton *psb = guiGetTypedImpl<CSimpleButton>(pgoi);
  if (CODEGUARD_FAILS(psb != nullptr)) return;
  ICaptionAugment *pca = guiAddCaptionAugment(psb, "Button");
  ICaptionAugment::SetAlign(pca, CGNodeAlign{GNAH_CENTER, GNAV_CENTER});
  ICaptionAugment::SetMargin(pca, Box2l{0, 0, 0, 0});
  ICommandAugment::EnableLocking(guiAddCommandAugment(psb));
}

void StartSimpleButton(void) {
  guiRegisterObjectType(SimpleButtonType(), IDENT::FromText("Control.Base"),
                        &guiNewControlImplementation<CSimpleButton>, &guiNewControlHandle<ISimpleButton>,
                        &BeginSimpleButtonCreation, nullptr, &guiNoClassSetUp);
}

// Changes only the colour shown now; the stored colours stay, so the next hover change picks from
// them again.
void SetCaptionColor(CSimpleButton *psb, IDENT idColor) {
  ICaptionAugment *pca = guiGetCaptionAugment(psb);
  if (pca != nullptr) ICaptionAugment::SetColor(pca, idColor);
}
}  // namespace

SVC_SERVICE(Installer, _svc_SimpleButton, "SimpleButton", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartSimpleButton,
            nullptr)

BOOL CSimpleButton::PaintContent(CDrawPort *pdp) {
  ICaptionAugment *pca = guiGetCaptionAugment(this);
  // The lock state is read at each paint, so the caption follows it without a copy kept in the
  // button.
  if (pca != nullptr) ICaptionAugment::PaintCaption(pca, pdp, guiIsNodeLocked(this));
  return TRUE;
}

BOOL CSimpleButton::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  // Everything but a left press goes to the base control. A left press is reported as handled even
  // when there is no command augment.
  if (met != MET_LMOUSE_DOWN) return CBaseControl::OnMouse(met, vClientPoint);
  // Posted: the action runs when the GUI next executes its commands.
  ICommandAugment *pca = guiGetCommandAugment(this);
  if (pca != nullptr) ICommandAugment::ExecuteAction(pca, FALSE);
  return TRUE;
}

BOOL CSimpleButton::OnHoverGained(void) {
  SetCaptionColor(this, sb_idColorHovered);
  return TRUE;
}

BOOL CSimpleButton::OnHoverLost(void) {
  SetCaptionColor(this, sb_idColorNormal);
  return TRUE;
}

void ISimpleButton::SetCommand(ISimpleButton *psbi, IDENT idCommand, const CCmdArgList *pcalArguments) {
  CSimpleButton *psb = guiGetTypedImpl<CSimpleButton>(psbi);
  // A wrong handle gives a null button and then a null augment, so the one check below covers both
  // that case and a missing augment.
  ICommandAugment *pca = psb != nullptr ? guiGetCommandAugment(psb) : nullptr;
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  ICommandAugment::SetCommand(pca, idCommand, pcalArguments);
}

void ISimpleButton::SetNormalColor(ISimpleButton *psbi, IDENT idColor) {
  CSimpleButton *psb = guiGetTypedImpl<CSimpleButton>(psbi);
  if (CODEGUARD_FAILS(psb != nullptr)) return;
  psb->sb_idColorNormal = idColor;
  // Shown at once, even while the mouse is over the button; the hovered colour returns with the
  // next OnHoverGained.
  SetCaptionColor(psb, idColor);
}

void ISimpleButton::SetGrayedColor(ISimpleButton *psbi, IDENT idColor) {
  CSimpleButton *psb = guiGetTypedImpl<CSimpleButton>(psbi);
  if (CODEGUARD_FAILS(psb != nullptr)) return;
  psb->sb_idColorGrayed = idColor;
}

void ISimpleButton::SetHoveredColor(ISimpleButton *psbi, IDENT idColor) {
  CSimpleButton *psb = guiGetTypedImpl<CSimpleButton>(psbi);
  if (CODEGUARD_FAILS(psb != nullptr)) return;
  // Only stored: OnHoverGained reads it, so a new colour shows the next time the mouse enters.
  psb->sb_idColorHovered = idColor;
}

ISimpleButton *guiCreateSimpleButton(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier) {
  return guiCreateControlOfClass<ISimpleButton>(SimpleButtonType(), pgnParent, rcPlacement, idIdentifier);
}

MD_DECLARATIONS(Installer) {
  MD_CLASS(ISimpleButton, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CSimpleButton, CBaseControl, 1)
    MD_MEMBER(IDENT, sb_idColorNormal, 1, 0)
    MD_MEMBER(IDENT, sb_idColorGrayed, 2, 0)
    MD_MEMBER(IDENT, sb_idColorHovered, 3, 0)
  MD_END_CLASS()
}
