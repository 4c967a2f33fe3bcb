#pragma once
// Command routers: the tree through which commands, shortcuts and key
// activators find their handler. A walk visits a router's pre sub-routers
// (higher priority first), then the router's own handler, then its post
// sub-routers; 1 means handled and stops everything, -1 means blocked and
// stops the walk unhandled. The super router is the root; the global router
// hangs under it as a post router.
//
// Thread of the window loop only.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/strings/string.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/input_event_types.h"

class CCommandRouter;
class CObject;

enum CommandRouterFlags : ULONG {
  CRF_BLOCK_COMMANDS = 1,
  CRF_BLOCK_KEYBOARD = 2,
  CRF_HANDLE_COMMANDS = 4,
  CRF_HANDLE_SHORTCUTS = 8,
  CRF_HANDLE_ACTIVATORS = 16,
  CRF_PROCCESSING = 512,
};

typedef void *(*GuiRouterContextGetter)(void *pvContext);
typedef CCommandHandler *(*GuiRouterHandlerGetter)(void *pvContext);
typedef BOOL (*GuiRouterActivator)(void *pvContext, KeyboardEventType ket, SLONG slKey, SLONG slRepeat);

class CommandSubRouter {
public:
  IDENT csr_idType;
  INDEX csr_iPriority = -1;
  BOOL csr_bPostRouter = FALSE;
  CCommandRouter *csr_pcrRouter = nullptr;  // not owned
};

// Nothing in the system makes one; the array exists and is freed with its
// router.
class ObjectActivator {
public:
  IDENT oa_idActivator;
};

template <> struct ContainerElementType<CommandSubRouter> {
  static CDataType *Get(void) { return md_pdtTypeOf<CommandSubRouter>; }
};
template <> struct ContainerElementType<ObjectActivator> {
  static CDataType *Get(void) { return md_pdtTypeOf<ObjectActivator>; }
};

class CCommandRouter {
public:
  void *cr_pvContext = nullptr;
  GuiRouterContextGetter cr_pfGetContext = nullptr;
  GuiRouterHandlerGetter cr_pfGetHandler = nullptr;
  GuiRouterActivator cr_pfActivator = nullptr;
  ULONG cr_ulActivatorKeyStates = 0x40000000u;
  ULONG cr_ulFlags = CRF_HANDLE_COMMANDS | CRF_HANDLE_SHORTCUTS | CRF_HANDLE_ACTIVATORS;
  CCommandRouter *cr_pcrTarget = nullptr;
  CStaticStackArray<CommandSubRouter> cr_acrSubRouters;  // by descending priority
  CStaticStackArray<ObjectActivator> cr_aoaActivators;
  ULONG cr_hgoOwner = 0;  // weak handle

  CCommandRouter(void);
  CCommandRouter(const CCommandRouter &) = delete;
  CCommandRouter &operator=(const CCommandRouter &) = delete;

  static void AddSubRouter(CCommandRouter *pcrParent, CCommandRouter *pcr, IDENT idType, INDEX iPriority,
                           BOOL bPostRouter);
  static void DetachFromParent(CCommandRouter *pcr);
  static void RemoveSubRouter(CCommandRouter *pcrParent, CCommandRouter *pcr, IDENT idType);
  static void SetOwner(CCommandRouter *pcr, CObject *pobjOwner);
  static CObject *GetOwner(CCommandRouter *pcr);

  static SLONG ExecuteCommand(CCommandRouter *pcr, IDENT idCommand);
  static SLONG IsCommandEnabled(CCommandRouter *pcr, IDENT idCommand);
  static SLONG FindShortcutCode(CCommandRouter *pcr, IDENT idCommand);
  static SLONG GetTooltip(CCommandRouter *pcr, IDENT idCommand, CString &strTooltip);
  static SLONG HandleShortcut(CCommandRouter *pcr, ULONG ulCode, CommandActivationEvent cae);
  static SLONG HandleActivators(CCommandRouter *pcr, KeyboardEventType ket, SLONG slKey, SLONG slRepeat);
};

// Null getters take the defaults (the context itself; no handler; no
// activator).
CCommandRouter *guiCreateCommandRouter(void *pvContext, GuiRouterContextGetter pfGetContext,
                                       GuiRouterHandlerGetter pfGetHandler, GuiRouterActivator pfActivator);
// Logs the type of every attachment still in place; attached routers are
// neither deleted nor detached.
void guiDeleteCommandRouter(CCommandRouter *pcr);

// The two global routers and their handlers, while their services run.
CCommandRouter *guiGetSuperCommandRouter(void);
CCommandRouter *guiGetGlobalCommandRouter(void);
CCommandHandler *guiGetSuperCommandHandler(void);
CCommandHandler *guiGetGlobalCommandHandler(void);
