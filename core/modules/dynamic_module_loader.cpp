#include "core/modules/dynamic_module_loader.h"

#include <new>
#include <string>

#include "core/errors/exception.h"
#include "core/files/virtual_paths.h"
#include "core/format/translate.h"
#include "core/memory/memory.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "os/os_dynamic_library.h"

namespace {
// A module file's name may reach here from files and settings: anything but
// a plain name in "Bin/" could make the system load a library from
// elsewhere, so it is refused before anything is looked up or loaded.
void CheckModulePath(const char *strVirtualPath) {
  const BOOL bInBin = strCompareNoCase(strGetPath(strVirtualPath), "Bin/") == 0;
  const BOOL bModule = strCompareNoCase(strGetFileExt(strVirtualPath), ".module") == 0;
  if (!bInBin || !bModule || strGetFileName(strVirtualPath).Length() == 0) {
    excThrowF(strTranslate("ZODUDynamicLoader.InvalidModulePath=Invalid module file name %1!"),
              strFmt(strVirtualPath, "q"));
  }
}
}  // namespace

CDynamicLoaderImp::~CDynamicLoaderImp(void) { Unload(); }

void CDynamicLoaderImp::Load(const char *strVirtualPath) {
  if (strVirtualPath == nullptr) strVirtualPath = "";
  // A library asked for by its native name ("$name.dll") may be linked into
  // the executable: it is then found by its file name, and nothing is loaded
  // from the path. Every other library file must come from "Bin/".
  if (strVirtualPath[0] == '$' &&
      CStaticSymbol::Find(strGetFileName(strVirtualPath + 1) + MOD_STARTUP_SUFFIX) != nullptr) {
    return;
  }
  CheckModulePath(strVirtualPath);
  const CString strName = strGetFileName(strVirtualPath);
  if (CStaticSymbol::Find(strName + MOD_STARTUP_SUFFIX) != nullptr) return;

  Unload();
  const CString strNative = filVirtualToNativePath(strVirtualPath);
  std::string strError;
  dli_pvLibrary = osLoadLibrary(strNative, strError);
  if (dli_pvLibrary == nullptr) {
    excThrowF(strTranslate("ZODUDynamicLoader.ModuleNotFound=Dynamic module %1 not found!"), strFmt(strNative, "q"));
  }
}

void CDynamicLoaderImp::Unload(void) {
  if (dli_pvLibrary == nullptr) return;
  osFreeLibrary(dli_pvLibrary);
  dli_pvLibrary = nullptr;
}

void *CDynamicLoaderImp::GetSymbol(const char *strName) {
  if (strName == nullptr) strName = "";
  if (dli_pvLibrary == nullptr) return CStaticSymbol::Find(strName);
  void *pvAddress = osGetLibrarySymbol(dli_pvLibrary, strName);
  if (pvAddress == nullptr) {
    excThrowF(strTranslate("ZODUDynamicLoader.SymbolNotFound=Symbol %1 not found!"), strFmt(strName, "q"));
  }
  return pvAddress;
}

BOOL CDynamicLoaderImp::IsLoaded(void) { return dli_pvLibrary != nullptr; }

// The implementation lives in the engine heap, as every object of the system.
CDynamicLoader::CDynamicLoader(void)
    : dl_pimp(new (memAllocate(sizeof(CDynamicLoaderImp), nullptr)) CDynamicLoaderImp()) {}

CDynamicLoader::~CDynamicLoader(void) {
  dl_pimp->~CDynamicLoaderImp();
  memFree(dl_pimp);
}
