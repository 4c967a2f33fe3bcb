/*
 * Reuses a border decorator found under the given identifier and creates one only when that lookup
 * gives null, whereas the scroll decorator is created without looking for an earlier one.
 */
#include "gui/controls/basic/control_decorations.h"

#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/scroll_decorator.h"

void guiSetControlBorder(CGuiNode *pgnControl, IDENT idBorder, IDENT idDecorator) {
  if (pgnControl == nullptr) return;
  IBorderDecorator *pbd = guiGetBorderDecorator(pgnControl, idDecorator);
  if (pbd != nullptr) {
    IBorderDecorator::SetBorderType(pbd, idBorder);
    return;
  }
  guiCreateBorderDecorator(pgnControl, idBorder, FALSE, idDecorator);
}

void guiAddControlScrollBars(CGuiNode *pgnControl) {
  guiCreateScrollDecorator(pgnControl, SB_ONDEMAND, SB_ONDEMAND, IDENT());
}
