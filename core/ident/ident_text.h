#pragma once
// The identifier of a literal name, as code that asks for many by name writes
// them: Id("Control.TreeGrid"). One definition for every file, so that files
// compiled together in one unit never bring clashing copies.

#include "core/ident/ident.h"

inline IDENT Id(const char *str) { return IDENT::FromText(str); }
