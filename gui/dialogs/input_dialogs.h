#pragma once
// The input dialogs: a line or block of text, or a number, asked under a
// prompt, run modally. Each answers TRUE when the user accepted; the value
// then holds what was entered and is otherwise left as it was.

#include "core/strings/string.h"
#include "core/types.h"

BOOL guiInputText(const CString &strTitle, const CString &strPrompt, CString &strValue, BOOL bMultiLine,
                  INDEX ctLines);
BOOL guiInputNumber(const CString &strTitle, const CString &strPrompt, FLOAT &fValue);
