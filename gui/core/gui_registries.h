#pragma once
// The GUI's registries of named values.

#include "core/ident/ident.h"

// The value of the first record with the identifier; unregistered: an error
// line and 0.
FLOAT guiGetRegisteredValue(IDENT idValue);
// Stores the value in the first record with the identifier; unregistered:
// nothing.
void guiSetRegisteredValue(IDENT idValue, FLOAT fValue);
