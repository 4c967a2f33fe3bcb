/*
 * Paints a progress fraction as a filled bar with a two-coloured caption, and registers the
 * control type with its bar colour. SetProgress is the way in from outside: it clamps the value,
 * stores it and asks for a repaint. PaintContent then turns the fraction into a box through
 * FilledBox and uses that box as a clip for the second of its two passes.
 */
#include "gui/controls/basic/progress_control.h"

#include <cmath>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/controls/basic/control_decorations.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "platform/gfx/draw_port.h"

namespace {
IDENT ProgressType(void) { return IDENT::FromText("Control.Progress"); }

struct ProgressColors {
  IDENT pcl_idNormal = IDENT::FromText("Color.Text_Normal");
  IDENT pcl_idInverted = IDENT::FromText("Color.Text_Inverted");
};
// The idents are built at the first call and shared by every later paint.
const ProgressColors &Colors(void) {
  static const ProgressColors pcl;
  return pcl;
}

void BeginProgressCreation(IDENT, IGuiObject *pgoi) {
  CProgressControl *ppc = guiGetTypedImpl<CProgressControl>(pgoi);
  if (CODEGUARD_FAILS(ppc != nullptr)) return;
  ICaptionAugment *pca = guiAddCaptionAugment(ppc, "");
  ICaptionAugment::SetAlign(pca, CGNodeAlign{GNAH_CENTER, GNAV_CENTER});
  // The colour named here is the one SetUpProgressClass registers; the two names must stay the
  // same.
  IBackgroundAugment::SetColor(guiAddBackgroundAugment(ppc), IDENT::FromText("Color.ProgressBar"));
  guiSetControlBorder(ppc, IDENT::FromText("Border.Thin_3D"), IDENT());
}

void SetUpProgressClass(void) {
  guiRegisterColor(IDENT::FromText("Color.ProgressBar"), IDENT::FromText("ColorGroup.ProgressBarControl"), 0xFF0A246Au);
}

void StartProgressControl(void) {
  guiRegisterObjectType(ProgressType(), IDENT::FromText("Control.Base"), &guiNewControlImplementation<CProgressControl>,
                        &guiNewControlHandle<IProgressControl>, &BeginProgressCreation, nullptr, &SetUpProgressClass);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcProgressControl, "ProgressControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartProgressControl, nullptr)

Box2l CProgressControl::FilledBox(PIX pixWidth, PIX pixHeight) const {
  if (pc_gndDirection == GND_VERTICAL) {
    // The product is rounded to the nearest pixel, halves away from zero: a height of 50 at 0.25
    // gives 12.5 and so 13 filled rows.
    return Box2l{0, 0, pixWidth, PIX(std::lround(FLOAT(pixHeight) * pc_fProgress))};
  }
  // The same along the width: 200 pixels at 0.25 fill 50. A fraction of 0 gives a box without
  // width, and 1 gives the whole one.
  return Box2l{0, 0, PIX(std::lround(FLOAT(pixWidth) * pc_fProgress)), pixHeight};
}

BOOL CProgressControl::PaintContent(CDrawPort *pdp) {
  ICaptionAugment *pca = guiGetCaptionAugment(this);
  const Box2l boxFilled = FilledBox(pdp->dp_pixRight - pdp->dp_pixLeft, pdp->dp_pixBottom - pdp->dp_pixTop);
  // First pass: the whole caption in the normal colour. What falls inside the filled part is
  // painted over below.
  ICaptionAugment::PaintCaptionWithColors(pca, pdp, Colors().pcl_idNormal, Colors().pcl_idNormal, FALSE);
  // Second pass, limited to the filled part. The background covers the normal text there, so the
  // inverted caption must come after it. Both passes draw the same caption into the same port, so
  // a letter cut by the bar's edge changes colour in place.
  guiPushClipRect(boxFilled);
  IBackgroundAugment::PaintBackground(guiGetBackgroundAugment(this), pdp);
  ICaptionAugment::PaintCaptionWithColors(pca, pdp, Colors().pcl_idInverted, Colors().pcl_idInverted, FALSE);
  // Matches the push above; a return added between the two would leave the clip in force.
  guiPopClipRect();
  return TRUE;
}

void IProgressControl::SetProgress(IProgressControl *ppci, FLOAT fProgress) {
  CProgressControl *ppc = guiGetTypedImpl<CProgressControl>(ppci);
  if (CODEGUARD_FAILS(ppc != nullptr)) return;
  // Comparisons with NaN are false, so NaN lands on 0.
  FLOAT f = 0.0f;
  if (fProgress > 1.0f) {
    f = 1.0f;
  } else if (fProgress > 0.0f) {
    f = fProgress;
  }
  // The comparison comes after the clamp, so going from 1.5 to 2 is no change and costs no
  // repaint.
  if (f == ppc->pc_fProgress) return;
  ppc->pc_fProgress = f;
  ppc->Invalidate();
}

IProgressControl *guiCreateProgressControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier) {
  return guiCreateControlOfClass<IProgressControl>(ProgressType(), pgnParent, rcPlacement, idIdentifier);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IProgressControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CProgressControl, CBaseControl, 1)
    MD_MEMBER(FLOAT, pc_fProgress, 1, 0)
    MD_MEMBER(GNodeDirection, pc_gndDirection, 2, 0)
  MD_END_CLASS()
}
