/*
 * Provides the heading row of a menu: a fixed height and a centred caption near the bottom edge.
 * Starting the service registers the control type, and creation then runs BeginSectionCreation,
 * which attaches the caption, the separator flag and the size description. Layout and drawing
 * later use GetDesiredSize and PaintContent, which keep no state beyond the caption.
 */
#include "gui/dialogs/menus/menu_section.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/flag_holder_augment.h"
#include "gui/augments/layout/size_desc_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/drawing/text_measure.h"

namespace {
constexpr SLONG SECTION_HEIGHT = 22;

IDENT SectionType(void) { return IDENT::FromText("Control.MenuSection"); }

void BeginSectionCreation(IDENT, IGuiObject *pgoi) {
  CMenuSection *pms = guiGetTypedImpl<CMenuSection>(pgoi);
  if (CODEGUARD_FAILS(pms != nullptr)) return;
  // Headings carry the same flag as separators. No selection augment is added, and that is what
  // makes the menu navigation skip them.
  guiAddObjectFlag(pms, IDENT::FromText("Flag.MenuSeparator"));
  ICaptionAugment *pca = guiAddCaptionAugment(pms, "Section");
  ICaptionAugment::SetAcceleratorMode(pca, TRUE, TRUE);
  ICaptionAugment::SetUseAccelerators(pca, TRUE);
  ISizeDescAugment::SetDesiredIsMin(guiAddSizeDescAugment(pms));
}

void StartMenuSection(void) {
  guiRegisterObjectType(SectionType(), IDENT::FromText("Control.Base"), &guiNewControlImplementation<CMenuSection>,
                        &guiNewControlHandle<IMenuSection>, &BeginSectionCreation, nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMenuSection, "MenuSection", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartMenuSection,
            nullptr)

void CMenuSection::GetDesiredSize(Vector2l &vOut) { vOut = {-1, SECTION_HEIGHT}; }

BOOL CMenuSection::PaintContent(CDrawPort *pdp) {
  const CString strCaption = GetCaption();
  // An empty caption draws nothing but still counts as painted; the row keeps its height.
  if (strCaption.IsEmpty()) return TRUE;
  const IDENT idFont = IDENT::FromText("Font.Default_Normal");
  const Vector2l vText = guiGetTextExtent(strCaption.Text(), idFont);
  // A port 100 wide and a text 40 wide give 30. A text wider than the port gives a negative start.
  const SLONG slX = SLONG(FLOAT(guiGetDrawPortWidth(*pdp) - vText.x) * 0.5f);
  // In a row of 22 a text 13 high starts at 8, which leaves one pixel free below it.
  guiDrawText(pdp, slX, guiGetDrawPortHeight(*pdp) - vText.y - 1, idFont, strCaption.Text(),
              IDENT::FromText("Color.Text_Normal"), TRUE);
  return TRUE;
}

IMenuSection *guiCreateMenuSection(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode) {
  return guiCreateControlOfClass<IMenuSection>(SectionType(), pgnParent, rcPlacement, idNode);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IMenuSection, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CMenuSection, CBaseControl, 1)
  MD_END_CLASS()
}
