#pragma once
// The plain node ("AuxNode.PlainNode"): a node with a placement, an
// identifier and children and nothing of its own, to group what a dialog
// places as one (a row of buttons in a holder strip). What it does comes
// from the core and from the augments callers attach.

#include "gui/core/nodes/gui_node.h"

class IPlainNode : public IGuiNode {
public:
  MD_DECLARE_TYPE()
};

class CPlainNode : public CGuiNode {
public:
  MD_DECLARE_TYPE()
};

// Under the parent (none: a node without a parent), with the identifier and
// then a copy of the placement; null after a report when nothing was made.
IPlainNode *guiCreatePlainNode(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier);
