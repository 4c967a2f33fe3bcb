#include "core/errors/code_guard.h"

#include "core/errors/report_file.h"
#include "core/log/console.h"

DbgStackDumpFunction dbg_pfDumpCodeGuardStack = nullptr;

void dbgReportCodeGuard(void) {
  conError("Code guard was activated due to application malfunction. Please report.\n");
  const CString strReport = dbgMakeReportFileName(dbgGetExecutablePath().Text(), "_CodeGuard.rpt");
  if (dbg_pfDumpCodeGuardStack != nullptr) dbg_pfDumpCodeGuardStack(strReport.Text());
}
