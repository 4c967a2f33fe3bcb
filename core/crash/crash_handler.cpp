#include "core/crash/crash_handler.h"

#include <cstring>

#include "core/crash/crash_report.h"
#include "os/os_crash.h"

BOOL dbg_bStealthMode = FALSE;
CrhScriptStackHook crh_pfScriptStackHook = nullptr;

namespace {
char crh_strReportFileName[CRH_NAME_SIZE] = "Crash.rpt";
char crh_strVersion[CRH_NAME_SIZE] = "";

void CopyCut(char *strTo, size_t ctSize, const char *strFrom) {
  size_t ct = std::strlen(strFrom);
  if (ct >= ctSize) ct = ctSize - 1;
  std::memcpy(strTo, strFrom, ct);
  strTo[ct] = 0;
}
}  // namespace

void crhMakeReportFileName(const char *strExecutable, char (&strReport)[CRH_NAME_SIZE]) {
  static const char strDefault[] = "Crash.rpt";
  const size_t ctPath = std::strlen(strExecutable);
  const char *pchSlash = std::strrchr(strExecutable, '/');
  const char *pchFileName = pchSlash != nullptr ? pchSlash + 1 : strExecutable;
  // A dot that starts the file name (a hidden file) is not an extension.
  const char *pchDot = std::strrchr(pchFileName, '.');
  if (pchDot == pchFileName) pchDot = nullptr;
  size_t ctStem = pchDot != nullptr ? size_t(pchDot - strExecutable) : ctPath;
  // An executable that is itself named ".rpt" keeps its name and gets ".rpt"
  // appended, so the report never overwrites it.
  if (pchDot != nullptr && std::strcmp(pchDot, ".rpt") == 0) ctStem = ctPath;
  if (*pchFileName == 0 || ctStem + 4 >= CRH_NAME_SIZE) {
    CopyCut(strReport, CRH_NAME_SIZE, strDefault);
    return;
  }
  std::memcpy(strReport, strExecutable, ctStem);
  std::memcpy(strReport + ctStem, ".rpt", 5);
}

void crhInstallCrashHandler(void) {
  char strExecutable[CRH_NAME_SIZE * 4];
  if (osGetExecutablePathSafe(strExecutable, sizeof(strExecutable))) {
    crhMakeReportFileName(strExecutable, crh_strReportFileName);
  }
  osInstallCrashSignals(crhHandleCrash);
}

void crhRestoreExceptionFilter(void) { osRestoreCrashSignals(); }

void crhSetScriptStackHook(CrhScriptStackHook pfHook) { crh_pfScriptStackHook = pfHook; }

void crhSetVersionText(const char *strVersion) {
  CopyCut(crh_strVersion, sizeof(crh_strVersion), strVersion != nullptr ? strVersion : "");
}

const char *crhGetVersionText(void) { return crh_strVersion; }

const char *crhGetReportFileName(void) { return crh_strReportFileName; }

void crhSetReportFileName(const char *strFileName) {
  CopyCut(crh_strReportFileName, sizeof(crh_strReportFileName), strFileName != nullptr ? strFileName : "");
}

BOOL crhGetModuleOfAddress(const void *pvAddress, char (&strName)[CRH_NAME_SIZE], ULONG &ulSection,
                           UQUAD &uqOffset) {
  return osFindModuleOfAddress(reinterpret_cast<UQUAD>(pvAddress), strName, CRH_NAME_SIZE, ulSection,
                               uqOffset);
}
