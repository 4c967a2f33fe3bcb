#pragma once
// The gradient control ("Control.Gradient"): a bound colour gradient drawn
// as a bar over a checkerboard with a marker per key; clicks insert keys,
// drags move them along the bar or off it to delete them, and a double
// click opens the colour picker on a key.

#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "engine/render/gradient.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/meta/data_path.h"

class CGuiNode;

class CGradientControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  PIX gc_pixMarkerHalfWidth = 2;
  BOOL gc_bDragging = FALSE;
  CGradient gc_gradWorking;   // the gradient as the drag found it
  CGradient gc_gradSnapshot;  // the bound gradient as last drawn
  INDEX gc_iDisplayMode = 0;  // colours with alpha over the checkerboard
  INDEX gc_iDraggedKey = 0;   // in the working copy
  Vector2l gc_vClickPoint = {0, 0};

  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnIdle(void) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  BOOL ReadValue(void) override;

  // The bound gradient, or null.
  CGradient *GetGradient(void) const;
  // The first key whose marker is within reach of x, or -1.
  INDEX HitKey(const Vector2l &vPoint);
  // FALSE off the bar; else the ratio and the colour there.
  BOOL HitBar(const Vector2l &vPoint, FLOAT &fRatio, COLOR &col);
  // FALSE when a step of the path is missing.
  BOOL GetKeyColorPath(INDEX iKey, CDataPath &dpOut) const;
  Vector2l ClientSize(void);

private:
  void WriteKeyColor(INDEX iKey);
  void WriteGradient(void);
};

// A new CGradientControl.
CGuiNode *guiNewGradientControl(void);
