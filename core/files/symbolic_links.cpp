#include "core/files/symbolic_links.h"

#include "core/files/file_ops.h"
#include "core/strings/string.h"
#include "os/os_file.h"

BOOL filIsSymbolicLink(const CHAR *strPath) {
  CString strNative = filGetDiskPath(strPath);
  // With its final separator the system would look through the link.
  while (strNative.Length() > 1 && strNative.CharAt(strNative.Length() - 1) == '/') strDeleteTail(strNative, 1);
  if (strNative.IsEmpty()) return FALSE;
  OsFileInfo ofi;
  return osGetFileInfo(strNative, ofi, FALSE) == 0 && ofi.ofi_bSymlink;
}
