#pragma once
// Short strings in streams: a 16-bit little-endian length, then that many
// bytes of UTF-8 text, without terminator or padding.

#include "core/types.h"

class CStream;
class CString;
class IDENT;

// The longest text a short string holds.
constexpr SLONG STR_SHORT_STRING_MAX = 0xFFFF;

// Writes the text as a short string. A longer text would read back cut, so it
// is refused with the stream's CFileException and nothing is written.
void strWriteShortString(CStream &strm, const CHAR *strText);
// Reads one short string into the text; the text stays as it was when the
// stream ends first (the stream's CFileException).
void strReadShortString(CStream &strm, CString &strText);
// Reads one short string as an identifier, as IDENT::FromText of its text.
IDENT strReadShortIdent(CStream &strm);
