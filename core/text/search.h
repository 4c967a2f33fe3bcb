#pragma once
// Searches in texts. Results are indexes from 0, or -1 when nothing is found.
// The no-case forms match two characters when their ASCII lower cases agree.

#include "core/types.h"

INDEX strFindChar(const CHAR *str, CHAR ch);  // no case
INDEX strFindCharExact(const CHAR *str, CHAR ch);
INDEX strFindCharReverse(const CHAR *str, CHAR ch);  // no case, last index

// -1 when the pattern is empty or longer than the text.
INDEX strFindSubstring(const CHAR *str, const CHAR *strPattern);  // no case
INDEX strFindSubstringExact(const CHAR *str, const CHAR *strPattern);
INDEX strFindSubstringReverse(const CHAR *str, const CHAR *strPattern);  // no case, last start

// First index whose character is in the set (an empty set finds nothing), and
// first (last) index whose character is not (an empty set: every character).
INDEX strFindFirstOf(const CHAR *str, const CHAR *strSet);
INDEX strFindFirstNotOf(const CHAR *str, const CHAR *strSet);
INDEX strFindLastNotOf(const CHAR *str, const CHAR *strSet);
