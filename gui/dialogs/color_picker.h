#pragma once
// The colour picker's working record and the colour component services that
// the colour spectrum and slider controls share with it.

#include "core/color/color.h"
#include "core/objects/object.h"

class CDataPath;

enum ColorComponent : SLONG {
  GUI_CC_R = 0,
  GUI_CC_G = 1,
  GUI_CC_B = 2,
  GUI_CC_H = 3,
  GUI_CC_S = 4,
  GUI_CC_V = 5,
  GUI_CC_A = 6,
  GUI_CC_NONE = 7,
};

// One colour as hue, saturation and value, as red, green, blue and alpha
// (each 0..255), and packed.
class CColorComponents : public CObject {
public:
  MD_DECLARE_TYPE()
  SLONG cc_slH = 0;
  SLONG cc_slS = 0;
  SLONG cc_slV = 0;
  SLONG cc_slR = 0;
  SLONG cc_slG = 0;
  SLONG cc_slB = 0;
  SLONG cc_slA = 0;
  COLOR cc_col = 0;

  // The component's value; 0 for GUI_CC_NONE and anything outside.
  SLONG GetComponent(ColorComponent cc) const;
};

// Writes the component, clamped to 0..255, into the CColorComponents the
// path leads to, between the data-path observers' calls; nothing for
// GUI_CC_NONE or a path that does not resolve.
void guiSetColorComponent(const CDataPath &dp, ColorComponent cc, SLONG slValue);

// Opens the colour picker on the colours the path reaches.
void guiPickColor(const CDataPath &dp);
