/*
 * Opens shared libraries by absolute path and looks up their symbols through the system's dynamic
 * loader.
 */
#include "os/os_dynamic_library.h"

#include <dlfcn.h>

void *osLoadLibrary(const char *strPath, std::string &strError) {
  strError.clear();
  if (strPath == nullptr || strPath[0] != '/') {
    strError = "not an absolute path";
    return nullptr;
  }
  // Clears any older error, so the text read after a failed dlopen belongs to this call.
  dlerror();
  void *pvLibrary = dlopen(strPath, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (pvLibrary == nullptr) {
    const char *strText = dlerror();
    strError = strText != nullptr ? strText : "cannot load library";
  }
  return pvLibrary;
}

void *osGetLibrarySymbol(void *pvLibrary, const char *strName) {
  if (pvLibrary == nullptr || strName == nullptr) return nullptr;
  return dlsym(pvLibrary, strName);
}

void osFreeLibrary(void *pvLibrary) {
  if (pvLibrary != nullptr) dlclose(pvLibrary);
}
