/*
 * Resolves each call in OS_XCB_CALLS by its own name with dlsym, so the pointers are good only
 * between a successful Load and Unload; one missing symbol closes the library again.
 */
#include "os/os_xcb.h"

#include <dlfcn.h>

bool OsXcb::Load(void) {
  Unload();
  ox_pvLibrary = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (ox_pvLibrary == nullptr) return false;
  bool bAll = true;
#define OS_XCB_LOAD(name)                                                 \
  name = reinterpret_cast<decltype(&::name)>(dlsym(ox_pvLibrary, #name)); \
  bAll = bAll && name != nullptr;
  OS_XCB_CALLS(OS_XCB_LOAD)
#undef OS_XCB_LOAD
  if (!bAll) Unload();
  return bAll;
}

void OsXcb::Unload(void) {
  if (ox_pvLibrary != nullptr) dlclose(ox_pvLibrary);
  ox_pvLibrary = nullptr;
}
