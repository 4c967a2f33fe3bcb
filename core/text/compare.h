#pragma once
// Three-way comparison of texts: -1, 0 or 1. Bytes compare as unsigned
// 8-bit values (after ASCII case folding in the no-case forms), so every
// comparison is a strict weak order: bytes from 0x80 sort after every ASCII
// character and a text sorts before every longer text it begins.

#include "core/text/char_class.h"

INDEX strCompare(const CHAR *strA, const CHAR *strB);
INDEX strCompareNoCase(const CHAR *strA, const CHAR *strB);
// UTF-16 units compare unsigned after folding through the wide lower-case table.
INDEX strCompareWideNoCase(const WCHAR *wstrA, const WCHAR *wstrB);

// 0 when the text begins (ends) with the part; -1 when the text runs out first.
INDEX strComparePrefix(const CHAR *str, const CHAR *strPrefix);
INDEX strComparePrefixNoCase(const CHAR *str, const CHAR *strPrefix);
INDEX strCompareSuffixNoCase(const CHAR *str, const CHAR *strSuffix);

// An empty part always matches.
BOOL strHasPrefix(const CHAR *str, const CHAR *strPrefix);  // no case
BOOL strHasPrefixExact(const CHAR *str, const CHAR *strPrefix);
BOOL strHasSuffix(const CHAR *str, const CHAR *strSuffix);  // no case
