#include "core/errors/code_guard.h"

#include <cstdio>

void dbgReportCodeGuard(void) {
  std::fputs("ERR:  Code guard was activated due to application malfunction. Please report.\n", stderr);
}
