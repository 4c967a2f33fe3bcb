#pragma once
// The built-in data types: the descriptions of the type system's own records,
// the strings, the numbers and their aliases, identifiers, void, the unknown
// type, the core classes that every module's declarations refer to, and the
// platform enumeration. Registered before any declaration block is read.
//
// Type getters: mdGetType<T>() gives the record of a built-in C++ type (the
// numbers by their own names: SLONG, not its aliases INDEX, BOOL or PIX); the
// two types without a C++ type have getters of their own.
//
// The read, skip, write and measure slots of the built-in operation tables are
// left empty here: the metadata files fill them, as they fill the assign slot
// of "CMetaHandle", which copies through the clone pairs of a copy.

#include "core/types.h"

class CDataType;

// Registers the built-in types in their fixed order; a second call does
// nothing.
void mdRegisterBuiltInTypes(void);

// The registry's single "void" and "Unknown" records; null before the
// built-in types are registered.
CDataType *mdGetVoidType(void);
CDataType *mdGetUnknownType(void);
