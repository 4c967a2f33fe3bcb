/*
 * Registers the root node's object type as a start-up service and builds the root on request. The
 * registration hands the type system functions that create the implementation and its handle, set
 * up the class's command handler and add the augments that route commands and accelerators.
 * guiCreateRootNode creates and checks the object, then names it, sizes it and initialises it in
 * that order. Creation and the display-mode message share one placement helper, so both give the
 * same box.
 */
#include "gui/core/nodes/root_node.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/gui_record.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"
#include "platform/window/monitors.h"

namespace {
const char *const ROOT_TYPE = "AuxNode.RootNode";
const char *const ROOT_HANDLER = "CommandHandler.RootNode";

void PlaceOverDesktop(CGuiNode *pgn) {
  const Box2l box = guiGetUsableDesktopBox();
  guiSetNodePlacementBox(pgn, box.x0, box.y0, box.x1, box.y1);
}

CGuiObject *NewRootImplementation(void) { return new (mdGetType<CRootNode>()) CRootNode; }
IGuiObject *NewRootHandle(void) { return new (mdGetType<IRootNode>()) IRootNode; }

// The handler is fetched under the same name that BeginRootCreation gives the router, so both must
// keep using ROOT_HANDLER.
void SetUpRootClass(void) { guiGetCommandHandler(IDENT::FromText(ROOT_HANDLER)); }

// Commands addressed to the application reach the root's handler through the
// global router, before other handlers of the same level.
void BeginRootCreation(IDENT, IGuiObject *pgoi) {
  CGuiObject *pgo = guiGetObjectImpl(pgoi);
  // A null augment skips only the command routing; the accelerator augment is still added.
  ICommandRouterAugment *pcra = guiAddCommandRouterAugment(pgo);
  if (pcra != nullptr) {
    pcra->AddRouter(guiGetGlobalCommandRouter(), 1000, FALSE, IDENT::FromText(ROOT_HANDLER), FALSE);
    pcra->ConnectRouters(IDENT());
  }
  guiAddAcceleratorAugment(guiGetNode(pgoi));
}

void StartRootNode(void) {
  guiRegisterObjectType(IDENT::FromText(ROOT_TYPE), IDENT(), &NewRootImplementation, &NewRootHandle, &BeginRootCreation,
                        nullptr, &SetUpRootClass);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcRootNode, "RootNode", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartRootNode, nullptr)

BOOL CRootNode::HandleMessage(IDENT idMessage) {
  if (idMessage != IDENT::FromText("Message.DisplayModeChanged")) return FALSE;
  PlaceOverDesktop(this);
  return TRUE;
}

BOOL CRootNode::OnPreTerminate(void) {
  guiRequestExit();
  return TRUE;
}

Box2l guiGetUsableDesktopBox(void) {
  CStaticStackArray<WndMonitor> amon;
  wndEnumMonitors(amon);
  return wndGetUsableDesktopRect(amon);
}

IGuiObject *guiCreateRootNode(void) {
  IGuiObject *pgoi = guiCreateObject(IDENT::FromText(ROOT_TYPE));
  // An object of another type is treated like a failed creation: both reach the guard below as
  // null.
  if (pgoi != nullptr && !guiIsObjectOfType(pgoi, mdGetType<IRootNode>())) pgoi = nullptr;
  if (pgoi != nullptr) guiBeginObjectCreation(pgoi);
  CGuiObjectCreation goc(pgoi);
  if (CODEGUARD_FAILS(pgoi != nullptr)) return nullptr;
  CGuiNode *pgn = guiGetNode(pgoi);
  guiCallNodeOnCreate(pgn);
  guiSetNodeIdentifier(pgn, IDENT::FromText("Ident.RootNode"));
  // The box is set before guiInitializeNode runs, so initialisation already finds the node
  // covering the desktop.
  PlaceOverDesktop(pgn);
  guiInitializeNode(pgn);
  return pgoi;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IRootNode, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CRootNode, CGuiNode, 1)
  MD_END_CLASS()
}
