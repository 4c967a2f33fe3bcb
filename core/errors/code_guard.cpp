#include "core/errors/code_guard.h"

#include "core/crash/crash_handler.h"
#include "core/errors/report_file.h"
#include "core/log/console.h"

void dbgReportCodeGuard(void) {
  conError("Code guard was activated due to application malfunction. Please report.\n");
  const CString strReport = dbgMakeReportFileName(dbgGetExecutablePath().Text(), "_CodeGuard.rpt");
  crhDumpStack(strReport.Text());
}
