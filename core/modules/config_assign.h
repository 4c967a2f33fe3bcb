#pragma once
// Console-variable assignments of a configuration section made directly
// through the meta globals, for as long as no script machine runs the
// sections: "name = constant;" statements, a sign allowed before numbers.

#include "core/strings/string.h"

// Each malformed statement is logged with the file and its line, and the
// statements after it still apply. The body's first character stands on the
// given line of the file.
void cfgAssignDirectly(const CString &strBody, const CString &strFile, SLONG slFirstLine);
