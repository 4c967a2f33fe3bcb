#include "core/log/log_stream.h"

#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/paths/paths.h"

FILE *conOpenLogStream(const CString &strPath, const char *strMode) {
  // Log paths are virtual; a path that is already native (the reports
  // beside the executable) is taken as it is.
  const CString strVirtual = strPath.CharAt(0) == '/' ? strConcat("$", strPath) : strPath;
  filCreateDirectoryPath(strGetPath(strVirtual));
  const CString strNative = filGetDiskPath(strVirtual);
  if (strNative.IsEmpty()) return nullptr;
  return std::fopen(strNative.Text(), strMode);
}
