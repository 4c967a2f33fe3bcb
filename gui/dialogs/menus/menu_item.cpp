/*
 * Implements the menu row that runs an action, along with the measuring and painting that menu
 * checks use too. The service registers the type with a creation hook that attaches the augments;
 * the row functions then fetch the caption and command augments from the node on each call. The
 * setters resolve a handle to its CMenuItem and either change a field or hand the action to the
 * command augment. Mouse releases and the execute and accelerate messages meet in ExecuteItem.
 * Measuring and painting have to use the same font, offset and shortcut form, or the texts would
 * no longer fit the row.
 */
#include "gui/dialogs/menus/menu_item.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/augments/layout/size_desc_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/drawing/text_measure.h"
#include "platform/gfx/draw_port.h"

namespace {
IDENT ItemType(void) { return IDENT::FromText("Control.MenuItem"); }

// Callers test the result for null before they touch the item.
CMenuItem *ItemOf(IMenuItem *pmi) { return guiGetTypedImpl<CMenuItem>(pmi); }

// Runs as the creation hook of each new item. The row functions need both the caption and the
// command augment, so neither may be dropped here.
void BeginItemCreation(IDENT, IGuiObject *pgoi) {
  CMenuItem *pmi = guiGetTypedImpl<CMenuItem>(pgoi);
  if (CODEGUARD_FAILS(pmi != nullptr)) return;
  ICaptionAugment *pca = guiAddCaptionAugment(pmi, "Menu item");
  ICaptionAugment::SetAlign(pca, CGNodeAlign{GNAH_LEFT, GNAV_CENTER});
  ICaptionAugment::SetAcceleratorMode(pca, TRUE, TRUE);
  ICaptionAugment::SetUseAccelerators(pca, TRUE);
  // Locked while its command is unavailable.
  ICommandAugment *pcma = guiAddCommandAugment(pmi);
  ICommandAugment::EnableLocking(pcma);
  ICommandAugment::SetEnabledInfoTips(pcma, TRUE);
  ISelectionAugment::EnableAutoSelect(guiAddSelectionAugment(pmi));
  ISizeDescAugment::SetDesiredIsMin(guiAddSizeDescAugment(pmi));
}

void StartMenuItem(void) {
  guiRegisterObjectType(ItemType(), IDENT::FromText("Control.Base"), &guiNewControlImplementation<CMenuItem>,
                        &guiNewControlHandle<IMenuItem>, &BeginItemCreation, nullptr, &guiNoClassSetUp);
}

struct RowColors {
  IDENT rc_idTextNormal = IDENT::FromText("Color.Text_Normal");
  IDENT rc_idTextSelected = IDENT::FromText("Color.Text_Selected");
  IDENT rc_idAccentNormal = IDENT::FromText("Color.AccentChar_Normal");
  IDENT rc_idAccentSelected = IDENT::FromText("Color.AccentChar_Selected");
  IDENT rc_idBackNormal = IDENT::FromText("Color.Back_Normal");
  IDENT rc_idBackSelected = IDENT::FromText("Color.Back_Selected");
  IDENT rc_idFrameSelected = IDENT::FromText("SelectedBorderColor");
};

// The colour identifiers are built on the first call and shared from then on, so painting a row
// doesn't convert the names again.
const RowColors &Colors(void) {
  static const RowColors rc;
  return rc;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMenuItem, "MenuItem", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartMenuItem, nullptr)

void guiGetMenuColors(BOOL bSelected, IDENT &idText, IDENT &idAccent, IDENT &idBack, IDENT &idFrame) {
  const RowColors &rc = Colors();
  // One flag switches all the colours together, so selected text never lands on the normal
  // background. Only a selected row gets a frame.
  idText = bSelected ? rc.rc_idTextSelected : rc.rc_idTextNormal;
  idAccent = bSelected ? rc.rc_idAccentSelected : rc.rc_idAccentNormal;
  idBack = bSelected ? rc.rc_idBackSelected : rc.rc_idBackNormal;
  idFrame = bSelected ? rc.rc_idFrameSelected : IDENT();
}

BOOL guiIsMenuMousePress(MouseEventType met) {
  return met == MET_LMOUSE_DOWN || met == MET_LMOUSE_DOWN2X || met == MET_RMOUSE_DOWN || met == MET_RMOUSE_DOWN2X ||
         met == MET_MMOUSE_DOWN || met == MET_MMOUSE_DOWN2X;
}

void guiGetMenuRowSize(CGuiNode *pgn, IDENT idFont, SLONG slOffset, BOOL bShort, Vector2l &vOut) {
  vOut = {-1, -1};
  ICaptionAugment *pca = guiGetCaptionAugment(pgn);
  ICommandAugment *pcma = guiGetCommandAugment(pgn);
  if (CODEGUARD_FAILS(pca != nullptr && pcma != nullptr)) return;
  const Vector2l vText = guiGetAcceleratedTextExtent(ICaptionAugment::GetText(pca).Text(), idFont);
  CString strKey, strModifiers;
  ICommandAugment::GetShortcutText(pcma, strKey, strModifiers, bShort);
  const SLONG slShortcut = guiGetTextWidth(strKey.Text(), idFont) + guiGetTextWidth(strModifiers.Text(), idFont);
  // With an offset of 15, a caption of 60 by 13 and a shortcut 30 wide, the width is 60 + 30 + 3 =
  // 93, then 30 + 15 more for the shortcut, giving 138, and the height is 16. Without a shortcut
  // the width stays 93.
  vOut.x = vText.x + 2 * slOffset + 3;
  if (slShortcut > 0) vOut.x += slShortcut + slOffset;
  vOut.y = vText.y + 3;
}

void guiPaintMenuRow(CBaseControl *pbc, CDrawPort *pdp, IDENT idFont, IDENT idIcon, SLONG slOffset, BOOL bShort) {
  ICaptionAugment *pca = guiGetCaptionAugment(pbc);
  ICommandAugment *pcma = guiGetCommandAugment(pbc);
  if (CODEGUARD_FAILS(pca != nullptr && pcma != nullptr)) return;
  IDENT idText, idAccent, idBack, idFrame;
  guiGetMenuColors(pbc->IsSelected(), idText, idAccent, idBack, idFrame);
  const SLONG slW = guiGetDrawPortWidth(*pdp);
  const SLONG slH = guiGetDrawPortHeight(*pdp);
  // The background goes first because it fills the whole port; the frame comes last so that
  // nothing covers it.
  guiFillBox(pdp, idBack, nullptr);
  const BOOL bEnabled = !guiIsNodeLocked(pbc);
  if (idIcon != IDENT()) {
    const Vector2l vIcon = guiGetIconSize(idIcon);
    // Centres the icon in the margin left of the caption, which is slOffset + 2 wide. With an
    // offset of 15 and an 11 by 11 icon in a row 21 high, it lands at x = 3, y = 5. An icon wider
    // than the margin starts at or left of the row's edge and reaches into the caption.
    guiDrawIcon(pdp, (slOffset + 2 - vIcon.x) / 2, (slH - vIcon.y) / 2, idIcon);
  }
  const CString strCaption = ICaptionAugment::GetText(pca);
  const Vector2l vText = guiGetAcceleratedTextExtent(strCaption.Text(), idFont);
  // Caption and shortcut share this y, taken from the caption's height, so they stay level.
  const SLONG slY = (slH - vText.y) / 2;
  if (!strCaption.IsEmpty()) {
    guiDrawAcceleratedText(pdp, slOffset + 2, slY, idFont, strCaption.Text(), idText, idAccent, TRUE, bEnabled, FALSE);
  }
  CString strKey, strModifiers;
  ICommandAugment::GetShortcutText(pcma, strKey, strModifiers, bShort);
  // Modifiers are drawn only together with a key; an empty key leaves the right side blank.
  if (!strKey.IsEmpty()) {
    const SLONG slW1 = guiGetTextWidth(strKey.Text(), idFont);
    const SLONG slW2 = guiGetTextWidth(strModifiers.Text(), idFont);
    if (!strModifiers.IsEmpty()) {
      // The shortcut is laid out from the right edge. In a row 200 wide with an offset of 15, a
      // key 10 wide and modifiers 20 wide, the key starts at 175 and the modifiers at 154, which
      // leaves one pixel between them. In the short form the modifiers take the accent colour to
      // stand apart from the key.
      guiDrawText(pdp, slW - slOffset - slW2 - slW1 - 1, slY, idFont, strModifiers.Text(), bShort ? idAccent : idText,
                  bEnabled);
    }
    guiDrawText(pdp, slW - slOffset - slW1, slY, idFont, strKey.Text(), idText, bEnabled);
  }
  if (idFrame != IDENT()) guiDrawFrame(pdp, idFrame);
}

CMenuItem::~CMenuItem(void) {
  if (mic_pcalArgList != nullptr) guiDeleteArgumentList(mic_pcalArgList);
  mic_pcalArgList = nullptr;
}

void CMenuItem::ExecuteItem(void) {
  ICommandAugment *pcma = guiGetCommandAugment(this);
  if (CODEGUARD_FAILS(pcma != nullptr)) return;
  // Passes FALSE where the menu check passes TRUE: the item's action need not run within this
  // call. Without a command augment the method has already returned, so the goal isn't fired
  // either.
  ICommandAugment::ExecuteAction(pcma, FALSE);
  guiFireEvent(this, IDENT::FromText("Message.GoalAchieved"));
}

BOOL CMenuItem::HandleMessage(IDENT idMessage) {
  const char *str = idMessage.GetText();
  // Unlike the menu check, an item treats both messages alike, so each of them also fires the goal
  // event.
  if (strcmp(str, "Message.Execute") == 0 || strcmp(str, "Message.Accelerate") == 0) {
    ExecuteItem();
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

void CMenuItem::GetDesiredSize(Vector2l &vOut) {
  // The font comes from the caption augment, and PaintContent asks for it in the same way, so a
  // changed caption font alters the measured size and the drawing together.
  guiGetMenuRowSize(this, ICaptionAugment::GetFont(guiGetCaptionAugment(this)), mi_slTextOffset, mi_bShortShortcuts,
                    vOut);
}

BOOL CMenuItem::PaintContent(CDrawPort *pdp) {
  guiPaintMenuRow(this, pdp, ICaptionAugment::GetFont(guiGetCaptionAugment(this)), mi_idIcon, mi_slTextOffset,
                  mi_bShortShortcuts);
  return TRUE;
}

BOOL CMenuItem::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  // The callback ignores which button was released: left and right both run the action and fire
  // the goal, and Shift makes no difference here. The block flag goes in by reference, so the
  // helper updates the item's own field.
  if (guiTakeMenuRowMouse(met, mi_bBlockExecution, [this](MouseEventType) { ExecuteItem(); })) return TRUE;
  return CBaseControl::OnMouse(met, vClientPoint);
}

void IMenuItem::SetIcon(IMenuItem *pmi, IDENT idIcon) {
  CMenuItem *pmiImpl = ItemOf(pmi);
  if (CODEGUARD_FAILS(pmiImpl != nullptr)) return;
  pmiImpl->mi_idIcon = idIcon;
  pmiImpl->Invalidate();
}

void IMenuItem::SetCommand(IMenuItem *pmi, IDENT idCommand, const CCmdArgList *pcalArgs) {
  CMenuItem *pmiImpl = ItemOf(pmi);
  if (CODEGUARD_FAILS(pmiImpl != nullptr)) return;
  // Only the command augment receives the action; mic_idCommand and mic_pcalArgList keep their
  // values.
  ICommandAugment::SetCommand(guiGetCommandAugment(pmiImpl), idCommand, pcalArgs);
}

void IMenuItem::SetMessage(IMenuItem *pmi, IDENT idMessage, const CCmdArgList *pcalArgs, CGuiObject *pgoTarget) {
  CMenuItem *pmiImpl = ItemOf(pmi);
  if (CODEGUARD_FAILS(pmiImpl != nullptr)) return;
  ICommandAugment::SetMessage(guiGetCommandAugment(pmiImpl), idMessage, pcalArgs, pgoTarget);
}

void IMenuItem::SetTextOffset(IMenuItem *pmi, SLONG slOffset) {
  CMenuItem *pmiImpl = ItemOf(pmi);
  if (CODEGUARD_FAILS(pmiImpl != nullptr)) return;
  // GetDesiredSize and PaintContent both read this field. It sets the icon margin and the space
  // kept at the right, so one step more widens a row with a shortcut by three pixels and one
  // without by two.
  pmiImpl->mi_slTextOffset = slOffset;
}

void IMenuItem::SetFullShortcuts(IMenuItem *pmi, BOOL bFull) {
  CMenuItem *pmiImpl = ItemOf(pmi);
  if (CODEGUARD_FAILS(pmiImpl != nullptr)) return;
  // Stored inverted: asking for full shortcuts clears the short form, which changes the measured
  // width as well as the text.
  pmiImpl->mi_bShortShortcuts = !bFull;
}

IMenuItem *guiCreateMenuItem(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode) {
  // Creation goes by the registered type name, so StartMenuItem must have run before the first
  // item is made.
  return guiCreateControlOfClass<IMenuItem>(ItemType(), pgnParent, rcPlacement, idNode);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IMenuItem, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CMenuItem, CBaseControl, 1)
    MD_MEMBER(IDENT, mi_idIcon, 1, 0)
    MD_MEMBER(IDENT, mic_idCommand, 2, 0)
    MD_MEMBER(CCmdArgList *, mic_pcalArgList, 3, SMF_OWNED)
    MD_MEMBER(BOOL, mi_bShortShortcuts, 4, 0)
    MD_MEMBER(SLONG, mi_slTextOffset, 5, 0)
    MD_MEMBER(BOOL, mi_bBlockExecution, 6, 0)
  MD_END_CLASS()
}
