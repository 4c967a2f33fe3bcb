#pragma once
// The identifier of a text, as tests write them: Id("Name"). One shared
// definition, so test files that are compiled together in one unit do not
// each bring a file-local copy that would clash.

#include "core/ident/ident.h"

inline IDENT Id(const char *str) { return IDENT::FromText(str); }
