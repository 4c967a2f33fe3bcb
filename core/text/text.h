#pragma once
// Text primitives on zero-terminated 8-bit texts and UTF-16 texts. They work
// byte by byte (unit by unit); the no-case forms fold ASCII letters only
// (UTF-16: the letters up to U+050F). A null text is a violated precondition:
// it is reported through the code guard and treated as the empty text.

#include "core/text/char_class.h"
#include "core/text/compare.h"
#include "core/text/hash.h"
#include "core/text/search.h"
#include "core/text/utf8.h"
#include "core/text/wildcard.h"

BOOL strIsEmpty(const CHAR *str);
BOOL strIsWideEmpty(const WCHAR *wstr);
INDEX strLen(const CHAR *str);
INDEX strWideLen(const WCHAR *wstr);

// The character at an index; 0 when the index is negative or at or past the end.
CHAR strCharAt(const CHAR *str, INDEX i);
// The address of the character at an index, the terminator's included; null
// when the index is negative or past the terminator.
const CHAR *strPointerAt(const CHAR *str, INDEX i);
