#include "core/errors/code_guard.h"

#include "core/crash/crash_handler.h"
#include "core/errors/report_file.h"
#include "core/log/console.h"

#include <cstring>

void dbgReportCodeGuard(void) {
  conError("Code guard was activated due to application malfunction. Please report.\n");
  const CString strExecutable = dbgGetExecutablePath();
  CString strReport = dbgMakeReportFileName(strExecutable.Text(), "_CodeGuard.rpt");
  const CString strFolder = dbgGetReportFolder();
  if (!strFolder.IsEmpty()) {
    const char *pchSlash = std::strrchr(strReport.Text(), '/');
    strReport = strFolder + (pchSlash != nullptr ? pchSlash + 1 : strReport.Text());
  }
  crhDumpStack(strReport.Text());
}
