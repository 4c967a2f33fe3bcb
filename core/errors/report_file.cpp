/*
 * Builds the paths of report and log files from the executable's path, a configured folder or the
 * user's environment. The folder set at start is held in one static string that the getter returns
 * by value.
 */
#include "core/errors/report_file.h"

#include "os/os_crash.h"
#include "os/os_environment.h"

#include <cstring>
#include <string>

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
  // Counted from the start of the path, so the folder is kept: "/a.b/Setup.exe" has a stem of 10
  // characters, "/a.b/Setup".
  const INDEX ctStem = INDEX(pchDot != nullptr ? pchDot - strExecutable : std::strlen(strExecutable));
  return strLeft(strExecutable, ctStem) + strSuffix;
}

namespace {
CString &ReportFolder(void) {
  static CString str;
  return str;
}
}  // namespace

void dbgSetReportFolder(const CString &strFolder) { ReportFolder() = strFolder; }

CString dbgGetReportFolder(void) { return ReportFolder(); }

CString dbgGetUserLogFolder(void) {
  const char *strState = osGetEnv("XDG_STATE_HOME");
  // An empty or relative XDG_STATE_HOME is ignored in favour of the home folder.
  std::string str = strState != nullptr && strState[0] == '/' ? std::string(strState)
                                                               : osGetHomeFolder() + "/.local/state";
  if (str.back() != '/') str += '/';
  return CString((str + "quorvel/").c_str());
}
