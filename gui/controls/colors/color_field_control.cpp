/*
 * Draws a two-dimensional colour field and turns mouse positions in it into two component values.
 * The binding is resolved afresh for each paint and each change, so no component value is kept
 * here. Painting samples guiGetSpectrumColor at the corners of a 6 by 6 grid, lets the gradient
 * fill blend between them, and puts a cross at the bound values. A left press takes the mouse
 * capture and starts a drag; press and moves go through SetFromPoint, which writes both
 * components. guiSetColorSpectrumAxes chooses the axes, which start as GUI_CC_NONE.
 */
#include "gui/controls/colors/color_field_control.h"

#include <algorithm>
#include <cmath>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/basic/pixel_frame.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api_table.h"

namespace {
void Line(FLOAT fX0, FLOAT fY0, FLOAT fX1, FLOAT fY1, COLOR col) {
  gfuDrawLine({fX0, fY0, 0.0f}, {fX1, fY1, 0.0f}, col, 0xFFFFFFFFu);
}

// The axis's own byte, when the axis is one the colour is built from.
void ApplyAxis(ColorComponent cc, FLOAT fRatio, SLONG &slH, SLONG &slS, SLONG &slV, SLONG &slA) {
  // Ratios 0 to 1 become bytes 0 to 255, rounded to nearest: 0.25 gives 63.75, so 64.
  const SLONG sl = SLONG(std::rint(fRatio * 255.0f));
  switch (cc) {
    case GUI_CC_H: slH = sl; break;
    case GUI_CC_S: slS = sl; break;
    case GUI_CC_V: slV = sl; break;
    case GUI_CC_A: slA = sl; break;
    // These leave the bytes alone, so the field doesn't vary along an axis set to one of them.
    case GUI_CC_R:
    case GUI_CC_G:
    case GUI_CC_B:
    case GUI_CC_NONE: break;
  }
}
}  // namespace

COLOR guiGetSpectrumColor(ColorComponent ccX, ColorComponent ccY, SLONG slBaseHue, FLOAT fX, FLOAT fY) {
  // What neither axis covers keeps these values: the base hue at full saturation, value and alpha.
  // The y axis is applied second, so it wins if both axes name the same component.
  SLONG slH = slBaseHue, slS = 255, slV = 255, slA = 255;
  ApplyAxis(ccX, fX, slH, slS, slV, slA);
  ApplyAxis(ccY, fY, slH, slS, slV, slA);
  // The converted colour's top byte is replaced by the alpha byte; an alpha of 128 gives 0x80
  // there.
  return (colHSVToRGB(slH, slS, slV) & 0x00FFFFFFu) | (ULONG(slA & 0xFF) << 24);
}

void CColorSpectrumControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Control.ColorSpectrum"); }

const CColorComponents *CColorSpectrumControl::GetComponents(void) const {
  const CMetaPointer mp = bc_pdpDataPath->ResolveFrom(0, 0);
  // The type test is what makes the cast below valid; a path that leads to nothing or to another
  // type counts as unbound.
  if (mp.mp_pvObject == nullptr || !CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CColorComponents>())) {
    return nullptr;
  }
  return static_cast<const CColorComponents *>(mp.mp_pvObject);
}

BOOL CColorSpectrumControl::PaintContent(CDrawPort *pdp) {
  const PIX w = pdp->GetWidth(), h = pdp->GetHeight();
  const CColorComponents *pcc = GetComponents();
  const SLONG slBaseHue = pcc != nullptr ? pcc->cc_slH : 0;
  CPixelFrame pf(pdp);
  gfx_ftAPI.EnableBlend();
  gfx_ftAPI.BlendFunc(GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA);
  gfuDrawCheckerboard(8, 0xFFFFFFFFu, 0xFF7F7F7Fu);
  // Rounded up so that six cells always reach the far edge: a width of 100 gives 17, and 6 * 17 =
  // 102. The surplus falls outside the draw port.
  const FLOAT fCW = std::rint(FLOAT(w) / 6.0f + 0.5f), fCH = std::rint(FLOAT(h) / 6.0f + 0.5f);
  for (INDEX i = 0; i < 6; i++) {
    const FLOAT fY0 = FLOAT(i) / 6.0f, fY1 = FLOAT(i + 1) / 6.0f;
    for (INDEX j = 0; j < 6; j++) {
      const FLOAT fX0 = FLOAT(j) / 6.0f, fX1 = FLOAT(j + 1) / 6.0f;
      // Ratios grow upwards: the cell's top edge is its higher y ratio.
      const Box3f box = {FLOAT(j) * fCW, FLOAT(5 - i) * fCH, 0.0f, FLOAT(j + 1) * fCW, FLOAT(6 - i) * fCH, 0.0f};
      // Corner colours go upper left, upper right, lower left, lower right. Adjoining cells sample
      // the same ratios at their shared corners, so no seams show. A single gradient over the
      // whole field would lose the hues between its two ends.
      gfuFillRectGradient(box, guiGetSpectrumColor(csc_ccX, csc_ccY, slBaseHue, fX0, fY1),
                          guiGetSpectrumColor(csc_ccX, csc_ccY, slBaseHue, fX1, fY1),
                          guiGetSpectrumColor(csc_ccX, csc_ccY, slBaseHue, fX0, fY0),
                          guiGetSpectrumColor(csc_ccX, csc_ccY, slBaseHue, fX1, fY0));
    }
  }
  const FLOAT fW = FLOAT(w), fH = FLOAT(h);
  // The half-pixel offsets put the frame on pixel centres.
  Line(0.5f, 0.5f, fW - 0.5f, 0.5f, 0xFF000000u);
  Line(fW - 0.5f, 0.5f, fW - 0.5f, fH - 0.5f, 0xFF000000u);
  Line(fW - 0.5f, fH - 0.5f, 0.5f, fH - 0.5f, 0xFF000000u);
  Line(0.5f, fH - 0.5f, 0.5f, 0.5f, 0xFF000000u);
  const FLOAT fVX = pcc != nullptr ? FLOAT(pcc->GetComponent(csc_ccX)) / 255.0f : 0.0f;
  const FLOAT fVY = pcc != nullptr ? FLOAT(pcc->GetComponent(csc_ccY)) / 255.0f : 0.0f;
  // The x marker runs from 0 to width - 1, and y is turned over so that larger values sit higher:
  // at height 101, value 255 gives y = 1 and value 0 gives y = 101. Unbound, the cross sits at the
  // lower left.
  const FLOAT fMX = FLOAT(SLONG((fW - 1.0f) * fVX)), fMY = FLOAT(SLONG(fH - (fH - 1.0f) * fVY));
  Line(fMX - 5.0f, fMY, fMX + 5.0f, fMY, 0xFFFFFFFFu);
  Line(fMX, fMY - 5.0f, fMX, fMY + 5.0f, 0xFFFFFFFFu);
  gfx_ftAPI.DisableBlend();
  return TRUE;
}

void CColorSpectrumControl::SetFromPoint(const Vector2l &vPoint) {
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  const FLOAT fW = FLOAT(boxClient.x1 - boxClient.x0), fH = FLOAT(boxClient.y1 - boxClient.y0);
  // An empty client area would divide by zero below.
  if (fW <= 0.0f || fH <= 0.0f) return;
  // While captured, the mouse may leave the field; clamping holds the component at its end value.
  const FLOAT fX = std::clamp(FLOAT(vPoint.x) / fW, 0.0f, 1.0f);
  const FLOAT fY = std::clamp(FLOAT(vPoint.y) / fH, 0.0f, 1.0f);
  if (GetComponents() != nullptr) {
    guiSetColorComponent(*bc_pdpDataPath, csc_ccX, SLONG(std::rint(fX * 255.0f)));
    // Client y grows downwards and the ratio upwards, hence 1 - fY: y = 50 of 200 gives 0.75 * 255
    // = 191.25, stored as 191.
    guiSetColorComponent(*bc_pdpDataPath, csc_ccY, SLONG(std::rint((1.0f - fY) * 255.0f)));
  }
  Invalidate();
}

BOOL CColorSpectrumControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  if (met == MET_LMOUSE_DOWN) {
    // The drag begins only once the capture is held, so moves and the release keep arriving when
    // the pointer is outside.
    if (!guiSetMouseCapture(this, FALSE)) return CGuiNode::OnMouse(met, vClientPoint);
    csc_bDragging = TRUE;
    SetFromPoint(vClientPoint);
    return TRUE;
  }
  if (met == MET_MOUSE_MOVE && csc_bDragging) {
    SetFromPoint(vClientPoint);
    return TRUE;
  }
  if (met == MET_LMOUSE_UP && csc_bDragging) {
    guiReleaseNodeCaptures(this);
    csc_bDragging = FALSE;
    return TRUE;
  }
  return CGuiNode::OnMouse(met, vClientPoint);
}

CGuiNode *guiNewColorSpectrumControl(void) {
  return guiNewControlPair<CColorSpectrumControl, IBaseControl>(IDENT::FromText("Control.ColorSpectrum"));
}

void guiSetColorSpectrumAxes(CBaseControl *pbc, ColorComponent ccX, ColorComponent ccY) {
  // Setting the axes on another kind of node would write through a wrong cast, so such a call is
  // reported and dropped.
  if (CODEGUARD_FAILS(pbc != nullptr && guiIsObjectOfType(pbc, mdGetType<CColorSpectrumControl>()))) return;
  CColorSpectrumControl *pcsc = static_cast<CColorSpectrumControl *>(pbc);
  pcsc->csc_ccX = ccX;
  pcsc->csc_ccY = ccY;
  pcsc->Invalidate();
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  // The axes and the drag flag are declared as members here, so a change to those fields has to be
  // made in both places.
  MD_CLASS(CColorSpectrumControl, CBaseControl, 1)
    MD_MEMBER(ColorComponent, csc_ccX, 1, 0)
    MD_MEMBER(ColorComponent, csc_ccY, 2, 0)
    MD_MEMBER(BOOL, csc_bDragging, 3, 0)
  MD_END_CLASS()
}
