#include "gui/controls/base_control.h"

#include "core/meta/types/declare.h"

// Neutral until the control base exists.
void CBaseControl::BuildStyle(IDENT) {}

// Neutral until the control base exists: no control is bound to anything.
void CBaseControl::ClearDataPath(void) {}

// Neutral until the control base exists.
CGuiNode *guiNewBaseControl(void) { return nullptr; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CBaseControl, CGuiNode, 1)
  MD_END_CLASS()
}
