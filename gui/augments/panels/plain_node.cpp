/*
 * Registers the plain node type at service start and creates such nodes on request; the classes
 * add no behaviour to the core node.
 */
#include "gui/augments/panels/plain_node.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/base_decorator.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("AuxNode.PlainNode"); }

void StartPlainNode(void) { guiRegisterNodeKind<CPlainNode, IPlainNode>(Kind()); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcPlainNode, "PlainNode", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartPlainNode, nullptr)

IPlainNode *guiCreatePlainNode(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier) {
  return guiCreateNodeOfKind<IPlainNode>(pgnParent, Kind(), [&](IPlainNode *, CGuiNode *pgn) {
    // Runs on the new node before the handle is returned, so the caller receives it already named
    // and placed.
    guiSetNodeIdentifier(pgn, idIdentifier);
    guiApplyNodePlacement(pgn, rcPlacement);
  });
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IPlainNode, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CPlainNode, CGuiNode, 1)
  MD_END_CLASS()
}
