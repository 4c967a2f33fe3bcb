/*
 * Draws a radio button from an icon augment and a caption augment, and turns input into a request.
 * A left press and the accelerator both fire the same message on the button; whoever subscribed to
 * it decides, and selects the node in the radio group. IsOn reads that group back, and the next
 * paint chooses image and colours by it, so no state is stored in the button itself.
 */
#include "gui/controls/basic/radio_button.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/commands/accelerator_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/icon_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/drawing/gui_icons.h"

namespace {
// The two intents are the keys under which the icon augment holds its images; the image idents
// name the registered icons put under those keys.
struct RadioIdents {
  IDENT ri_idFont = IDENT::FromText("Font.Default_Normal");
  IDENT ri_idTextOff = IDENT::FromText("Color.Text_Normal");
  IDENT ri_idTextOn = IDENT::FromText("Color.Text_Selected");
  IDENT ri_idAccentOff = IDENT::FromText("Color.AccentChar_Normal");
  IDENT ri_idAccentOn = IDENT::FromText("Color.AccentChar_Selected");
  IDENT ri_idIntentOn = IDENT::FromText("ImageIdent.Radio_On");
  IDENT ri_idIntentOff = IDENT::FromText("ImageIdent.Radio_Off");
  IDENT ri_idGroupOn = IDENT::FromText("SelectionGroup.RadioOn");
  IDENT ri_idImageOn = IDENT::FromText("Image.Radio_On");
  IDENT ri_idImageOff = IDENT::FromText("Image.Radio_Off");
  IDENT ri_idRequest = IDENT::FromText("Message.RequestSelection");
};
const RadioIdents &Idents(void) {
  static const RadioIdents ri;
  return ri;
}

const char *const RADIO_ICONS = "Content/QuorvelEditor2/Gui/Default/NewGuiIcons.tga";

// Registers both icons under the image idents that creation hands to the icon augment.
void SetUpRadioButtonClass(void) {
  guiRegisterIcon(Idents().ri_idImageOn, RADIO_ICONS, 99, 35, 11, 11);
  guiRegisterIcon(Idents().ri_idImageOff, RADIO_ICONS, 115, 35, 11, 11);
}

void BeginRadioButtonCreation(IDENT, IGuiObject *pgoi) {
  CRadioButton *prb = guiGetTypedImpl<CRadioButton>(pgoi);
  if (CODEGUARD_FAILS(prb != nullptr)) return;
  ICaptionAugment *pca = guiAddCaptionAugment(prb, "RadioButton");
  ICaptionAugment::SetAcceleratorMode(pca, TRUE, TRUE);
  ICaptionAugment::SetUseAccelerators(pca, TRUE);
  ICaptionAugment::SetFont(pca, Idents().ri_idFont);
  guiAddAcceleratorAugment(prb);
  IIconAugment *pia = guiAddIconAugment(prb);
  // Both images are set once at creation; a paint then only picks one by its intent.
  IIconAugment::SetIcon(pia, Idents().ri_idIntentOn, Idents().ri_idImageOn);
  IIconAugment::SetIcon(pia, Idents().ri_idIntentOff, Idents().ri_idImageOff);
  // IsOn reads its answer from this augment and reports off when there is none.
  guiAddSelectionAugment(prb);
}

void StartRadioButton(void) {
  guiRegisterObjectType(IDENT::FromText("Control.RadioButton"), IDENT::FromText("Control.Base"),
                        &guiNewControlImplementation<CRadioButton>, &guiNewControlHandle<IRadioButton>,
                        &BeginRadioButtonCreation, nullptr, &SetUpRadioButtonClass);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcRadioButton, "RadioButton", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartRadioButton,
            nullptr)

BOOL CRadioButton::IsOn(void) {
  ISelectionAugment *psa = guiGetSelectionAugment(this);
  return psa != nullptr && ISelectionAugment::IsSelectedInGroup(psa, Idents().ri_idGroupOn);
}

void CRadioButton::GetDesiredSize(Vector2l &vOut) {
  const Vector2l vText = ICaptionAugment::GetTextSize(guiGetCaptionAugment(this));
  // The off image is measured whatever the state is, so selecting a button does not alter its
  // desired size.
  const Vector2l vIcon = IIconAugment::GetIconSize(guiGetIconAugment(this), Idents().ri_idIntentOff);
  // A text of 50 by 13 with an icon of 11 by 11 gives 73 by 15: the widths are added with 12
  // pixels of room, while the height is the larger of the two plus 2.
  vOut = {vText.x + vIcon.x + 12, std::max(vText.y, vIcon.y) + 2};
}

BOOL CRadioButton::PaintContent(CDrawPort *pdp) {
  const BOOL bLocked = guiIsNodeLocked(this);
  // The state is read once per paint, so image, text colour and accent colour agree with each
  // other.
  const BOOL bOn = IsOn();
  const RadioIdents &ri = Idents();
  const IDENT idIntent = bOn ? ri.ri_idIntentOn : ri.ri_idIntentOff;
  IIconAugment *pia = guiGetIconAugment(this);
  // The image sits 3 pixels from the left edge, centred vertically.
  IIconAugment::PaintIcon(pia, pdp, CGNodeAlign{GNAH_LEFT, GNAV_CENTER}, Vector2l{3, 0}, idIntent);
  ICaptionAugment *pca = guiGetCaptionAugment(this);
  // The caption starts 6 pixels after the image of the state. Taken as it
  // is drawn: a paint must not ask for another paint of what it has just
  // drawn, and a change of state has asked for this one already.
  ICaptionAugment::SetMarginWhilePainting(pca, Box2l{IIconAugment::GetIconSize(pia, idIntent).x + 6, 0, 0, 0});
  ICaptionAugment::PaintCaptionWithColors(pca, pdp, bOn ? ri.ri_idTextOn : ri.ri_idTextOff,
                                          bOn ? ri.ri_idAccentOn : ri.ri_idAccentOff, bLocked);
  return TRUE;
}

BOOL CRadioButton::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  // All other mouse events, the release of the left button included, go to the base class.
  if (met != MET_LMOUSE_DOWN) return CBaseControl::OnMouse(met, vClientPoint);
  // Fired even when the button is already on; the receiver has to cope with a repeated request.
  guiFireEvent(this, Idents().ri_idRequest);
  return TRUE;
}

BOOL CRadioButton::OnAccelerate(void) {
  // The same message as for a press, so a receiver needs only one handler for mouse and keyboard.
  guiFireEvent(this, Idents().ri_idRequest);
  return TRUE;
}

IRadioButton *guiCreateRadioButton(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier) {
  return guiCreateControlOfClass<IRadioButton>(IDENT::FromText("Control.RadioButton"), pgnParent, rcPlacement,
                                               idIdentifier);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IRadioButton, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CRadioButton, CBaseControl, 1)
  MD_END_CLASS()
}
