#pragma once
// The code guard: a violated precondition that must not stop the program is
// reported once per place in the code, and the caller returns its neutral
// result and goes on.
//
//   if (CODEGUARD_FAILS(pobj != nullptr)) return nullptr;

#include "core/types.h"

// Logs the activation and appends a stack report to the code-guard report
// file: in the report folder when one is set (dbgSetReportFolder), else beside
// the executable.
void dbgReportCodeGuard(void);

// Notes a site as reported, so that dbgForgetCodeGuardReports can find it.
void dbgNoteCodeGuardSite(BOOL &bReported);
// Lets every site that reported so far report its next failure again, as in
// a new process. Only the test runner calls it, before each test, so that a
// test sees the first failure of a site whatever ran before it in the same
// process; the program itself reports each site once per process.
void dbgForgetCodeGuardReports(void);

namespace QuorvelEngine {
// True when the precondition fails; reports only the first failure of a site.
// The site counts as reported before the report runs, so a site that the
// report itself reaches cannot recurse.
inline bool cgFails(bool bHolds, BOOL &bReported) {
  if (bHolds) return false;
  if (!bReported) {
    bReported = TRUE;
    dbgNoteCodeGuardSite(bReported);
    dbgReportCodeGuard();
  }
  return true;
}
}  // namespace QuorvelEngine

// Each expansion owns one static "reported" flag: the site.
#define CODEGUARD_FAILS(precondition)                   \
  ([](bool bHolds) {                                    \
    static BOOL bReported = FALSE;                      \
    return ::QuorvelEngine::cgFails(bHolds, bReported); \
  }(static_cast<bool>(precondition)))
