#include "installer/actions/linked_names.h"

#include "core/files/virtual_paths.h"
#include "core/format/translate.h"
#include "installer/actions/install_action.h"
#include "os/os_file.h"

#include <cerrno>

CString insLinkedNameWords(void) {
  return strTranslate(
      "ZODUInstaller.ErrorLinkedName=A symbolic link has this name; the installer writes nothing through it.");
}

void insRefuseLinkAt(const CHAR *strPath) {
  const CString strNative = filVirtualToNativePath(strPath);
  OsFileInfo ofi;
  if (osGetFileInfo(strNative, ofi, FALSE) == 0 && ofi.ofi_bSymlink) {
    insThrowFileError("ZODUInstaller.FileErrorOwnFile=Refusing the installer's own file", strNative, ELOOP);
  }
}
