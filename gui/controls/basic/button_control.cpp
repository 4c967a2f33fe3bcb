/*
 * Implements the button in its normal, flat and push kinds, from setup and styling to input and
 * painting. Mouse and Space record their press in separate flags, and UpdatePushState derives the
 * shown BCF_PUSHED state from them; a pushable button instead keeps BCF_PUSHED as a lasting state
 * that is toggled. Releasing the last held input runs Execute, which leads to OnExecute and the
 * command augment. The button's type selects a settings entry that supplies border and colours.
 * guiSetupButtonControl must run before BuildStyle, which needs the registered preferences.
 */
#include "gui/controls/basic/button_control.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/basic/control_decorations.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/input/captures.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "platform/gfx/draw_port.h"

namespace {
struct ButtonIdents {
  IDENT bi_idButton = IDENT::FromText("Control.Button");
  IDENT bi_idFlat = IDENT::FromText("Control.Button_Flat");
  IDENT bi_idPush = IDENT::FromText("Control.Button_Push");
  IDENT bi_idHandler = IDENT::FromText("CommandHandler.ButtonControl");
  IDENT bi_idFocusGroup = IDENT::FromText("ActivationGroup.FocusedControl");
  IDENT bi_idPushEvent = IDENT::FromText("Push button");
  IDENT bi_idIntentNormal = IDENT::FromText("IconIntent.Normal");
  IDENT bi_idIntentPushed = IDENT::FromText("IconIntent.Pushed");
};
// The set is built on the first call and shared afterwards, so these identifiers are not made
// during static initialisation.
const ButtonIdents &Idents(void) {
  static const ButtonIdents bi;
  return bi;
}

// Space, and Space with the left mouse button held.
constexpr ULONG BUTTON_KEY_SPACE = 102;
// The low part 0x66 is 102, the plain Space code; 0x08000000 is what the held button adds.
constexpr ULONG BUTTON_KEY_SPACE_LEFT_HELD = 0x08000066u;

// The command context arrives untyped, so its class is tested before the cast; another kind of
// object gives null, which the two commands report.
CButtonControl *FocusedButton(void *pvContext) {
  CObject *pobj = static_cast<CObject *>(pvContext);
  if (!guiIsObjectOfType(pobj, mdGetType<CButtonControl>())) return nullptr;
  return static_cast<CButtonControl *>(pobj);
}

ULONG PressButton(void *pvContext) {
  CButtonControl *pbtc = FocusedButton(pvContext);
  if (CODEGUARD_FAILS(pbtc != nullptr)) return 0;
  pbtc->KeyboardPress();
  return 1;
}

ULONG ReleaseButton(void *pvContext) {
  CButtonControl *pbtc = FocusedButton(pvContext);
  if (CODEGUARD_FAILS(pbtc != nullptr)) return 0;
  pbtc->KeyboardRelease();
  return 1;
}

void RegisterButtonCommands(void) {
  // Setup takes a control type and may run for several of them, so an existing handler means the
  // commands and shortcuts are in place. Without this return they would be registered again.
  if (guiFindCommandHandler(Idents().bi_idHandler) != nullptr) return;
  CCommandHandler *pch = guiGetCommandHandler(Idents().bi_idHandler);
  guiRegisterCommand(pch, "Command.PushButton", "Push button", "", &PressButton, nullptr);
  guiRegisterCommand(pch, "Command.ReleaseButton", "Release button", "", &ReleaseButton, nullptr);
  for (ULONG ulCode : {BUTTON_KEY_SPACE, BUTTON_KEY_SPACE_LEFT_HELD}) {
    guiRegisterShortcut(pch, "Command.PushButton", "", ulCode, CAE_KEYPRESS, nullptr);
  }
  // Both codes are needed on release as well: Space pressed alone and let go after the left button
  // went down arrives with the second code, and the button would otherwise stay pressed.
  for (ULONG ulCode : {BUTTON_KEY_SPACE, BUTTON_KEY_SPACE_LEFT_HELD}) {
    guiRegisterShortcut(pch, "Command.ReleaseButton", "", ulCode, CAE_KEYRELEASE, nullptr);
  }
}

void RegisterButtonBorders(void) {
  // Each border has room for two rows of four colours, and ctLines says how many rows count. The
  // flat borders use one, and their second row is zero-filled and not read.
  const struct {
    const char *strBorder;
    COLOR acolLines[2][4];
    INDEX ctLines;
  } abr[] = {
      {"Border.Button_Normal",
       {{0xFFFFFFFF, 0xFFFFFFFF, 0xFF404040, 0xFF404040}, {0xFFD4D0C8, 0xFFD4D0C8, 0xFF808080, 0xFF808080}},
       2},
      {"Border.Button_Active",
       {{0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFF808080}},
       2},
      {"Border.Button_Pushed",
       {{0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040}, {0xFF808080, 0xFF808080, 0xFFD4D0C8, 0xFFD4D0C8}},
       2},
      {"Border.FlatButton_Normal", {{0x00000000, 0x00000000, 0x00000000, 0x00000000}}, 1},
      {"Border.FlatButton_Hover", {{0xFFEAEAE4, 0xFFEAEAE4, 0xFF404040, 0xFF404040}}, 1},
      {"Border.FlatButton_Pushed", {{0xFF404040, 0xFF404040, 0xFFD4D0C8, 0xFFD4D0C8}}, 1},
  };
  for (const auto &br : abr) {
    // Borders live for the process; a later start of the GUI finds them.
    if (guiFindBorder(IDENT::FromText(br.strBorder)) != nullptr) continue;
    CGuiBorder *pgb = guiRegisterBorder(IDENT::FromText(br.strBorder));
    for (INDEX i = 0; i < br.ctLines; i++) {
      guiAddBorderLine(pgb, br.acolLines[i][0], br.acolLines[i][1], br.acolLines[i][2], br.acolLines[i][3]);
    }
  }
}

// An empty identifier stands for a colour, border or icon that is not set, which callers skip.
BOOL IsSet(IDENT id) { return id != IDENT(); }
}  // namespace

void CButtonControlPreferences::SetDefaults(void) {
  // Row i fills btcp_absSettings[i], which GetSettings indexes by the button type, so the order of
  // the rows must follow the values of ButtonControlType. A new type needs a row here, a larger
  // loop bound and a wider range test in GetSettings.
  static const struct {
    const char *strTextActive;
    const char *strBackNormal;
    const char *strBackPushed;
    const char *strBorderNormal;
    const char *strBorderPushed;
    const char *strBorderHovered;
    const char *strBorderActive;
  } adf[3] = {
      {"Color.Blue", "Color.Back_Normal", "Color.Back_Normal", "Border.Button_Normal", "Border.Button_Pushed",
       "Border.Button_Normal", "Border.Button_Active"},
      {"Color.Text_Normal", "", "", "Border.FlatButton_Normal", "Border.FlatButton_Pushed", "Border.FlatButton_Hover",
       ""},
      {"Color.Text_Normal", "Color.Back_Normal", "Color.Back_PushedButton", "Border.Button_Normal",
       "Border.Button_Pushed", "Border.Button_Normal", "Border.Button_Active"},
  };
  for (INDEX i = 0; i < 3; i++) {
    CButtonControlSettings &bcs = btcp_absSettings[i];
    // Resetting the whole entry first returns the fields that the table does not cover, such as
    // the fonts and the hovered text colour, to the defaults of the settings class.
    bcs = CButtonControlSettings();
    bcs.btcs_idTextColor_Active = IDENT::FromText(adf[i].strTextActive);
    bcs.btcs_idBackColor_Normal = IDENT::FromText(adf[i].strBackNormal);
    bcs.btcs_idBackColor_Pushed = IDENT::FromText(adf[i].strBackPushed);
    bcs.btcs_idBorderType_Normal = IDENT::FromText(adf[i].strBorderNormal);
    bcs.btcs_idBorderType_Pushed = IDENT::FromText(adf[i].strBorderPushed);
    bcs.btcs_idBorderType_Hovered = IDENT::FromText(adf[i].strBorderHovered);
    bcs.btcs_idBorderType_Active = IDENT::FromText(adf[i].strBorderActive);
  }
}

CButtonControlPreferences *guiGetButtonPreferences(void) {
  return CPreferencePointer<CButtonControlPreferences>::Get();
}

CButtonControlSettings *CButtonControl::GetSettings(void) {
  CButtonControlPreferences *pbtcp = guiGetButtonPreferences();
  // The type is used as an array index, so it is tested against both ends of the range first. A
  // null answer makes UpdateBorder and PaintContent stop without drawing.
  if (CODEGUARD_FAILS(pbtcp != nullptr && btc_bctType >= BCT_NORMAL && btc_bctType <= BCT_PUSH)) return nullptr;
  return &pbtcp->btcp_absSettings[btc_bctType];
}

void CButtonControl::GetStyleIdent(IDENT &idOut) {
  // Decided by the flag, not by the type: a flat button without BCF_PUSHABLE answers with the
  // plain button's style.
  idOut = (btc_bcfFlags & BCF_PUSHABLE) ? Idents().bi_idPush : Idents().bi_idButton;
}

void CButtonControl::BuildStyle(IDENT idControlType) {
  if (CODEGUARD_FAILS(guiGetButtonPreferences() != nullptr)) return;
  const ButtonIdents &bi = Idents();
  ICaptionAugment *pca = guiAddCaptionAugment(this, "Button");
  ICaptionAugment::SetAlign(pca, CGNodeAlign{GNAH_CENTER, GNAV_CENTER});
  ICaptionAugment::SetAcceleratorMode(pca, TRUE, TRUE);
  ICaptionAugment::SetUseAccelerators(pca, TRUE);
  BOOL bKnown = TRUE;
  if (idControlType == bi.bi_idButton) {
    btc_bctType = BCT_NORMAL;
  } else if (idControlType == bi.bi_idPush) {
    btc_bctType = BCT_PUSH;
    btc_bcfFlags |= BCF_PUSHABLE;
  } else if (idControlType == bi.bi_idFlat) {
    btc_bctType = BCT_FLAT;
    btc_bcfFlags |= BCF_FLAT;
  } else {
    // An unknown type keeps the button's current type and gets no border here, but still receives
    // the caption, command and focus augments.
    bKnown = FALSE;
  }
  // Must follow the choice of type, because the border is looked up in that type's settings.
  if (bKnown) UpdateBorder();
  ICommandAugment::EnableLocking(guiAddCommandAugment(this));
  // A flat button stops here: it joins no focus group, is no tab stop and gets no router for the
  // Space commands.
  if (idControlType == bi.bi_idFlat) return;
  IActivationAugment::AddGroup(guiAddActivationAugment(this), bi.bi_idFocusGroup, TRUE);
  guiAddTabStopAugment(this);
  // Routes to the handler that RegisterButtonCommands fills, which connects the Space shortcuts to
  // PressButton and ReleaseButton.
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(this), guiGetGlobalCommandRouter(), 1000, FALSE,
                                   bi.bi_idHandler, TRUE);
}

void CButtonControl::SetIcon(IDENT idIcon, IDENT idIntent) {
  const ButtonIdents &bi = Idents();
  // An empty intent sets both icons, a known one sets its own, and an intent that is neither
  // changes nothing.
  if (idIntent == IDENT() || idIntent == bi.bi_idIntentNormal) btc_idNormalIcon = idIcon;
  if (idIntent == IDENT() || idIntent == bi.bi_idIntentPushed) btc_idPushedIcon = idIcon;
}

void CButtonControl::SetCommand(IDENT idCommand, const CCmdArgList *pcalArguments) {
  ICommandAugment *pca = guiGetCommandAugment(this);
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  ICommandAugment::SetCommand(pca, idCommand, pcalArguments);
}

void CButtonControl::SetPushed(BOOL bPushed) {
  const ULONG ulOld = btc_bcfFlags;
  if (bPushed) {
    btc_bcfFlags |= BCF_PUSHED;
  } else {
    btc_bcfFlags &= ~ULONG(BCF_PUSHED);
  }
  // UpdatePushState calls this on every mouse move, so an unchanged state returns before the
  // border update and the repaint.
  if (btc_bcfFlags == ulOld) return;
  UpdateBorder();
  Invalidate();
}

// Changes the shown state without firing the push event or running the command. Unlike SetPushed,
// it repaints even when the button was already pushed.
void CButtonControl::Push(void) {
  btc_bcfFlags |= BCF_PUSHED;
  UpdateBorder();
  Invalidate();
}

void CButtonControl::Release(void) {
  btc_bcfFlags &= ~ULONG(BCF_PUSHED);
  UpdateBorder();
  Invalidate();
}

void CButtonControl::TogglePush(void) {
  btc_bcfFlags ^= BCF_PUSHED;
  UpdateBorder();
  Invalidate();
}

// With manual push on, clicks and Execute still fire the push event but no longer toggle
// BCF_PUSHED; the owner sets the state itself, for example through guiPushButton and
// guiReleaseButton.
void CButtonControl::SetManualPush(BOOL bManual) {
  if (bManual) {
    btc_bcfFlags |= BCF_MANUAL_PUSH;
  } else {
    btc_bcfFlags &= ~ULONG(BCF_MANUAL_PUSH);
  }
}

BOOL CButtonControl::IsActive(void) { return guiIsNodeActiveInGroup(this, IDENT()); }

void CButtonControl::UpdateBorder(void) {
  CButtonControlSettings *pbcs = GetSettings();
  if (pbcs == nullptr) return;
  // The order of the tests is the priority: pushed, active, hovered, then normal. With the default
  // settings a normal button that is both active and hovered shows "Border.Button_Active", and
  // "Border.Button_Pushed" once it is pressed.
  IDENT idBorder = pbcs->btcs_idBorderType_Normal;
  if (btc_bcfFlags & BCF_PUSHED) {
    idBorder = pbcs->btcs_idBorderType_Pushed;
  } else if (IsSet(pbcs->btcs_idBorderType_Active) && IsActive()) {
    idBorder = pbcs->btcs_idBorderType_Active;
  } else if (IsSet(pbcs->btcs_idBorderType_Hovered) && IsHovered()) {
    idBorder = pbcs->btcs_idBorderType_Hovered;
  }
  SetBorderType(idBorder);
}

void CButtonControl::SetBorderType(IDENT idBorder) {
  // Callers ask on each state change, so the border is replaced only when its identifier differs
  // from the one last set.
  if (idBorder == btc_idCurrentBorderType) return;
  guiSetControlBorder(this, idBorder, IDENT::FromText("GNode.ButtonBorderDecorator"));
  btc_idCurrentBorderType = idBorder;
}

void CButtonControl::UpdatePushState(void) {
  // A pushable button's pushed state outlasts the press, so deriving it from the held inputs would
  // undo the toggle.
  if (btc_bcfFlags & BCF_PUSHABLE) return;
  // A normal or push button that is not active is shown released even if a press flag is set. Flat
  // buttons are exempt, since BuildStyle gives them no activation augment.
  if ((btc_bctType == BCT_NORMAL || btc_bctType == BCT_PUSH) && !IsActive()) {
    SetPushed(FALSE);
    return;
  }
  if (btc_bcfFlags & BCF_MOUSE_PUSHED) {
    // While the mouse holds the button, the shown state follows the cursor: dragging off releases
    // it visibly and dragging back pushes it again. The mouse takes precedence here, so a held
    // Space does not keep it down when the cursor is off.
    SetPushed(btc_bCursorOver);
  } else {
    SetPushed((btc_bcfFlags & BCF_KEYBOARD_PUSHED) != 0);
  }
}

BOOL CButtonControl::StateChanged(void) {
  UpdatePushState();
  // Activation and hover can change the border and text colour while the pushed state stays the
  // same. SetPushed would then return early, so the border and the repaint are done here
  // regardless.
  UpdateBorder();
  Invalidate();
  return TRUE;
}

BOOL CButtonControl::OnActivate(void) { return StateChanged(); }
BOOL CButtonControl::OnDeactivate(void) { return StateChanged(); }

BOOL CButtonControl::OnHoverGained(void) {
  btc_bCursorOver = TRUE;
  return StateChanged();
}

BOOL CButtonControl::OnHoverLost(void) {
  btc_bCursorOver = FALSE;
  return StateChanged();
}

BOOL CButtonControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  // The point is compared with the box's size, not its corners: a box from x 10 to 90 is 80 wide
  // and accepts x from 0 to 79.
  btc_bCursorOver = vClientPoint.x >= 0 && vClientPoint.y >= 0 && vClientPoint.x < boxClient.x1 - boxClient.x0 &&
                    vClientPoint.y < boxClient.y1 - boxClient.y0;
  switch (met) {
    case MET_LMOUSE_DOWN:
    case MET_LMOUSE_DOWN2X:
      btc_bcfFlags |= BCF_MOUSE_PUSHED;
      // With the capture, moves and the button-up still arrive after the cursor has left the
      // button, which the tracking and the final release depend on.
      CaptureMouse();
      // A pushable button acts when the mouse goes down. The button-up below does not execute it,
      // so one click does not toggle twice.
      if (btc_bcfFlags & BCF_PUSHABLE) {
        if (!(btc_bcfFlags & BCF_MANUAL_PUSH)) TogglePush();
        guiFireEvent(this, Idents().bi_idPushEvent);
      }
      UpdatePushState();
      return TRUE;
    case MET_LMOUSE_UP:
      // A button-up whose press did not begin here does nothing but is still answered TRUE.
      if (btc_bcfFlags & BCF_MOUSE_PUSHED) {
        btc_bcfFlags &= ~ULONG(BCF_MOUSE_PUSHED);
        // A held Space still needs the capture; KeyboardRelease gives it up later.
        if (!(btc_bcfFlags & BCF_KEYBOARD_PUSHED)) ReleaseMouse();
        UpdatePushState();
        // Letting go outside the button cancels the click. If Space is still held, its release
        // executes instead: mouse down, Space down, mouse up, Space up executes once, at the last
        // step.
        if (!(btc_bcfFlags & (BCF_PUSHABLE | BCF_KEYBOARD_PUSHED)) && btc_bCursorOver) Execute();
      }
      return TRUE;
    case MET_MOUSE_MOVE: UpdatePushState(); return TRUE;
    case MET_MOUSE_PROBE:
    case MET_RMOUSE_UP:
    case MET_RMOUSE_DOWN:
    case MET_RMOUSE_DOWN2X:
    case MET_MMOUSE_UP:
    case MET_MMOUSE_DOWN:
    case MET_MMOUSE_DOWN2X:
    case MET_MOUSEWHEELUP:
    case MET_MOUSEWHEELDOWN: break;
  }
  // Reached by the events that do not affect the press, such as the other buttons and the wheel;
  // the cursor position has been updated by then all the same.
  return guiIsConsumedMouseEvent(met);
}

void CButtonControl::CaptureMouse(void) {
  // Space and mouse may both ask during one press, so a capture already held is not taken again.
  if (guiGetMouseCaptureNode() != this) guiSetMouseCapture(this, FALSE);
}

void CButtonControl::ReleaseMouse(void) {
  // Tests the owner first, so a capture that has meanwhile passed to another node is not ended.
  if (guiGetMouseCaptureNode() == this) guiReleaseMouseCapture();
}

void CButtonControl::KeyboardPress(void) {
  btc_bcfFlags |= BCF_KEYBOARD_PUSHED;
  CaptureMouse();
  UpdatePushState();
}

void CButtonControl::KeyboardRelease(void) {
  // Ignores a release without a press on this button, as when Space went down before the button
  // had the focus; otherwise it would execute.
  if (!(btc_bcfFlags & BCF_KEYBOARD_PUSHED)) return;
  if (!(btc_bcfFlags & BCF_MOUSE_PUSHED)) ReleaseMouse();
  btc_bcfFlags &= ~ULONG(BCF_KEYBOARD_PUSHED);
  UpdatePushState();
  // Runs last, so the command finds the Space press already cleared. If the mouse still holds the
  // button, its button-up decides instead.
  if (!(btc_bcfFlags & BCF_MOUSE_PUSHED)) Execute();
}

BOOL CButtonControl::OnExecute(void) {
  ICommandAugment *pca = guiGetCommandAugment(this);
  if (CODEGUARD_FAILS(pca != nullptr)) return FALSE;
  // A plain button's result is that of its command alone; the push event and the toggle belong to
  // pushable buttons.
  if (!(btc_bcfFlags & BCF_PUSHABLE)) return ICommandAugment::ExecuteAction(pca, FALSE);
  BOOL bDid = FALSE;
  if (!(btc_bcfFlags & BCF_MANUAL_PUSH)) {
    // Toggles before the event and the command, so both can read the new pushed state.
    TogglePush();
    bDid = TRUE;
  }
  bDid |= BOOL(guiFireEvent(this, Idents().bi_idPushEvent) != 0);
  // The |= form runs the command even when the toggle or a subscriber has already made the answer
  // TRUE.
  bDid |= ICommandAugment::ExecuteAction(pca, FALSE);
  return bDid;
}

// Goes through Execute, not OnExecute, so a locked button ignores its accelerator and subscribers
// get their event.
BOOL CButtonControl::OnAccelerate(void) { return Execute(); }

BOOL CButtonControl::PaintContent(CDrawPort *pdp) {
  CButtonControlSettings *pbcs = GetSettings();
  if (pbcs == nullptr) return FALSE;
  const BOOL bLocked = guiIsNodeLocked(this);
  const BOOL bPushed = (btc_bcfFlags & BCF_PUSHED) != 0;
  const IDENT idBack = bPushed ? pbcs->btcs_idBackColor_Pushed : pbcs->btcs_idBackColor_Normal;
  if (IsSet(idBack)) guiFillBox(pdp, idBack, nullptr);
  ICaptionAugment *pca = guiGetCaptionAugment(this);
  const CString strCaption = pca != nullptr ? ICaptionAugment::GetText(pca) : CString();
  const IDENT idIcon = bPushed ? btc_idPushedIcon : btc_idNormalIcon;
  const BOOL bCaption = !strCaption.IsEmpty();
  const BOOL bIcon = IsSet(idIcon);
  // With neither caption nor icon the background is the whole content, and the paint counts as
  // done.
  if (!bCaption && !bIcon) return TRUE;
  const PIX pixW = pdp->dp_pixRight - pdp->dp_pixLeft;
  const PIX pixH = pdp->dp_pixBottom - pdp->dp_pixTop;
  const Vector2l vText = bCaption ? ICaptionAugment::GetTextSize(pca) : Vector2l{0, 0};
  Vector2l vIcon = {0, 0};
  if (bIcon) {
    const Box2l boxIcon = guiGetIcon(idIcon).gi_boxRect;
    vIcon = {boxIcon.x1 - boxIcon.x0, boxIcon.y1 - boxIcon.y0};
  }
  // The gap exists only between a caption and an icon; with one of them missing its size is 0 and
  // the other is centred alone.
  const PIX pixGap = bCaption && bIcon ? 4 : 0;
  PIX pixTextX = 0;
  PIX pixIconX = 0;
  // Both branches centre icon, gap and text as one group. With a width of 100, a text of 40, an
  // icon of 16 and a gap of 4, the group takes 60 and starts at 20. With the icon on the right the
  // text starts at 20 and the icon at 64; otherwise the icon starts at 20 and the text at 40.
  if (btc_biaIconAlignment == BIA_RIGHT) {
    pixTextX = pixW / 2 - pixGap / 2 - vIcon.x / 2 - vText.x / 2;
    pixIconX = pixW / 2 + pixGap / 2 + vText.x / 2 - vIcon.x / 2;
  } else {
    pixTextX = pixW / 2 - vText.x / 2 + vIcon.x / 2 + pixGap / 2;
    pixIconX = pixW / 2 - pixGap / 2 - vIcon.x / 2 - vText.x / 2;
  }
  // Text and icon move one pixel right and down together while pushed, which gives the pressed
  // look.
  const PIX pixShift = bPushed ? 1 : 0;
  if (bCaption) {
    IDENT idColor = pbcs->btcs_idTextColor_Normal;
    // Focus takes precedence over hover, and a colour that is not set falls through to the next
    // choice.
    if (IsSet(pbcs->btcs_idTextColor_Active) && IsFocused()) {
      idColor = pbcs->btcs_idTextColor_Active;
    } else if (IsSet(pbcs->btcs_idTextColor_Hovered) && IsHovered()) {
      idColor = pbcs->btcs_idTextColor_Hovered;
    }
    guiDrawAcceleratedText(pdp, pixTextX + pixShift, (pixH - vText.y) / 2 + pixShift, pbcs->btcs_idFont_Normal,
                           strCaption.Text(), idColor, pbcs->btcs_idTextColor_Accent, TRUE, !bLocked, FALSE);
  }
  if (bIcon) guiDrawIcon(pdp, pixIconX + pixShift, (pixH - vIcon.y) / 2 + pixShift, idIcon);
  return TRUE;
}

// Answers null for a control of another class, which the three functions below report instead of
// casting wrongly.
static CButtonControl *AsButton(CBaseControl *pbc) {
  return guiIsObjectOfType(pbc, mdGetType<CButtonControl>()) ? static_cast<CButtonControl *>(pbc) : nullptr;
}

void guiPushButton(CBaseControl *pbc) {
  CButtonControl *pbtc = AsButton(pbc);
  if (CODEGUARD_FAILS(pbtc != nullptr)) return;
  pbtc->Push();
}

void guiReleaseButton(CBaseControl *pbc) {
  CButtonControl *pbtc = AsButton(pbc);
  if (CODEGUARD_FAILS(pbtc != nullptr)) return;
  pbtc->Release();
}

void guiSetButtonManualPush(CBaseControl *pbc, BOOL bManual) {
  CButtonControl *pbtc = AsButton(pbc);
  if (CODEGUARD_FAILS(pbtc != nullptr)) return;
  pbtc->SetManualPush(bManual);
}

CGuiNode *guiNewButtonControl(void) { return guiNewControlPair<CButtonControl, IBaseControl>(Idents().bi_idButton); }

void guiSetupButtonControl(IDENT idControlType) {
  CPreferencePointer<CButtonControlPreferences>::Register(IDENT::FromText("Gui/Controls/Button"), "DovuvaDUZ");
  RegisterButtonCommands();
  // The plain button's setup registers the borders of all kinds, including the flat ones that the
  // default settings name, so it has to run even where just flat or push buttons are used.
  if (idControlType == Idents().bi_idButton) RegisterButtonBorders();
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(ButtonControlFlags, 1)
    MD_VALUE(BCF_PUSHED, "Control is pushed")
    MD_VALUE(BCF_PUSHABLE, "Button acts as push button control")
    MD_VALUE(BCF_FLAT, "Button acts as flat button control")
    MD_VALUE(BCF_MANUAL_PUSH, "Control dous not change push state")
    MD_VALUE(BCF_MOUSE_PUSHED, "Pushed by the mouse")
    MD_VALUE(BCF_KEYBOARD_PUSHED, "Pushed by the keyboard")
  MD_END_ENUM()
  MD_ENUM(ButtonControlType, 0)
    MD_VALUE(BCT_NORMAL, "Normal")
    MD_VALUE(BCT_FLAT, "Flat")
    MD_VALUE(BCT_PUSH, "Push")
  MD_END_ENUM()
  MD_ENUM(ButtonIconAlignment, 0)
    MD_VALUE(BIA_LEFT, "Left align")
    MD_VALUE(BIA_RIGHT, "Right align")
  MD_END_ENUM()
  MD_STRUCT(CButtonControlSettings, 2)
    MD_MEMBER(IDENT, btcs_idFont_Normal, 1, 0, "Normal font")
    MD_MEMBER(IDENT, btcs_idFont_Bold, 6, 0, "Bold font")
    MD_MEMBER(IDENT, btcs_idTextColor_Normal, 2, 0, "Text color")
    MD_MEMBER(IDENT, btcs_idTextColor_Hovered, 7, 0, "Hovered text color")
    MD_MEMBER(IDENT, btcs_idTextColor_Active, 12, 0, "Active text color")
    MD_MEMBER(IDENT, btcs_idTextColor_Accent, 4, 0, "Shortcut color")
    MD_MEMBER(IDENT, btcs_idBackColor_Normal, 3, 0, "Back color")
    MD_MEMBER(IDENT, btcs_idBackColor_Pushed, 8, 0, "Pushed back color")
    MD_MEMBER(IDENT, btcs_idBorderType_Normal, 5, 0, "Border type")
    MD_MEMBER(IDENT, btcs_idBorderType_Pushed, 9, 0, "Pushed border type")
    MD_MEMBER(IDENT, btcs_idBorderType_Hovered, 10, 0, "Hovered border type")
    MD_MEMBER(IDENT, btcs_idBorderType_Active, 11, 0, "Active border type")
  MD_END_CLASS()
  MD_CLASS(CButtonControlPreferences, CBasePreferences, 2)
  MD_END_CLASS()
  MD_CLASS(CButtonControl, CBaseControl, 1)
    MD_MEMBER(ULONG, btc_bcfFlags, 1, 0, "Button flags")
    MD_MEMBER(IDENT, btc_idNormalIcon, 3, 0)
    MD_MEMBER(IDENT, btc_idPushedIcon, 4, 0)
    MD_MEMBER(IDENT, btc_idCurrentBorderType, 5, 0)
    MD_MEMBER(ButtonIconAlignment, btc_biaIconAlignment, 6, 0, "Alignment")
    MD_MEMBER(ButtonControlType, btc_bctType, 7, 0)
  MD_END_CLASS()
}
