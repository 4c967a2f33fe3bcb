#include "core/modules/executable_path.h"

#include "core/files/virtual_paths.h"

CString filGetExecutablePath(void) {
  const CString strNative = filGetBinaryHardPath() + filGetBinaryName();
  // The empty native path would turn into the native root.
  if (strNative.IsEmpty()) return CString();
  return filNativeToVirtualPath(strNative);
}
