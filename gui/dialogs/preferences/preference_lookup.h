#pragma once
// The object a registered preference section holds now. Sections go with
// every stop of the GUI's preferences, so code that keeps the object its
// set-up was handed checks it against this before use.

#include "core/ident/ident.h"

class CBasePreferences;

// Null while the preferences do not run or the module has no such section.
CBasePreferences *guiFindSectionPreferences(const char *strModule, IDENT idSection);
