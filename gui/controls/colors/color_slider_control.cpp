/*
 * Draws the range of one colour component as a bar with a marker below it, and sets that component
 * from the mouse. Painting walks the bar's pixel columns, turns each into a byte and asks
 * GetBarColor for its colour. OnMouse runs the same mapping backwards, so the margin arithmetic in
 * the two must stay in step. The bound components are looked up anew each time, and the drag flag
 * is set only after the mouse capture is granted.
 */
#include "gui/controls/colors/color_slider_control.h"

#include <algorithm>
#include <cmath>

#include "core/meta/types/declare.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/basic/pixel_frame.h"
#include "gui/core/input/captures.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api_table.h"

namespace {
void Line(FLOAT fX0, FLOAT fY0, FLOAT fX1, FLOAT fY1, COLOR col) {
  gfuDrawLine({fX0, fY0, 0.0f}, {fX1, fY1, 0.0f}, col, 0xFFFFFFFFu);
}
}  // namespace

void CColorSliderControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Control.ColorSlider"); }

const CColorComponents *CColorSliderControl::GetComponents(void) const {
  const CMetaPointer mp = bc_pdpDataPath->ResolveFrom(0, 0);
  // Anything but a CColorComponents or a type derived from it reads as unbound, which keeps the
  // cast valid.
  if (mp.mp_pvObject == nullptr || !CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CColorComponents>())) {
    return nullptr;
  }
  return static_cast<const CColorComponents *>(mp.mp_pvObject);
}

COLOR CColorSliderControl::GetBarColor(SLONG slQ) const {
  const CColorComponents *pcc = GetComponents();
  // Unbound, the other components count as 0, so the saturation and value bars still get a colour.
  const SLONG slH = pcc != nullptr ? pcc->cc_slH : 0;
  const SLONG slS = pcc != nullptr ? pcc->cc_slS : 0;
  const SLONG slV = pcc != nullptr ? pcc->cc_slV : 0;
  switch (csl_ccComponent) {
    // The red, green and blue ramps start at black with the other channels at 0, so they don't
    // follow the current colour. Hue is likewise shown at full saturation and value.
    case GUI_CC_R: return colPack(slQ, 0, 0, 255);
    case GUI_CC_G: return colPack(0, slQ, 0, 255);
    case GUI_CC_B: return colPack(0, 0, slQ, 255);
    case GUI_CC_H: return colHSVToRGB(slQ, 255, 255) | 0xFF000000u;
    // Saturation and value ramps depend on the other two bound components, so these bars change
    // when those do.
    case GUI_CC_S: return colHSVToRGB(slH, slQ, slV) | 0xFF000000u;
    case GUI_CC_V: return colHSVToRGB(slH, slS, slQ) | 0xFF000000u;
    // Black of growing opacity, which lets the stripes drawn beneath it show through at low alpha.
    case GUI_CC_A: return colPack(0, 0, 0, slQ);
    case GUI_CC_NONE: return 0;
  }
  return 0;
}

BOOL CColorSliderControl::PaintContent(CDrawPort *pdp) {
  if (csl_ccComponent == GUI_CC_NONE) return TRUE;
  const PIX w = pdp->GetWidth(), m = csl_pixMargin, b = csl_pixBarHeight, k = csl_pixMarkerHeight;
  // No room for a bar: nothing to show, and its range would divide by zero.
  if (w <= m) return TRUE;
  const CColorComponents *pcc = GetComponents();
  const FLOAT fV = pcc != nullptr ? FLOAT(pcc->GetComponent(csl_ccComponent)) / 255.0f : 0.0f;
  CPixelFrame pf(pdp);
  gfx_ftAPI.EnableBlend();
  gfx_ftAPI.BlendFunc(GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA);
  // With a width of 108 and a margin of 8, x runs from 4 to 103: 100 columns. The first has ratio
  // 0, the last 0.99, which is cut to byte 252.
  for (PIX x = m / 2; x <= w - m / 2 - 1; x++) {
    const FLOAT fT = FLOAT(x - m / 2) / FLOAT(w - m);
    const SLONG slQ = SLONG(fT * 255.0f);
    const FLOAT fX = FLOAT(x) + 0.5f;
    // Stripes of eight pixels, white then grey, go down first because the alpha colour is blended
    // over them.
    if (csl_ccComponent == GUI_CC_A) {
      Line(fX, 0.5f, fX, FLOAT(b) + 0.5f, (x / 8) % 2 == 0 ? 0xFFFFFFFFu : 0xFF7F7F7Fu);
    }
    Line(fX, 0.5f, fX, FLOAT(b) + 0.5f, GetBarColor(slQ));
  }
  const FLOAT fL = FLOAT(m / 2) + 0.5f, fR = FLOAT(m / 2 + (w - m)) - 0.5f, fB = FLOAT(b) - 0.5f;
  Line(fL, 0.5f, fR, 0.5f, 0xFF000000u);
  Line(fR, 0.5f, fR, fB, 0xFF000000u);
  Line(fR, fB, fL, fB, 0xFF000000u);
  Line(fL, fB, fL, 0.5f, 0xFF000000u);
  // The marker is a triangle as wide as the margin, its tip half a margin right of fP. At width
  // 108, margin 8 and value 255, fP is 100, the base spans 100 to 108 and the tip points at 104.
  // The half margins beside the bar are the room it needs at either end.
  const FLOAT fP = FLOAT(SLONG(FLOAT(w - m) * fV));
  const FLOAT fM = FLOAT(m), fBK = FLOAT(b + k) + 0.5f, fBar = FLOAT(b) + 0.5f;
  Line(fP + 0.5f, fBK, fP + fM + 0.5f, fBK, 0xFF000000u);
  Line(fP + fM + 0.5f, fBK, fP + FLOAT(m / 2) + 0.5f, fBar, 0xFF000000u);
  Line(fP + FLOAT(m / 2) + 0.5f, fBar, fP + 0.5f, fBK, 0xFF000000u);
  gfx_ftAPI.DisableBlend();
  return TRUE;
}

BOOL CColorSliderControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  // Without a component or a binding, events are reported as handled and change nothing.
  if (csl_ccComponent == GUI_CC_NONE || !bc_pdpDataPath->HasRoot()) return TRUE;
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  const PIX w = boxClient.x1 - boxClient.x0, m = csl_pixMargin;
  // A slider no wider than its margin has no range to click in.
  if (w <= m) return TRUE;
  // This start value is not written: each branch below either sets a ratio or returns.
  FLOAT fValue = -1.0f;
  if (met == MET_LMOUSE_DOWN) {
    if (!guiSetMouseCapture(this, FALSE)) return guiIsConsumedMouseEvent(met);
    csl_bDragging = TRUE;
    // The inverse of the painted range: at width 108 and margin 8, x = 54 gives 50 / 100 = 0.5,
    // stored as 128. Points beyond the bar are held at its ends.
    fValue = std::clamp(FLOAT(vClientPoint.x - m / 2) / FLOAT(w - m), 0.0f, 1.0f);
  } else if (met == MET_MOUSE_MOVE && csl_bDragging) {
    fValue = std::clamp(FLOAT(vClientPoint.x - m / 2) / FLOAT(w - m), 0.0f, 1.0f);
  } else if (met == MET_LMOUSE_UP) {
    // The button can come up here without a drag having begun here, so the capture is released
    // only if this control holds it.
    if (guiGetMouseCaptureNode() == this) guiReleaseNodeCaptures(this);
    csl_bDragging = FALSE;
    return TRUE;
  } else {
    return guiIsConsumedMouseEvent(met);
  }
  // A root alone doesn't prove the type; the component is set only when the path really leads to
  // colour components.
  if (GetComponents() != nullptr) {
    guiSetColorComponent(*bc_pdpDataPath, csl_ccComponent, SLONG(std::rint(fValue * 255.0f)));
  }
  Invalidate();
  return TRUE;
}

CGuiNode *guiNewColorSliderControl(void) {
  return guiNewControlPair<CColorSliderControl, IBaseControl>(IDENT::FromText("Control.ColorSlider"));
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CColorSliderControl, CBaseControl, 1)
  MD_END_CLASS()
}
