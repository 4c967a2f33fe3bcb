/*
 * Ties the label type to the GUI's object registry and fills in its virtual methods. A new label
 * gets its caption and background from guiSetUpLabel, and painting and sizing work through those
 * two augments. Bound data takes one path: a change calls ReadValue, which resolves the data path
 * into the value holder and passes the text on to the caption.
 */
#include "gui/controls/basic/label_control.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/controls/meta/data_path.h"

namespace {
IDENT LabelType(void) { return IDENT::FromText("Control.Label"); }

void BeginLabelCreation(IDENT, IGuiObject *pgoi) {
  CLabelControl *plc = guiGetTypedImpl<CLabelControl>(pgoi);
  if (CODEGUARD_FAILS(plc != nullptr)) return;
  guiSetUpLabel(plc);
}

void StartLabelControl(void) {
  guiRegisterObjectType(LabelType(), IDENT::FromText("Control.Base"), &guiNewControlImplementation<CLabelControl>,
                        &guiNewControlHandle<ILabelControl>, &BeginLabelCreation, nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcLabelControl, "LabelControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartLabelControl,
            nullptr)

void guiSetUpLabel(CBaseControl *pbc) {
  // A background that is already there is kept together with its colour; only a control without
  // one gets a new one.
  if (guiGetBackgroundAugment(pbc) == nullptr) guiAddBackgroundAugment(pbc);
  ICaptionAugment *pca = guiAddCaptionAugment(pbc, "Label");
  ICaptionAugment::SetAlign(pca, CGNodeAlign{GNAH_LEFT, GNAV_CENTER});
  ICaptionAugment::SetMargin(pca, Box2l{4, 0, 0, 0});
}

void CLabelControl::GetDesiredSize(Vector2l &vOut) {
  vOut = ICaptionAugment::GetUnboundedTextSize(guiGetCaptionAugment(this));
}

BOOL CLabelControl::PaintContent(CDrawPort *pdp) {
  // The background goes first, because the caption is drawn over it.
  IBackgroundAugment::PaintBackground(guiGetBackgroundAugment(this), pdp);
  ICaptionAugment::PaintCaption(guiGetCaptionAugment(this), pdp, guiIsNodeLocked(this));
  return TRUE;
}

void CLabelControl::GetStyleIdent(IDENT &idOut) { idOut = LabelType(); }

void CLabelControl::BuildStyle(IDENT) { guiSetUpLabel(this); }

void CLabelControl::OnDataChanged(void) { ReadValue(); }

BOOL CLabelControl::ReadValue(void) {
  // Without a root there is nothing to resolve, so a caption set by hand stays as it is.
  if (!bc_pdpDataPath->HasRoot()) return FALSE;
  const BOOL bChanged = lc_vhValue.Update(bc_pdpDataPath->ResolveAll());
  // The caption is replaced only when Update reports a change, so reading the same value again
  // does not overwrite a caption set in the meantime.
  if (bChanged) SetCaption(lc_vhValue.GetText().Text());
  return bChanged;
}

void CLabelControl::SetColor(const char *strColorType, IDENT idColor) {
  // The null test has to come first, since strcmp must not be given a null pointer.
  if (strColorType == nullptr || strcmp(strColorType, "ColorType.Back") != 0) return;
  IBackgroundAugment::SetColor(guiGetBackgroundAugment(this), idColor);
}

void ILabelControl::SetAlignment(ILabelControl *plci, SLONG slHorizontal) {
  CLabelControl *plc = guiGetTypedImpl<CLabelControl>(plci);
  ICaptionAugment *pca = plc != nullptr ? guiGetCaptionAugment(plc) : nullptr;
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  // Starts from the current alignment, so the vertical part survives a horizontal change.
  CGNodeAlign gna = ICaptionAugment::GetAlign(pca);
  // The range is tested before the cast: 5, for instance, leaves the alignment as read, and the
  // same value is written back.
  if (slHorizontal >= GNAH_LEFT && slHorizontal <= GNAH_RIGHT) gna.gna_gnah = GNodeAlignH(slHorizontal);
  ICaptionAugment::SetAlign(pca, gna);
  ICaptionAugment::SetMargin(pca, Box2l{0, 0, 0, 0});
}

CGuiNode *guiNewLabelControl(void) { return guiNewControlPair<CLabelControl, ILabelControl>(LabelType()); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ILabelControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CLabelControl, CBaseControl, 1)
  MD_END_CLASS()
}
