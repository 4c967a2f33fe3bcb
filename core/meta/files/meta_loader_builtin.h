#pragma once
// The read and skip operations of the built-in types (strings, translated
// strings, 32-bit integers, identifiers, type pointers, meta handles): each
// reads its stored form through the current reader with an empty label.

// Fills the read and skip slots of the built-in types' operation tables once
// the types are registered; later calls do nothing.
void mdInstallBuiltInReadOperations(void);

class CDataType;

// Whether a value of the type reads from a binary stream as its own bytes
// (a plain number without an operation of its own, or a 32-bit integer), so
// that a reader may copy it at once.
BOOL mdReadsAsStoredBytes(CDataType *pdt);
