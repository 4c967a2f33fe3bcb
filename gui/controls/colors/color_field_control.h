#pragma once
// The colour spectrum ("Control.ColorSpectrum"): a field whose horizontal
// and vertical axes each stand for one component of a bound
// CColorComponents; clicking or dragging sets both from the position.

#include "gui/controls/basic/base_control.h"
#include "gui/dialogs/common/color_picker.h"

class CGuiNode;

class CColorSpectrumControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  ColorComponent csc_ccX = GUI_CC_NONE;
  ColorComponent csc_ccY = GUI_CC_NONE;
  BOOL csc_bDragging = FALSE;

  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;

  // The bound components, or null.
  const CColorComponents *GetComponents(void) const;
  // Both components from a point of the client area.
  void SetFromPoint(const Vector2l &vPoint);
};

// The colour at ratios (x, y) of a spectrum with the axes and base hue.
COLOR guiGetSpectrumColor(ColorComponent ccX, ColorComponent ccY, SLONG slBaseHue, FLOAT fX, FLOAT fY);

// A new CColorSpectrumControl.
CGuiNode *guiNewColorSpectrumControl(void);
// Reports a null control or another kind of node.
void guiSetColorSpectrumAxes(CBaseControl *pbc, ColorComponent ccX, ColorComponent ccY);
