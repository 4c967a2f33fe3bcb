#pragma once
// Activation: in each activation group ("ActivationGroup.FocusedControl")
// at most one node is active; a node's activation augment asks for it.

#include "core/ident/ident.h"
#include "gui/core/gui_augment.h"

class CGuiNode;

class IActivationAugment : public IGNAugment {
public:
  // Queues the activation of the augment's node in the group.
  void RequestActivation(IDENT idGroup);
};

// The node's "Augment.Activation" augment, or null.
IActivationAugment *guiGetActivationAugment(CGuiNode *pgn);
// Queues the activation of the node in the group; null clears the group.
void guiRequestActivation(IDENT idGroup, CGuiNode *pgn);
// The node active in the group, or null.
CGuiNode *guiGetActiveNodeInGroup(IDENT idGroup);
// Shows or removes the preview borders around the active nodes.
void guiToggleActiveNodePreview(void);
// Runs the activation proposal pass (active nodes proposed to their
// ancestors' activation augments); the mouse controller calls it first.
void guiProposeActivation(void);
