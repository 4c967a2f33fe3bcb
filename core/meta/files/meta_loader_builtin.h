#pragma once
// The read and skip operations of the built-in types (strings, translated
// strings, 32-bit integers, identifiers, type pointers, meta handles): each
// reads its stored form through the current reader with an empty label.

#include "core/meta/types/data_type_functions.h"

// Fills the read and skip slots of the built-in types' operation tables once
// the types are registered; later calls do nothing.
void mdInstallBuiltInReadOperations(void);

// Which built-in read an operation is, for readers that do the same in line:
// the 32-bit integer's (the value stored whole into an SLONG or ULONG) and
// the string's (into a CString, or the text of a CTransString).
enum EBuiltInRead { BIR_OTHER, BIR_INTEGER, BIR_STRING };
EBuiltInRead mdGetBuiltInRead(MetaValueFunction pfRead);
