#include "gui/controls/base_control.h"

#include "core/meta/declare.h"

// Neutral until the control base exists.
void CBaseControl::BuildStyle(IDENT) {}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CBaseControl, CGuiNode, 1)
  MD_END_CLASS()
}
