#pragma once
// Matching stored types with the running program's types: member by member
// for structures, so that files written before members were added, removed,
// renamed or retyped stay readable, and refusing differences that a class's
// format number does not announce.

#include "core/types.h"

class CDataType;

// The EditDataStripped value of the file whose types are being matched.
extern BOOL md_bMatchingStrippedFile;

// Matches a stored type, and what it is built on, with its current type; marks
// it (DTF_LINKED) so that it is matched once. Throws the translated
// file-format or format-numbering error when a structure differs from its
// current type while its format number does not say that it is older.
void mdMatchStoredType(CDataType *pdtStored);
// Matches every stored type of the loader's table.
void mdMatchStoredTypes(void);
// TRUE when a value stored as the first type can be read into the second.
BOOL mdAreTypesCompatible(CDataType *pdtStored, CDataType *pdtCurrent);
