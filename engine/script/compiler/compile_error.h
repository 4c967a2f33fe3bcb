#pragma once
// Compile errors: the message with the current source file and line,
// printed on the console and thrown; the compilation no longer succeeds.

#include "core/format/print.h"

[[noreturn]] void sccReportError(const CHAR *strMessage);

template <typename... Args> [[noreturn]] inline void sccError(const CHAR *strFormat, const Args &...args) {
  sccReportError(strPrintF(strFormat, args...).Text());
}
