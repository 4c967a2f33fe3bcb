#pragma once
// The colour slider ("Control.ColorSlider"): a horizontal bar showing the
// range of one component of a bound CColorComponents, with a triangular
// marker under the bar at the component's value; clicking or dragging sets
// the component.

#include "gui/controls/basic/base_control.h"
#include "gui/dialogs/common/color_picker.h"

class CGuiNode;

class CColorSliderControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  // Its owner chooses the component; GUI_CC_NONE draws and does nothing.
  ColorComponent csl_ccComponent = GUI_CC_NONE;
  PIX csl_pixBarHeight = 8;
  PIX csl_pixMarkerHeight = 4;
  PIX csl_pixMargin = 8;  // the bar runs from margin/2 to width - margin/2
  BOOL csl_bDragging = FALSE;

  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;

  // The bound components, or null.
  const CColorComponents *GetComponents(void) const;
  // The colour of the bar at the byte q of its range.
  COLOR GetBarColor(SLONG slQ) const;
};

// A new CColorSliderControl.
CGuiNode *guiNewColorSliderControl(void);
