#include "gui/dialogs/input_dialogs.h"

// Neutral until the input dialogs exist.
BOOL guiInputText(const CString &, const CString &, CString &, BOOL, INDEX) { return FALSE; }

// Neutral until the input dialogs exist.
BOOL guiInputNumber(const CString &, const CString &, FLOAT &) { return FALSE; }
