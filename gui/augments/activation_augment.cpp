#include "gui/augments/activation_augment.h"

// Neutral until the activation augment exists.
void IActivationAugment::RequestActivation(IDENT) {}

// Neutral until the activation augment exists.
IActivationAugment *guiGetActivationAugment(CGuiNode *) { return nullptr; }

// Neutral until the activation augment exists.
void guiRequestActivation(IDENT, CGuiNode *) {}

// Neutral until the activation augment exists.
CGuiNode *guiGetActiveNodeInGroup(IDENT) { return nullptr; }

// Neutral until the activation augment exists.
void guiToggleActiveNodePreview(void) {}

// Neutral until the activation augment exists.
void guiProposeActivation(void) {}
