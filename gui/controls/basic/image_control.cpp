/*
 * Shows one icon at its own size, aligned within the control's port. The static setters go from
 * the handle to its CImageControl, store the new image or alignment and invalidate the control.
 * GetDesiredSize and PaintContent both take the extent from the icon's box, so the size asked for
 * matches what is drawn, and an empty image identifier means there is nothing to measure or paint.
 */
#include "gui/controls/basic/image_control.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/drawing/gui_icons.h"
#include "platform/gfx/draw_port.h"

namespace {
IDENT ImageType(void) { return IDENT::FromText("Control.Image"); }

void StartImageControl(void) {
  guiRegisterObjectType(ImageType(), IDENT::FromText("Control.Base"), &guiNewControlImplementation<CImageControl>,
                        &guiNewControlHandle<IImageControl>, &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}

// The offset of an extent within another by alignment 0 (start), 1 (centre)
// or any other (end); halves truncate toward zero.
SLONG Align(SLONG slAlignment, PIX pixPort, PIX pixIcon) {
  if (slAlignment == 0) return 0;
  // Each half is truncated by itself: a port of 100 and an icon of 21 give 50 - 10 = 40, where
  // halving the difference would give 39.
  if (slAlignment == 1) return pixPort / 2 - pixIcon / 2;
  // An icon larger than the port gets a negative offset that keeps the ends together: 20 in 16
  // gives -4.
  return pixPort - pixIcon;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcImageControl, "ImageControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartImageControl,
            nullptr)

void CImageControl::GetDesiredSize(Vector2l &vOut) {
  if (ic_idImage == IDENT()) {
    // The value -1 stands for no desired size, as the width and height queries of the control
    // interface also report it.
    vOut = {-1, -1};
    return;
  }
  const Box2l box = guiGetIcon(ic_idImage).gi_boxRect;
  vOut = {box.x1 - box.x0, box.y1 - box.y0};
}

BOOL CImageControl::PaintContent(CDrawPort *pdp) {
  if (ic_idImage == IDENT()) return FALSE;
  const Box2l box = guiGetIcon(ic_idImage).gi_boxRect;
  const PIX pixX = Align(ic_gnaAlignment.gna_gnah, pdp->dp_pixRight - pdp->dp_pixLeft, box.x1 - box.x0);
  const PIX pixY = Align(ic_gnaAlignment.gna_gnav, pdp->dp_pixBottom - pdp->dp_pixTop, box.y1 - box.y0);
  guiDrawIcon(pdp, pixX, pixY, ic_idImage);
  return TRUE;
}

void IImageControl::SetImage(IImageControl *pici, IDENT idImage) {
  CImageControl *pic = guiGetTypedImpl<CImageControl>(pici);
  if (CODEGUARD_FAILS(pic != nullptr)) return;
  // Setting the image already shown returns before Invalidate, so repeated calls cause no repaint;
  // SetAlignment does the same.
  if (pic->ic_idImage == idImage) return;
  pic->ic_idImage = idImage;
  pic->Invalidate();
}

void IImageControl::SetAlignment(IImageControl *pici, const CGNodeAlign &gna) {
  CImageControl *pic = guiGetTypedImpl<CImageControl>(pici);
  if (CODEGUARD_FAILS(pic != nullptr)) return;
  if (pic->ic_gnaAlignment == gna) return;
  pic->ic_gnaAlignment = gna;
  pic->Invalidate();
}

IImageControl *guiCreateImageControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier) {
  return guiCreateControlOfClass<IImageControl>(ImageType(), pgnParent, rcPlacement, idIdentifier);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IImageControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CImageControl, CBaseControl, 1)
    MD_MEMBER(IDENT, ic_idImage, 1, 0)
    MD_MEMBER(CGNodeAlign, ic_gnaAlignment, 2, 0)
  MD_END_CLASS()
}
