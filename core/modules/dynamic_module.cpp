#include "core/modules/dynamic_module.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/meta_global.h"
#include "core/modules/module.h"
#include "core/modules/service.h"
#include "core/paths/paths.h"
#include "core/threads/thread_list.h"

using QuorvelEngine::CSimpleException;

CDynamicModuleFile::~CDynamicModuleFile() {
  if (dmf_pfCleanup != nullptr) dmf_pfCleanup(this);
  if (dmf_pmodModule != nullptr) {
    svcStopModuleServices(dmf_pmodModule);
    mdUnregisterModuleGlobals(dmf_pmodModule);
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
    pdmf->dmf_pfStartup(pdmf);

    CModule *pmod = modFindModule(strName);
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
