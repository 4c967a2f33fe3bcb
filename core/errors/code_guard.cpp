#include "core/errors/code_guard.h"

#include "core/crash/crash_handler.h"
#include "core/errors/report_file.h"
#include "core/log/console.h"

#include <atomic>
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

namespace {
// The sites that reported, in the order they did; no allocation and no lock,
// since a report may come from anywhere. Sites beyond the room stay reported.
constexpr INDEX CG_NOTED_SITES = 8192;
constinit std::atomic<BOOL *> cg_apbNoted[CG_NOTED_SITES] = {};
constinit std::atomic<INDEX> cg_ctNoted{0};
}  // namespace

void dbgNoteCodeGuardSite(BOOL &bReported) {
  const INDEX i = cg_ctNoted.fetch_add(1, std::memory_order_relaxed);
  if (i < CG_NOTED_SITES) cg_apbNoted[i].store(&bReported, std::memory_order_relaxed);
}

void dbgForgetCodeGuardReports(void) {
  INDEX ct = cg_ctNoted.exchange(0, std::memory_order_relaxed);
  if (ct > CG_NOTED_SITES) ct = CG_NOTED_SITES;
  for (INDEX i = 0; i < ct; i++) {
    BOOL *pbReported = cg_apbNoted[i].exchange(nullptr, std::memory_order_relaxed);
    if (pbReported != nullptr) *pbReported = FALSE;
  }
}
