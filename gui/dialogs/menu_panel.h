#pragma once
// Menu panels ("Panel.Menu"): the popup menus. A panel is made empty, filled
// by a filler or by its opener, and opened beside an anchor box; the first
// open panel confines input to the open menus until it closes.

#include "core/math/box.h"
#include "gui/core/node_coords.h"
#include "gui/dialogs/menu_node.h"

class CMenuFiller;

class IMenuPanel : public IMenuNode {
public:
  MD_DECLARE_TYPE()
};

// A new, empty panel under the parent with the placement and identifier,
// belonging to the master (may be null); null after a report when none was
// made.
IMenuPanel *guiCreateMenuPanel(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, CGuiNode *pgnMaster, IDENT idNode);
// Lays the panel out, places it beside the anchor (root coordinates) on the
// side and activates it.
void guiOpenMenuPanel(IMenuPanel *pmp, const Box2l &boxAnchor, GNodeSide gns);
// A panel made, filled by the filler (may be null) and opened; with
// select-first its first selectable item is highlighted.
IMenuPanel *guiSpawnMenuPanel(CGuiNode *pgnParent, CMenuFiller *pmf, CGuiNode *pgnMaster, const Box2l &boxAnchor,
                              GNodeSide gns, BOOL bSelectFirst);
