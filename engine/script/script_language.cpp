/*
 * Ties the life of one optional script interface to a service. Starting installs the configuration
 * hooks, loads the module, creates the interface and registers the tick handler; stopping takes
 * these down again, the handler before the interface and the interface before its module. The
 * shared pointer scr_psiInterface is null while there is no interface, and loading, calling and
 * ticking all test it first.
 */
#include "engine/script/script_language.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/modules/dynamic_module_loader.h"
#include "core/modules/service.h"
#include "core/time/tick_handlers.h"
#include "engine/script/config_commands.h"

using QuorvelEngine::CException;

SVC_SERVICE(Engine, scr_svcScriptInterface, "ScriptInterface", "Application", 10, 100, SST_AUTOMATIC,
            &scrStartScriptInterface, &scrStopScriptInterface)

namespace {
IScriptInterface *scr_psiInterface = nullptr;
ScrCreateInterfaceFunction *scr_pfCreateInterface = nullptr;
CDynamicLoader *scr_pdlModule = nullptr;

void *ExportOf(CDynamicLoader &dl, const char *strName) {
  void *pv = dl.GetSymbol(strName);
  if (pv == nullptr) {
    excThrowF(strTranslate("ZODUScript.NoExport=Module %1 has no export %2."), SCR_LANGUAGE_MODULE, strName);
  }
  return pv;
}

// The interface must be deleted before this, because its code, the destructor included, belongs to
// the module. The creation function points into the module too, so it is cleared along with it.
void UnloadModule(void) {
  delete scr_pdlModule;
  scr_pdlModule = nullptr;
  scr_pfCreateInterface = nullptr;
}

void TickInterface(void *) {
  if (CODEGUARD_FAILS(scr_psiInterface != nullptr)) return;
  scr_psiInterface->Tick();
}
}  // namespace

IScriptInterface *scrGetLuaInterface(void) { return scr_psiInterface; }

void scrLoadLuaInterface(void) {
  if (scr_psiInterface != nullptr) return;
  try {
    if (scr_pdlModule == nullptr) scr_pdlModule = new CDynamicLoader;
    scr_pdlModule->Load(SCR_LANGUAGE_MODULE);
    // The module is initialised before its creation function is looked up and called; a missing
    // export throws and ends in the handler below.
    reinterpret_cast<ScrInitializeModuleFunction *>(ExportOf(*scr_pdlModule, "scrInitializeModule"))();
    scr_pfCreateInterface =
        reinterpret_cast<ScrCreateInterfaceFunction *>(ExportOf(*scr_pdlModule, "scrCreateInterface"));
    IScriptInterface *psi = scr_pfCreateInterface();
    if (psi == nullptr) {
      excThrowF(strTranslate("ZODUScript.NoInterface=Module %1 created no interface."), SCR_LANGUAGE_MODULE);
    }
    // The pointer is stored before Initialize, so that the handler finds the object and deletes it
    // when Initialize throws.
    scr_psiInterface = psi;
    psi->Initialize();
  } catch (const CException &ex) {
    // The interface is optional: the system goes on without it.
    conError("%1\n", ex.GetMessage());
    if (scr_psiInterface != nullptr) {
      delete scr_psiInterface;
      scr_psiInterface = nullptr;
    }
    UnloadModule();
  }
}

INDEX scrCallLuaInterface(intptr_t iArgument0, intptr_t iArgument1) {
  if (CODEGUARD_FAILS(scr_psiInterface != nullptr)) return 0;
  return scr_psiInterface->Call(iArgument0, iArgument1);
}

void scrStartScriptInterface(void) {
  // From here on configuration sections run as commands of the machine.
  scrInstallConfigurationHooks();
  scrLoadLuaInterface();
  timAddTickHandler(&TickInterface, nullptr);
}

void scrStopScriptInterface(void) {
  scrRemoveConfigurationHooks();
  timRemoveTickHandler(&TickInterface, nullptr);
  if (scr_psiInterface != nullptr) {
    // Shutdown runs while the object and its module are both still there.
    scr_psiInterface->Shutdown();
    delete scr_psiInterface;
    scr_psiInterface = nullptr;
  }
  UnloadModule();
}
