/*
 * Gives the pure virtual node destructors their bodies and registers both classes' metadata.
 */
#include "gui/core/gui_node.h"

#include "core/meta/declare.h"

IGuiNode::~IGuiNode(void) {}

CGuiNode::~CGuiNode(void) {}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IGuiNode, IGuiObject, 1)
  MD_END_CLASS()
  MD_CLASS(CGuiNode, CGuiObject, 1)
  MD_END_CLASS()
}
