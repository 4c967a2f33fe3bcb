#include "gui/augments/info_tip_panel.h"

#include "core/meta/types/declare.h"

// Neutral until the info-tip panel exists: no panel is made.
IInfoTipPanel *guiCreateInfoTipPanel(CGuiNode *, const CGNodeRect &, IDENT) { return nullptr; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IInfoTipPanel, IGuiNode, 1)
  MD_END_CLASS()
}
