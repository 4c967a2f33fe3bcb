#pragma once
// One character at a time between UTF-16 units and UTF-8 sequences. Units are
// encoded one by one (a surrogate pair becomes two three-byte sequences); no
// four-byte sequence is ever written.

#include "core/text/char_class.h"

// Bytes of the sequence that a lead byte starts: 1 below 0x80, 0 for a
// continuation byte, 2 for 110xxxxx, 3 for every lead from 0xE0 up.
INDEX strUTF8SequenceLength(CHAR chLead);

// Writes one to three bytes at iWrite and advances it.
void strEncodeUTF8Char(WCHAR wc, CHAR *strOut, INDEX &iWrite);

// Reads one unit at iRead and advances past what it used. Malformed, overlong
// and truncated sequences give the replacement character; the terminator is
// never passed, so a call on it gives 0.
WCHAR strDecodeUTF8Char(const CHAR *str, INDEX &iRead);

inline BOOL strIsHighSurrogate(WCHAR wc) { return wc >= 0xD800 && wc <= 0xDBFF; }
inline BOOL strIsLowSurrogate(WCHAR wc) { return wc >= 0xDC00 && wc <= 0xDFFF; }
