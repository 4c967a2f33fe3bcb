#pragma once
// The hover augment ("Augment.Hover") marks a node as hoverable: of the
// nodes under the cursor, the deepest one that has a hover augment and may
// take the mouse is the hovered node, which is told when it gains and loses
// that state ("Message.HoverStatusGained", "Message.HoverStatusLost").

#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

class IHoverAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CHoverAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  CHoverAugment(void);
};

IHoverAugment *guiGetHoverAugment(CGuiNode *pgn);
// A null node or one that has a hover augment is a report and null.
IHoverAugment *guiAddHoverAugment(CGuiNode *pgn);
// The hovered node, or null.
CGuiNode *guiGetHoveredNode(void);
// Moves the hover to the node under the cursor that may take it, and returns
// that node (null for none).
CGuiNode *guiUpdateHover(void);
// Shows or removes the preview border around the hovered node.
void guiToggleHoveredNodePreview(void);
BOOL guiIsHoveredNodePreviewOn(void);
