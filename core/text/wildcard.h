#pragma once
// Wildcard matching of a whole text: "*" is any run of characters (also none),
// "?" exactly one character, "\" before "*" or "?" makes it literal (before
// anything else it is a literal backslash). The match gives up, as a mismatch,
// after a fixed number of steps, so a hostile pattern cannot stall the caller.

#include "core/types.h"

constexpr INDEX STR_WILDCARD_MAX_STEPS = 200;

BOOL strMatchWildcards(const CHAR *str, const CHAR *strPattern);  // no case
BOOL strMatchWildcardsExact(const CHAR *str, const CHAR *strPattern);
