#pragma once
// Paths in the installer's log and console lines as the pages show them:
// the native form, never the engine's "$/..." one.

#include "core/strings/string.h"
#include "core/types.h"

// The path (virtual "$/...", or native) quoted for a log line, native.
CString insQuotedPath(const CHAR *strPath);
// A message with every path in the engine's form made native: where one
// begins (at the start, or after a space, a bracket or a quote), the "$"
// goes.
CString insWithNativePaths(const CHAR *strMessage);
