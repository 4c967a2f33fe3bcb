#pragma once
// Numeric codes turned into names and messages through code tables, and the
// system's text for an error code.

#include "core/format/print.h"

struct ErrorCode {
  SLONG ec_slCode;
  const char *ec_strName;
  const char *ec_strMessage;
};

// Constant data of its owner.
struct ErrorCodeTable {
  SLONG ect_ctCodes;
  const ErrorCode *ect_pecCodes;
};

// "?" without a table; the name of the first entry with the code; else the
// name for an unknown code.
const char *errGetErrorName(const ErrorCodeTable *pect, SLONG slCode);
// The message of the first entry with the code; else "Unknown error".
const char *errGetErrorMessage(const ErrorCodeTable *pect, SLONG slCode);
// The system's message text for an error code (errno).
CString errGetSystemErrorText(SLONG slCode);

// Raises the fatal error once: a second call (for example while the first
// one is being handled) does nothing and returns.
void errFatalErrorOnceV(const char *strFormat, const FormatArgList &fal);
template <typename... Args> inline void errFatalErrorOnce(const char *strFormat, const Args &...args) {
  const auto faa = fmtMakeArgs(args...);
  errFatalErrorOnceV(strFormat, faa.List());
}
