/*
 * Keeps the settings a crash report needs and connects the handler to the system's signals. The
 * report name and version text sit in static buffers filled ahead of a crash, so the handler can
 * read them without allocating. Installation forms the report name first and hooks the signals
 * last; the setters can replace either text, and CopyCut trims what is too long.
 */
#include "core/crash/crash_handler.h"

#include <cstring>

#include "core/crash/crash_report.h"
#include "core/errors/code_guard.h"
#include "core/errors/report_file.h"
#include "core/meta/types/declare.h"
#include "os/os_crash.h"

BOOL dbg_bStealthMode = FALSE;

namespace {
char crh_strReportFileName[CRH_NAME_SIZE] = "Crash.rpt";
char crh_strVersion[CRH_NAME_SIZE] = "";

void CopyCut(char *strTo, size_t ctSize, const char *strFrom) {
  size_t ct = std::strlen(strFrom);
  // ctSize must be at least 1: the subtraction would wrap on 0.
  if (ct >= ctSize) ct = ctSize - 1;
  std::memcpy(strTo, strFrom, ct);
  strTo[ct] = 0;
}
}  // namespace

void crhMakeReportFileName(const char *strExecutable, char (&strReport)[CRH_NAME_SIZE]) {
  const char *pchSlash = std::strrchr(strExecutable, '/');
  const char *pchFileName = pchSlash != nullptr ? pchSlash + 1 : strExecutable;
  CString strName = dbgMakeReportFileName(strExecutable, ".rpt");
  // An executable that is itself named ".rpt" gets ".rpt" appended, so the
  // report never overwrites it.
  if (strName == strExecutable) strName += ".rpt";
  // A path ending in "/" has no file name to build on. A 259-character result still fits with its
  // terminator; 260 falls back to the default.
  if (*pchFileName == 0 || strName.Length() >= INDEX(CRH_NAME_SIZE)) {
    CopyCut(strReport, CRH_NAME_SIZE, "Crash.rpt");
    return;
  }
  CopyCut(strReport, CRH_NAME_SIZE, strName.Text());
}

void crhInstallCrashHandler(void) {
  char strExecutable[CRH_NAME_SIZE * 4];
  // Must precede the signal hook, because forming the name uses CString, which the handler avoids.
  // If the path cannot be read, the current name stays.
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

BOOL crhGetModuleOfAddress(const void *pvAddress, char (&strName)[CRH_NAME_SIZE], ULONG &ulSection, UQUAD &uqOffset) {
  return osFindModuleOfAddress(reinterpret_cast<UQUAD>(pvAddress), strName, CRH_NAME_SIZE, ulSection, uqOffset);
}

// Console variables: the console and configuration files set them by name.
MD_DECLARATIONS(Core) { MD_VARIABLE(BOOL, dbg_bStealthMode, MGF_COMPLETION) }
