#pragma once
// Strings in binary streams: a 32-bit little-endian length, then the bytes
// (UTF-16 units for wide strings, little-endian) without terminator.

#include "core/files/stream.h"
#include "core/strings/wstring.h"

CStream &operator<<(CStream &strm, const CString &str);
// A length that is not valid (2^31 or more) throws a CFileException.
CStream &operator>>(CStream &strm, CString &str);
CStream &operator<<(CStream &strm, const CWString &wstr);
CStream &operator>>(CStream &strm, CWString &wstr);
