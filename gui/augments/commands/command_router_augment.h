#pragma once
// The command-router augment ("Augment.CommandRouter"): plugs any GUI object
// into the command router tree. Each record owns a router bound to one
// command handler ("CommandHandler.RootNode") and knows where it hangs: under
// the target router it was given, or under the first router of the nearest
// ancestor node carrying this augment. Auto-activate records hang there only
// while the host is active, so a control's or a dialog's commands work only
// while it has the activation.

#include "core/containers/dynamic_container.h"
#include "core/containers/element_type.h"
#include "core/ident/ident.h"
#include "gui/augments/commands/accelerator_augment.h"
#include "gui/core/nodes/gui_augment.h"

class CCommandHandler;
class CCommandRouter;
class CCommandRouterAugment;
class CGuiNode;
class CGuiObject;

// One router record, owned by its augment.
class CNodeCommandRouter {
public:
  BOOL ncr_bAutoActivate = FALSE;
  BOOL ncr_bConnected = FALSE;
  BOOL ncr_bPostRouter = FALSE;
  BOOL ncr_bLockedKeyboard = TRUE;  // the host node's own key handling is not offered the keys
  INDEX ncr_iPriority = 1000;
  IDENT ncr_idCommandHandler;                 // the record's key within its augment
  ULONG ncr_hcrTarget = 0;                    // weak handle of the explicit target router
  CCommandRouter *ncr_pcrRouter = nullptr;    // owned
  CCommandHandler *ncr_pchHandler = nullptr;  // the registry's
  CCommandRouterAugment *ncr_pcraOwner = nullptr;
  // Weak handle of the object the handler's commands act on; 0 means the
  // host. A target that is gone leaves the commands unhandled.
  ULONG ncr_hCommandTarget = 0;
};

template <> struct ContainerElementType<CNodeCommandRouter> {
  static CDataType *Get(void) { return md_pdtTypeOf<CNodeCommandRouter>; }
};

class ICommandRouterAugment : public IGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer. Every refusal is a report and changes nothing.
  //
  // A record for the registered handler; the target may be null (the
  // nearest ancestor's router then). The record starts disconnected.
  static void AddRouter(ICommandRouterAugment *pcra, CCommandRouter *pcrTarget, INDEX iPriority, BOOL bPostRouter,
                        IDENT idHandler, BOOL bAutoActivate);
  static void AddRouterWithHandler(ICommandRouterAugment *pcra, CCommandRouter *pcrTarget, INDEX iPriority,
                                   BOOL bPostRouter, CCommandHandler *pch, IDENT idHandler, BOOL bAutoActivate);
  // The object the handler's commands act on instead of the host; it must
  // live on the engine heap (its weak handle is kept).
  static void SetCommandTarget(ICommandRouterAugment *pcra, IDENT idHandler, CObject *pobjTarget);
  // The first record's router, or null.
  static CCommandRouter *GetRouter(ICommandRouterAugment *pcra);
  // Empty: every record not connected (or connected), in order.
  static void ConnectRouters(ICommandRouterAugment *pcra, IDENT idHandler);
  static void DisconnectRouters(ICommandRouterAugment *pcra, IDENT idHandler);

  // Through the handle, for callers holding one.
  void AddRouter(CCommandRouter *pcrTarget, INDEX iPriority, BOOL bPostRouter, IDENT idHandler, BOOL bAutoActivate) {
    AddRouter(this, pcrTarget, iPriority, bPostRouter, idHandler, bAutoActivate);
  }
  void ConnectRouters(IDENT idHandler) { ConnectRouters(this, idHandler); }
};

class CCommandRouterAugment : public CGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CNodeCommandRouter> cra_cncrRouters;  // owned; unique by handler

  CCommandRouterAugment(void);
  // Deletes the records last to first, each router taken from the tree first.
  ~CCommandRouterAugment(void) override;
  BOOL AttachToObject(CGuiObject *pgoHost) override;
  void DetachFromObject(CGuiObject *pgoHost) override;

  CNodeCommandRouter *FindRecord(IDENT idHandler);
  void Connect(CNodeCommandRouter *pncr);
  void Disconnect(CNodeCommandRouter *pncr);
};

// The object's augment, or null; any GUI object may carry one.
ICommandRouterAugment *guiGetCommandRouterAugment(CGuiObject *pgo);
// The object's augment, made when missing; a null object is a report and
// null.
ICommandRouterAugment *guiAddCommandRouterAugment(CGuiObject *pgo);
