/*
 * Draws the etched line between menu items or toolbar buttons, with its look taken from two
 * registered borders. Class set-up registers the borders when they are missing, and creation gives
 * each separator a direction. Both the desired size and the painting pick the border by that
 * direction and count its edge lines, so the reserved space follows the border's definition.
 */
#include "gui/dialogs/menus/menu_separator.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/layout/direction_augment.h"
#include "gui/augments/state/flag_holder_augment.h"
#include "gui/augments/layout/size_desc_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/text_measure.h"
#include "platform/gfx/draw_port.h"

namespace {
// The line itself and two pixels of air on either side.
constexpr SLONG SEPARATOR_AIR = 4;

IDENT SeparatorType(void) { return IDENT::FromText("Control.MenuSeparator"); }
IDENT HorizontalBorder(void) { return IDENT::FromText("Border.MenuSeparator_Horizontal"); }
IDENT VerticalBorder(void) { return IDENT::FromText("Border.MenuSeparator_Vertical"); }

void BeginSeparatorCreation(IDENT, IGuiObject *pgoi) {
  CMenuSeparator *pms = guiGetTypedImpl<CMenuSeparator>(pgoi);
  if (CODEGUARD_FAILS(pms != nullptr)) return;
  guiAddObjectFlag(pms, IDENT::FromText("Flag.MenuSeparator"));
  // Horizontal is the starting direction; a container that stacks its controls downwards has to
  // change it to get a line across.
  guiAddDirectionAugment(pms, GND_HORIZONTAL);
  ISizeDescAugment::SetDesiredIsMin(guiAddSizeDescAugment(pms));
}

void SetUpSeparatorClass(void) {
  // Lines are 0xAARRGGBB: grey, then white.
  if (guiFindBorder(HorizontalBorder()) == nullptr) {
    // The direction in the name is that of the layout, not of the line: in a horizontal row the
    // left and right edges make an upright line. A border that already exists is kept, so no
    // second set of lines is added to it.
    CGuiBorder *pgb = guiRegisterBorder(HorizontalBorder());
    guiAddBorderEdgeLine(pgb, GBE_LEFT, 0xFF808080u);
    guiAddBorderEdgeLine(pgb, GBE_RIGHT, 0xFFFFFFFFu);
  }
  if (guiFindBorder(VerticalBorder()) == nullptr) {
    CGuiBorder *pgb = guiRegisterBorder(VerticalBorder());
    guiAddBorderEdgeLine(pgb, GBE_TOP, 0xFF808080u);
    guiAddBorderEdgeLine(pgb, GBE_BOTTOM, 0xFFFFFFFFu);
  }
}

void StartMenuSeparator(void) {
  guiRegisterObjectType(SeparatorType(), IDENT::FromText("Control.Base"), &guiNewControlImplementation<CMenuSeparator>,
                        &guiNewControlHandle<IMenuSeparator>, &BeginSeparatorCreation, nullptr, &SetUpSeparatorClass);
}

BOOL IsHorizontal(CGuiNode *pgn) {
  IDirectionAugment *pda = guiGetDirectionAugment(pgn);
  // A node without a direction augment is treated as horizontal, the same as the default set at
  // creation.
  return pda == nullptr || IDirectionAugment::GetDirection(pda) == GND_HORIZONTAL;
}

// The line counts of the border's edges; an edge without lines counts 0.
Box2l LineCounts(IDENT idBorder) {
  const CGuiBorder *pgb = guiFindBorder(idBorder);
  // Without the border the counts are zero, which leaves a separator of nothing but air.
  if (pgb == nullptr) return Box2l{0, 0, 0, 0};
  return Box2l{SLONG(pgb->gb_acolX0.Count()), SLONG(pgb->gb_acolY0.Count()), SLONG(pgb->gb_acolX1.Count()),
               SLONG(pgb->gb_acolY1.Count())};
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMenuSeparator, "MenuSeparator", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartMenuSeparator,
            nullptr)

void CMenuSeparator::GetDesiredSize(Vector2l &vOut) {
  if (IsHorizontal(this)) {
    const Box2l boxLines = LineCounts(HorizontalBorder());
    // With the borders registered above this is 1 + 1 + 4 = 6 pixels wide. The vertical case gives
    // the same figure as a height.
    vOut = {boxLines.x0 + boxLines.x1 + SEPARATOR_AIR, -1};
  } else {
    const Box2l boxLines = LineCounts(VerticalBorder());
    vOut = {-1, boxLines.y0 + boxLines.y1 + SEPARATOR_AIR};
  }
}

BOOL CMenuSeparator::PaintContent(CDrawPort *pdp) {
  const SLONG slW = guiGetDrawPortWidth(*pdp);
  const SLONG slH = guiGetDrawPortHeight(*pdp);
  CDrawPort dpLine;
  if (IsHorizontal(this)) {
    const Box2l boxLines = LineCounts(HorizontalBorder());
    const SLONG slC = slW / 2;
    // The sub-port is just as wide as the lines and sits around the centre: for a width of 6 the
    // centre is 3 and the port runs from 2 to 4, grey on its left and white on its right. It spans
    // the full height.
    dpLine.InitSubPort(*pdp, slC - boxLines.x0, 0, slC + boxLines.x1, slH);
    guiDrawBorder(&dpLine, HorizontalBorder());
  } else {
    const Box2l boxLines = LineCounts(VerticalBorder());
    const SLONG slC = slH / 2;
    dpLine.InitSubPort(*pdp, 0, slC - boxLines.y0, slW, slC + boxLines.y1);
    guiDrawBorder(&dpLine, VerticalBorder());
  }
  return TRUE;
}

IMenuSeparator *guiCreateMenuSeparator(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode) {
  return guiCreateControlOfClass<IMenuSeparator>(SeparatorType(), pgnParent, rcPlacement, idNode);
}

MD_DECLARATIONS(DovuvaDuz) {
  // Neither class declares members, as the direction lives in the augment and the lines in the
  // border registry.
  MD_CLASS(IMenuSeparator, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CMenuSeparator, CBaseControl, 1)
  MD_END_CLASS()
}
