#include "gui/augments/command_router_augment.h"

// Neutral until the command-router augment exists.
void ICommandRouterAugment::AddRouter(CCommandRouter *, INDEX, BOOL, IDENT, BOOL) {}

// Neutral until the command-router augment exists.
void ICommandRouterAugment::ConnectRouters(IDENT) {}

// Neutral until the command-router augment exists.
ICommandRouterAugment *guiAddCommandRouterAugment(CGuiObject *) { return nullptr; }

// Neutral until the accelerator augment exists.
void guiAddAcceleratorAugment(CGuiNode *) {}
