/*
 * Registers the GUI module's metadata at start, and frees the command handlers, icons, registries
 * and timers when the module's service stops.
 */
#include "gui/core/gui_module.h"

#include "core/modules/config.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/modules/module.h"
#include "core/modules/module_loader.h"
#include "core/modules/service.h"
#include "core/meta/types/declaration_blocks.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/gui_timers.h"
#include "gui/core/gui_registries.h"

namespace {
CStaticSymbol _ssStartup("DovuvaDuz_Startup_t", &DovuvaDuz_Startup_t);
CStaticSymbol _ssCleanup("DovuvaDuz_Cleanup", &DovuvaDuz_Cleanup);

// The registries' storage goes with the module's service.
void StopDovuvaDuz(void) {
  guiFreeCommandHandlers();
  guiFreeIcons();
  guiFreeRegistries();
  guiFreeTimers();
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcDovuvaDuz, "DovuvaDuz", "DovuvaDUZ", 0, 100, SST_AUTOMATIC, nullptr, &StopDovuvaDuz)

void DovuvaDuz_Startup_t(CDynamicModuleFile *pdmf) {
  modCreateModule("DovuvaDuz");
  mdProcessModuleDeclarations("DovuvaDuz");
  modEndRegistration();
  // Comes after the declarations, because an assignment can reach a variable such as
  // gui_bWindowlessMode only once its metadata is registered.
  cfgApplyPendingAssignments();
  if (pdmf != nullptr) pdmf->AddNamedResource(MOD_BEACON_ID, MOD_BEACON_NAME, modCreateModuleBeacon());
}

// Has nothing to release: the storage is freed by StopDovuvaDuz.
void DovuvaDuz_Cleanup(CDynamicModuleFile *) {}
