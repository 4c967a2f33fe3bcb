#pragma once
// The structure hash of a data type: a CRC-32 over everything that decides how
// its values are laid out (names of members, captions and identifiers do not
// count). It depends only on the declarations, never on addresses or on the
// order in which code was linked, so it is the same from run to run and from
// build to build.

#include "core/types.h"

class CDataType;
class CDataTypeRef;

// The standard reflected CRC-32 register update over bytes; start the
// register at 0xFFFFFFFF and complement it at the end.
ULONG mdUpdateCRC(ULONG ulRegister, const void *pvBytes, size_t ctBytes);

// The type's hash, computed on first use and kept in its record; 0 for null.
// Linking calls it for every type it links. While a type is being hashed its
// record holds the running value, which ends cycles through it.
ULONG mdGetTypeHash(CDataType *pdt);
// The hash of the resolved type; 0 for a reference that does not resolve.
ULONG mdGetTypeHash(const CDataTypeRef &dtr);
