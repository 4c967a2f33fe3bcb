#include "core/log/log_stream.h"

#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/paths/paths.h"
#include "os/os_file.h"

#include <cerrno>

FILE *conOpenLogStream(const CString &strPath, const char *strMode, SLONG &slError) {
  // Log paths are virtual; a path that is already native (the reports
  // beside the executable) is taken as it is.
  const CString strVirtual = strPath.CharAt(0) == '/' ? strConcat("$", strPath) : strPath;
  filCreateDirectoryPath(strGetPath(strVirtual));
  const CString strNative = filGetDiskPath(strVirtual);
  if (strNative.IsEmpty()) {
    slError = ENOENT;
    return nullptr;
  }
  return osFileOpenStreamNoFollow(strNative.Text(), strMode, slError);
}
