#include "core/modules/dynamic_module.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declarations.h"
#include "core/meta/types/meta_global.h"
#include "core/modules/module.h"
#include "core/modules/service.h"
#include "core/paths/paths.h"
#include "core/threads/thread_list.h"

using QuorvelEngine::CSimpleException;

namespace {
// The module of the name that the start-up entry created; a module of that
// name from an earlier load of the file is emptied and stays behind.
CModule *FindModuleCreatedSince(INDEX ctModulesBefore, const CString &strName) {
  const IDENT idName = IDENT::FromText(strName.Text());
  for (INDEX i = modGetModuleCount() - 1; i >= ctModulesBefore; i--) {
    CModule *pmod = modGetModule(i);
    if (pmod->mod_idName == idName) return pmod;
  }
  return nullptr;
}
}  // namespace

CDynamicModuleFile::~CDynamicModuleFile() {
  if (dmf_pfCleanup != nullptr) dmf_pfCleanup(this);
  if (dmf_pmodModule != nullptr) {
    svcStopModuleServices(dmf_pmodModule);
    mdUnregisterModuleGlobals(dmf_pmodModule);
    // Nothing may find the module's types once its code is gone; a later
    // load of the file reads its declarations and registers them again.
    mdUnregisterModuleTypes(dmf_pmodModule);
    mdForgetModuleDeclarations(dmf_pmodModule->mod_idName.GetText());
  }
  // The base part leaves the stock and deletes the file's resources after
  // this; the library stays mapped (see osLoadLibrary), so resources whose
  // code lives in it can still be destroyed.
  dmf_dlLoader.Unload();
}

CDynamicModuleFile *modLoadModuleFile(CStream &strm) {
  // Module start-ups register metadata and start services, which only the
  // main thread may do.
  if (thrGetCurrentThreadID() != thrGetMainThreadID()) {
    throw CSimpleException("Resources from module files must be obtained with resObtainFromModule_t() function.");
  }
  // Charged to its own type, the one its deletion books the free against.
  CDynamicModuleFile *pdmf = new (mdGetType<CDynamicModuleFile>()) CDynamicModuleFile();
  try {
    const CString strPath = strm.GetDescription();
    pdmf->dmf_dlLoader.Load(strPath);
    const CString strName = strGetFileName(strPath);
    pdmf->dmf_pfStartup =
        reinterpret_cast<ModuleEntryFunction>(pdmf->dmf_dlLoader.GetSymbol(strName + MOD_STARTUP_SUFFIX));
    pdmf->dmf_pfCleanup =
        reinterpret_cast<ModuleEntryFunction>(pdmf->dmf_dlLoader.GetSymbol(strName + MOD_CLEANUP_SUFFIX));
    if (pdmf->dmf_pfStartup == nullptr) {
      excThrowF(strTranslate("ZODUDynamicLoader.SymbolNotFound=Symbol %1 not found!"),
                strFmt(strName + MOD_STARTUP_SUFFIX, "q"));
    }
    const INDEX ctModulesBefore = modGetModuleCount();
    pdmf->dmf_pfStartup(pdmf);

    CModule *pmod = FindModuleCreatedSince(ctModulesBefore, strName);
    if (pmod != nullptr) {
      pdmf->dmf_pmodModule = pmod;
      svcStartModuleServices(pmod);
    } else {
      conWarning("Can't start services for '%1' module.\n", strPath);
    }
  } catch (...) {
    memDeleteObject(pdmf);
    throw;
  }
  return pdmf;
}
