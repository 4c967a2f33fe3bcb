#pragma once
// The label: one line of text through a caption augment over a background
// augment, and optionally a bound value shown as text ("(mixed)" when the
// bound objects disagree).

#include "gui/controls/basic/base_control.h"
#include "gui/core/value_converters.h"

class ILabelControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  // Horizontal caption alignment 0, 1 or 2 (any other value keeps it); the
  // caption's margin becomes zero either way. A handle that is not a label,
  // or a label without caption, is a report and changes nothing.
  static void SetAlignment(ILabelControl *plci, SLONG slHorizontal);
};

class CLabelControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  CValueHolder lc_vhValue;  // the last value read through the data path

  void GetDesiredSize(Vector2l &vOut) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  void OnDataChanged(void) override;
  BOOL ReadValue(void) override;
  // Only "ColorType.Back", spelt exactly so, sets the background colour.
  void SetColor(const char *strColorType, IDENT idColor) override;
};

// The label's caption and background, once for every new label.
void guiSetUpLabel(CBaseControl *pbc);
// A new CLabelControl (control type "Control.Label").
CGuiNode *guiNewLabelControl(void);
