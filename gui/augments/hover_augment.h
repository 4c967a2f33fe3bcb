#pragma once
// Hover tracking: the node under the mouse that takes the hover state.

class CGuiNode;

// The hovered node, or null.
CGuiNode *guiGetHoveredNode(void);
// Shows or removes the preview border around the hovered node.
void guiToggleHoveredNodePreview(void);
// Moves the hover state to the node under the cursor that may take it, and
// returns that node (null for none).
CGuiNode *guiUpdateHover(void);
