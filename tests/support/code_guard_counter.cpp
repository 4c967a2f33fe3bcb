/*
 * Counts code-guard reports by hooking the console's line end, where each finished line is
 * compared with the start of the guard's message.
 */
#include "tests/support/code_guard_counter.h"

#include <cstring>

#include "core/log/console.h"

namespace {
// The line the code guard logs when it is activated.
constexpr const char *CGC_REPORT_LINE = "Code guard was activated";
}  // namespace

CCodeGuardCounter::CCodeGuardCounter(void) {
  // Read before enabling, so that the destructor switches handlers off only if they were off here.
  cgc_bHandlersWereOn = conAreLineHandlersEnabled();
  conAddLineHandler(&CCodeGuardCounter::OnLine, this);
  conEnableLineHandlers();
}

CCodeGuardCounter::~CCodeGuardCounter(void) {
  conRemoveLineHandler(&CCodeGuardCounter::OnLine, this);
  if (!cgc_bHandlersWereOn) conDisableLineHandlers();
}

void CCodeGuardCounter::OnLine(void *pvCounter) {
  ULONG ulType = 0;
  CString strText;
  conGetHistoryLine(0, ulType, strText);
  if (std::strncmp(strText.Text(), CGC_REPORT_LINE, std::strlen(CGC_REPORT_LINE)) == 0) {
    static_cast<CCodeGuardCounter *>(pvCounter)->cgc_ctReports++;
  }
}
