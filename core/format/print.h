#pragma once
// Formatting into a CString and scanning a text with the typed "%1" engines.

#include "core/format/format_args.h"
#include "core/strings/string.h"

// The template formatted with the argument list. Failed placeholders leave no
// trace and are not reported.
CString strPrintFV(const char *strTemplate, const FormatArgList &fal);

template <typename... Args> inline CString strPrintF(const char *strTemplate, const Args &...args) {
  const auto faa = fmtMakeArgs(args...);
  return strPrintFV(strTemplate, faa.List());
}

// Scans a zero-terminated text: the number of characters consumed, or -1 when
// the scan failed.
INDEX strScanFV(const char *strText, const char *strTemplate, const FormatArgList &fal);

template <typename... Args> inline INDEX strScanF(const char *strText, const char *strTemplate, const Args &...args) {
  const auto faa = fmtMakeOutArgs(args...);
  return strScanFV(strText, strTemplate, faa.List());
}
