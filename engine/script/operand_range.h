#pragma once
// Operands whose field is 16 bits wide and has no wider form (members of
// this, string and identifier constants): a value that does not fit would
// silently address another cell, so it is a compile error instead.

#include "core/types.h"

struct CScriptSymbol;

// Whether the symbol's value fits a signed 16-bit field.
inline BOOL sccFitsWord(SLONG sl) { return sl >= -0x8000 && sl <= 0x7FFF; }

// Reports the compile error for a member (symbol kind 9), string (11) or
// identifier constant (12) whose value does not fit its 16-bit field, naming
// the member or the constant.
[[noreturn]] void sccReportOperandOutOfRange(const CScriptSymbol &sym);
