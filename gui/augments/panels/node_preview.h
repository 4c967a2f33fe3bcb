#pragma once
// The preview frames that show which nodes are active or hovered: a border
// decorator drawn over the node, found again by its identifier.

#include "core/ident/ident.h"

class CGuiNode;

// Gives the node a post-decorator border of the type under the identifier.
void guiGivePreviewBorder(CGuiNode *pgn, IDENT idBorder, IDENT idDecorator);
// Terminates the node's child with the identifier, when there is one.
void guiTakePreviewBorder(CGuiNode *pgn, IDENT idDecorator);
