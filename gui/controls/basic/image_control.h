#pragma once
// The image control: one registered icon, aligned inside the control's box,
// neither clipped nor scaled.

#include "gui/controls/basic/base_control.h"

class IImageControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; one that is not an image control is a report and
  // changes nothing. An equal value changes nothing and repaints nothing.
  static void SetImage(IImageControl *pici, IDENT idImage);
  static void SetAlignment(IImageControl *pici, const CGNodeAlign &gna);
};

class CImageControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  IDENT ic_idImage;  // empty: no image
  CGNodeAlign ic_gnaAlignment = {GNAH_CENTER, GNAV_CENTER};

  // The icon's size; (-1, -1) without an image.
  void GetDesiredSize(Vector2l &vOut) override;
  BOOL PaintContent(CDrawPort *pdp) override;
};

// Creates a "Control.Image" under the parent; null after a report when none
// could be made.
IImageControl *guiCreateImageControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier);
