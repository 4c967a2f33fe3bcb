#pragma once
// The button: a caption with an accelerator character and an optional icon
// left or right of it, over a background and inside a border that follow
// its state (normal, hovered, active, pushed). It runs its bound command
// when clicked, when its accelerator is pressed, or when Space is pressed and
// released while it has the focus. Three flavours share the class, chosen by
// the control type: "Control.Button", "Control.Button_Flat" (never takes the
// focus) and "Control.Button_Push" (stays pushed or released between
// clicks). Each flavour's look is one record of the button preferences.

#include "core/ident/ident.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/settings/preferences.h"

enum ButtonControlFlags : ULONG {
  BCF_PUSHED = 1,
  BCF_PUSHABLE = 2,
  BCF_FLAT = 4,
  BCF_MANUAL_PUSH = 8,       // only the owner changes a push button's state
  BCF_MOUSE_PUSHED = 16,     // the left button went down on it and is held
  BCF_KEYBOARD_PUSHED = 32,  // Space went down while it had the focus
};

enum ButtonControlType : SLONG {
  BCT_NORMAL = 0,
  BCT_FLAT = 1,
  BCT_PUSH = 2,
};

enum ButtonIconAlignment : SLONG {
  BIA_LEFT = 0,
  BIA_RIGHT = 1,
};

// The look of one flavour; an empty identifier means none (no fill, or the
// next rule for a border or a text colour).
class CButtonControlSettings {
public:
  IDENT btcs_idFont_Normal = IDENT::FromText("Font.Default_Normal");
  IDENT btcs_idFont_Bold = IDENT::FromText("Font.Default_Bold");  // held only
  IDENT btcs_idTextColor_Normal = IDENT::FromText("Color.Text_Normal");
  IDENT btcs_idTextColor_Hovered = IDENT::FromText("Color.Blue");
  IDENT btcs_idTextColor_Active = IDENT::FromText("Color.Text_Normal");
  IDENT btcs_idTextColor_Accent = IDENT::FromText("Color.AccentChar_Normal");
  IDENT btcs_idBackColor_Normal;
  IDENT btcs_idBackColor_Pushed;
  IDENT btcs_idBorderType_Normal;
  IDENT btcs_idBorderType_Pushed;
  IDENT btcs_idBorderType_Hovered;
  IDENT btcs_idBorderType_Active;
};

// One record per flavour, indexed by ButtonControlType.
class CButtonControlPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  CButtonControlSettings btcp_absSettings[3];

  CButtonControlPreferences(void) { SetDefaults(); }
  void SetDefaults(void) override;
};

class CButtonControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  ULONG btc_bcfFlags = 0;  // ButtonControlFlags
  IDENT btc_idNormalIcon;
  IDENT btc_idPushedIcon;
  IDENT btc_idCurrentBorderType;
  ButtonIconAlignment btc_biaIconAlignment = BIA_LEFT;
  ButtonControlType btc_bctType = BCT_NORMAL;
  // Whether the last mouse event the button saw was over it.
  BOOL btc_bCursorOver = FALSE;

  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  // Intent "IconIntent.Normal", "IconIntent.Pushed", or empty for both.
  void SetIcon(IDENT idIcon, IDENT idIntent) override;
  void SetCommand(IDENT idCommand, const CCmdArgList *pcalArguments) override;
  BOOL OnActivate(void) override;
  BOOL OnDeactivate(void) override;
  BOOL OnHoverGained(void) override;
  BOOL OnHoverLost(void) override;
  // The bound action; a push button also toggles (unless manual) and fires
  // "Push button".
  BOOL OnExecute(void) override;
  BOOL OnAccelerate(void) override;

  void Push(void);
  void Release(void);
  void TogglePush(void);
  void SetManualPush(BOOL bManual);
  void UpdateBorder(void);
  void SetBorderType(IDENT idBorder);
  void UpdatePushState(void);
  // Space held down on the focused button, and let go.
  void KeyboardPress(void);
  void KeyboardRelease(void);
  BOOL IsActive(void);
  // The record of the button's flavour; null (reported) without one.
  CButtonControlSettings *GetSettings(void);

private:
  void SetPushed(BOOL bPushed);
  // The capture is held while the mouse or Space holds the button down.
  void CaptureMouse(void);
  void ReleaseMouse(void);
  BOOL StateChanged(void);
};

// The current button preferences, or null while the GUI has none.
CButtonControlPreferences *guiGetButtonPreferences(void);
// Control-interface entries of the button.
void guiPushButton(CBaseControl *pbc);
void guiReleaseButton(CBaseControl *pbc);
void guiSetButtonManualPush(CBaseControl *pbc, BOOL bManual);

// A new CButtonControl, for the three button control types.
CGuiNode *guiNewButtonControl(void);
// What the class registers once per control type: the preference section,
// the keyboard commands and, for "Control.Button", the six borders.
void guiSetupButtonControl(IDENT idControlType);
