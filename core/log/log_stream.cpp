#include "core/log/log_stream.h"

#include <filesystem>
#include <system_error>

FILE *conOpenLogStream(const CString &strPath, const char *strMode) {
  const std::filesystem::path pathFile(strPath.Text());
  if (pathFile.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(pathFile.parent_path(), ec);
  }
  return std::fopen(strPath.Text(), strMode);
}
