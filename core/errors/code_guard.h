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

namespace QuorvelEngine {
// True when the precondition fails; reports only the first failure of a site.
// The site counts as reported before the report runs, so a site that the
// report itself reaches cannot recurse.
inline bool cgFails(bool bHolds, BOOL &bReported) {
  if (bHolds) return false;
  if (!bReported) {
    bReported = TRUE;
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
