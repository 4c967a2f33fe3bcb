#pragma once
// Lists of wildcard patterns joined by one separator character, such as
// "*.tga;*.tex;-Thumb*", where a pattern that begins with "-" excludes.

#include "core/strings/string.h"

// Returns the text before the first separator and removes it, separator
// included, from the list; without a separator the whole list, leaving it empty.
CString strCutToken(CString &strList, CHAR chSeparator);

// True when the list includes the name (wildcards without case). An exclusion
// that matches wins over any inclusion; exclusions alone include every other
// name; an empty token ends the list.
BOOL strMatchesPatternList(const char *strName, const char *strPatterns, CHAR chSeparator);
