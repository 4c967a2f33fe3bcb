/*
 * Registers the spacer node type when its service starts, and overrides the mouse handler to
 * return FALSE for every event, whatever its type or position, so the spacer never consumes one.
 */
#include "gui/augments/panels/spacer_node.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/base_decorator.h"

namespace {
void StartSpacerNode(void) { guiRegisterNodeKind<CSpacerNode, ISpacerNode>(IDENT::FromText("AuxNode.SpacerNode")); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcSpacerNode, "SpacerNode", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartSpacerNode, nullptr)

BOOL CSpacerNode::OnMouse(MouseEventType, const Vector2l &) { return FALSE; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ISpacerNode, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CSpacerNode, CGuiNode, 1)
  MD_END_CLASS()
}
