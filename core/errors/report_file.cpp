#include "core/errors/report_file.h"

#include "os/os_crash.h"

#include <cstring>

CString dbgGetExecutablePath(void) {
  // Read through the OS layer until the application run records the path.
  char achPath[4096];
  if (!osGetExecutablePathSafe(achPath, sizeof(achPath))) return CString();
  return CString(achPath);
}

CString dbgMakeReportFileName(const char *strExecutable, const char *strSuffix) {
  const char *pchSlash = std::strrchr(strExecutable, '/');
  const char *pchFileName = pchSlash != nullptr ? pchSlash + 1 : strExecutable;
  const char *pchDot = std::strrchr(pchFileName, '.');
  const INDEX ctStem = INDEX(pchDot != nullptr ? pchDot - strExecutable : std::strlen(strExecutable));
  return strLeft(strExecutable, ctStem) + strSuffix;
}
