#pragma once
// The dock target augment ("Augment.DockTarget"): a node that docks other
// nodes along its four sides.

#include "core/types.h"

class CGuiNode;

// The side (GNodeSide) of its dock target whose list holds the node, or -1.
INDEX guiGetNodeDockSide(CGuiNode *pgn);
