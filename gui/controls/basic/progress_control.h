#pragma once
// The progress control: a fraction between 0 and 1 as a filled bar under a
// centred caption whose text takes the inverted colour where the bar lies
// under it.

#include "gui/controls/basic/base_control.h"

class IProgressControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  // Clamps the fraction to 0 .. 1 (not a number counts as 0) and repaints
  // when it changed. A handle that is not a progress control is a report.
  static void SetProgress(IProgressControl *ppci, FLOAT fProgress);
};

class CProgressControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  FLOAT pc_fProgress = 0.0f;                        // always within 0 .. 1
  GNodeDirection pc_gndDirection = GND_HORIZONTAL;  // vertical grows from the top

  BOOL PaintContent(CDrawPort *pdp) override;
  // The filled part of a box of the size, from its origin.
  Box2l FilledBox(PIX pixWidth, PIX pixHeight) const;
};

// Creates a "Control.Progress" under the parent; null after a report when
// none could be made.
IProgressControl *guiCreateProgressControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier);
