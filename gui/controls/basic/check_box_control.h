#pragma once
// The check box: a small framed box with a check mark and a caption beside
// it, editing one truth value that its data path resolves in one or more
// bound objects at once. Besides checked and unchecked it shows that the
// bound values disagree (mixed) or that nothing is bound (no data). A click,
// the modification request or the control interface toggles it and writes
// the new state into every bound value that differs.

#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "gui/controls/basic/base_control.h"

// Bound values are 32-bit words; writing stores the state value itself.
enum CheckBoxState : SLONG {
  CBS_UNCHECKED = 0,
  CBS_CHECKED = 1,
  CBS_MIXED = -1,
  CBS_NODATA = SLONG(0xFEFEFEFE),
};

enum CheckBoxAlignment : SLONG {
  CBA_LEFT = 0,   // the caption left of the box
  CBA_RIGHT = 1,  // the caption right of the box
};

class CCheckBoxControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  IDENT cbc_idActiveNormalFont = IDENT::FromText("Font.Default_Normal");
  IDENT cbc_idNormalTextColor = IDENT::FromText("Color.Text_Normal");
  IDENT cbc_idSelectedTextColor = IDENT::FromText("Color.Text_Selected");
  IDENT cbc_idNormalBackColor;    // when set, fills the whole control first
  IDENT cbc_idSelectedBackColor;  // held only
  IDENT cbc_idNormalAccentCharColor = IDENT::FromText("Color.AccentChar_Normal");
  IDENT cbc_idSelectedAccentCharColor = IDENT::FromText("Color.AccentChar_Selected");
  IDENT cbc_idEnabledCheckIcon = IDENT::FromText("Icon.Check_Enabled");
  IDENT cbc_idDisabledCheckIcon = IDENT::FromText("Icon.Check_Disabled");  // the mixed state's mark
  IDENT cbc_idEnabledCheckBoxFillColor = IDENT::FromText("Color.CheckBoxFill_Enabled");
  IDENT cbc_idDisabledCheckBoxFillColor = IDENT::FromText("Color.CheckBoxFill_Disabled");
  IDENT cbc_idEnabledIconBorder = IDENT::FromText("Border.M3D_In");
  IDENT cbc_idDisabledIconBorder = IDENT::FromText("Border.Thin");  // held only
  CString cbc_strCaption;                                           // '&' marks the accelerator
  BOOL cbs_bAllowIndeterminated = FALSE;                            // a click may also select the mixed state
  BOOL cbc_bAllowAutoCaption = FALSE;                               // an empty caption shows the state
  CheckBoxAlignment cbc_cbaAlignment = CBA_RIGHT;
  CheckBoxState cbc_cbsState = CBS_UNCHECKED;

  CCheckBoxControl(void);

  BOOL HandleMessage(IDENT idMessage) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  void OnDataChanged(void) override;
  void WriteValue(void) override;
  BOOL ReadValue(void) override;
  void SetCaption(const char *strText) override;
  CString GetCaption(void) override;
  // The toggle.
  BOOL OnExecute(void) override;

  // Shows the state; writes nothing back.
  void SetState(CheckBoxState cbs);
  CheckBoxState GetState(void) const { return cbc_cbsState; }
  // The text shown: the caption, or with an empty one and automatic
  // captions the state's name.
  CString GetShownCaption(void) const;
};

// Control-interface entries; a control that is not a check box is a report.
void guiSetCheckBoxState(CBaseControl *pbc, CheckBoxState cbs);
CheckBoxState guiGetCheckBoxState(CBaseControl *pbc);

// A new CCheckBoxControl (control type "Control.CheckBox").
CGuiNode *guiNewCheckBoxControl(void);
// The two box fills, registered once with the control type.
void guiSetupCheckBoxControl(IDENT idControlType);
