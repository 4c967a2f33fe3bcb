#include "gui/dialogs/menu_panel.h"

#include "core/meta/types/declare.h"
#include "gui/dialogs/menu_filler.h"

// Neutral until the menu panels exist.
IMenuPanel *guiCreateMenuPanel(CGuiNode *, const CGNodeRect &, CGuiNode *, IDENT) { return nullptr; }

// Neutral until the menu panels exist.
void guiOpenMenuPanel(IMenuPanel *, const Box2l &, GNodeSide) {}

// Neutral until the menu panels exist.
IMenuPanel *guiSpawnMenuPanel(CGuiNode *, CMenuFiller *, CGuiNode *, const Box2l &, GNodeSide, BOOL) { return nullptr; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IMenuPanel, IMenuNode, 1)
  MD_END_CLASS()
}
