/*
 * Keeps a command router that a toggle hangs under the super router or takes off again. Start-up
 * finds or makes the debug handler, creates the router around a callback that looks this handler
 * up, registers three commands with shortcuts and then a context menu template. The toggle itself
 * goes into the super handler, so it can be reached while the debug router is detached. All
 * functions share one state record: the handler must be stored before the commands are registered,
 * and the router detached before it is deleted.
 */
#include "gui/dialogs/debugger/debug_command_handler.h"

#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/dialogs/debugger/command_path_dialog.h"
#include "gui/dialogs/menus/menu_templates.h"

namespace {
const char *const ROUTER_TYPE = "CommandRouter.GuiDebug";
constexpr INDEX ROUTER_PRIORITY = 1000;

// The pointers are set by the start and cleared by the stop. gds_bActive is what the toggle goes
// by to choose between attaching and detaching, so it must change together with the router's place
// in the tree.
struct GuiDebuggerState {
  CCommandHandler *gds_pchHandler = nullptr;  // owned by the handler table
  CCommandRouter *gds_pcrRouter = nullptr;    // owned
  BOOL gds_bActive = FALSE;
};

GuiDebuggerState &State(void) {
  static GuiDebuggerState gds;
  return gds;
}

// The router gets this callback, not the handler pointer, so a lookup sees what the state holds at
// that moment: null once the service has stopped.
CCommandHandler *DebugHandler(void *) { return State().gds_pchHandler; }

// The items name their commands by identifier only. "Command.ShowServicesLog", for one, is
// registered by the services log service in the global handler, not here.
void RegisterDebugMenu(void) {
  CMenuTemplate mt;
  mt.AddItem("&Free resource stock", IDENT::FromText("FreeResourceStock"), nullptr, IDENT());
  mt.AddItem("Show &service log", IDENT::FromText("Command.ShowServicesLog"), nullptr, IDENT());
  mt.AddItem("Sho&w resource stock", IDENT::FromText("Command.OpenStockViewer"), nullptr, IDENT());
  mt.AddItem("&Record stock state", IDENT::FromText("Command.RecordStockState"), nullptr, IDENT());
  mt.AddSeparator();
  mt.AddItem("&Dump resource stock", IDENT::FromText("DumpResourceStock"), nullptr, IDENT());
  mt.AddItem("&View needed resources files", IDENT::FromText("ViewNeededResourceFiles"), nullptr, IDENT());
  guiRegisterMenuTemplate(&mt, 1, IDENT::FromText("ContextMenu.Application_Debug"));
}

// The debug handler of this run: a restart of the service finds the one the
// GUI start-up filled with the spy, active-nodes and memory-tracker commands,
// where a new one would leave them unreachable.
CCommandHandler *FindOrMakeDebugHandler(void) {
  const IDENT idHandler = IDENT::FromText("CommandHandler.Debug");
  CCommandHandler *pch = guiFindCommandHandler(idHandler);
  return pch != nullptr ? pch : guiGetCommandHandler(idHandler);
}

// Compares identifiers one by one; the handler must not be null, which the caller checks first.
BOOL HasCommand(const CCommandHandler *pch, const char *strCommand) {
  const IDENT idCommand = IDENT::FromText(strCommand);
  for (INDEX i = 0; i < pch->ch_arcCommands.Count(); i++) {
    if (pch->ch_arcCommands[i].rc_idCommand == idCommand) return TRUE;
  }
  return FALSE;
}

struct DebugCommand {
  BOOL dc_bSuper;  // else the debug handler
  const char *dc_strCommand;
  const char *dc_strDescription;
  ULONG dc_ulShortcut;
  GuiCommandExecute dc_pfExecute;
};
}  // namespace

CCommandHandler *guiGetGuiDebugHandler(void) { return State().gds_pchHandler; }
CCommandRouter *guiGetGuiDebugRouter(void) { return State().gds_pcrRouter; }
BOOL guiIsGuiDebugActive(void) { return State().gds_bActive; }

void guiStartGuiDebugger(void) {
  GuiDebuggerState &gds = State();
  gds.gds_pchHandler = FindOrMakeDebugHandler();
  gds.gds_pcrRouter = guiCreateCommandRouter(nullptr, nullptr, &DebugHandler, nullptr);
  // The new router hangs under nothing yet, so the first toggle has to attach it.
  gds.gds_bActive = FALSE;
  static const DebugCommand adc[] = {
      {TRUE, "GuiDebug.ToggleDebuggerCommands", "Toggle debugger commands", 0xE0000032,
       &guiToggleGuiDebugRouter},
      {FALSE, "GuiDebug.RecordCommandPath", "Record command path", 0x80000023,
       &guiToggleCommandPathDlg},
      {FALSE, "GuiDebug.AddConsoleSeparator", "Add console separator", 0x80000024,
       &guiAddConsoleSeparator},
  };
  for (const DebugCommand &dc : adc) {
    CCommandHandler *pch = dc.dc_bSuper ? guiGetSuperCommandHandler() : gds.gds_pchHandler;
    // Kept from an earlier start: registered again, it would be listed twice.
    if (pch != nullptr && HasCommand(pch, dc.dc_strCommand)) continue;
    guiRegisterCommand(pch, dc.dc_strCommand, dc.dc_strDescription, "", dc.dc_pfExecute, nullptr);
    guiRegisterShortcut(pch, dc.dc_strCommand, "", dc.dc_ulShortcut, CAE_KEYPRESS, nullptr);
  }
  RegisterDebugMenu();
}

// The handler goes with the handler table; the router is this service's.
void guiStopGuiDebugger(void) {
  GuiDebuggerState &gds = State();
  // Must come before the delete: the toggle needs the router pointer and returns early without it.
  if (gds.gds_bActive) guiToggleGuiDebugRouter(nullptr);
  guiDeleteCommandRouter(gds.gds_pcrRouter);
  // The toggle command stays registered in the super handler after the stop; the null router makes
  // it return at its guard.
  gds.gds_pcrRouter = nullptr;
  gds.gds_pchHandler = nullptr;
}

ULONG guiToggleGuiDebugRouter(void *) {
  GuiDebuggerState &gds = State();
  CCommandRouter *pcrSuper = guiGetSuperCommandRouter();
  if (CODEGUARD_FAILS(gds.gds_pcrRouter != nullptr && pcrSuper != nullptr)) return TRUE;
  if (!gds.gds_bActive) {
    // Attaching and detaching pass the same ROUTER_TYPE; a change to one call must be made in the
    // other too.
    CCommandRouter::AddSubRouter(pcrSuper, gds.gds_pcrRouter, IDENT::FromText(ROUTER_TYPE), ROUTER_PRIORITY, FALSE);
    conInfo("Gui debug command router activated\n");
    gds.gds_bActive = TRUE;
  } else {
    CCommandRouter::RemoveSubRouter(pcrSuper, gds.gds_pcrRouter, IDENT::FromText(ROUTER_TYPE));
    conInfo("Gui debug command router deactivated\n");
    gds.gds_bActive = FALSE;
  }
  return TRUE;
}

ULONG guiAddConsoleSeparator(void *) {
  conInfo("#----------------------------------------------------------------#\n");
  return TRUE;
}

SVC_SERVICE(DovuvaDuz, gui_svcGuiDebugger, "GuiDebugger", "DovuvaDUZ", 2, 0, SST_AUTOMATIC, &guiStartGuiDebugger,
            &guiStopGuiDebugger)
