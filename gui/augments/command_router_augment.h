#pragma once
// The command-router augment: the node command routers through which a
// node's command handlers join the router tree; and the accelerator
// augment, which makes a node's shortcuts reachable.

#include "core/ident/ident.h"
#include "gui/core/gui_augment.h"

class CCommandRouter;
class CGuiNode;
class CGuiObject;

class ICommandRouterAugment : public IGuiObjectAugment {
public:
  // Adds a node command router for the handler under the target router,
  // unless one with that target exists.
  void AddRouter(CCommandRouter *pcrTarget, INDEX iPriority, BOOL bPostRouter, IDENT idHandler,
                 BOOL bAutoActivate);
  // Connects the routers of that identifier; empty: every router not yet
  // connected.
  void ConnectRouters(IDENT idRouter);
};

// The object's "Augment.CommandRouter" augment, made when missing; null
// when none can be made.
ICommandRouterAugment *guiAddCommandRouterAugment(CGuiObject *pgo);
// Attaches an "Augment.Accelerator" to the node unless it has one.
void guiAddAcceleratorAugment(CGuiNode *pgn);
