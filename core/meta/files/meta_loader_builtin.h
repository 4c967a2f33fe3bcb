#pragma once
// The read and skip operations of the built-in types (strings, translated
// strings, 32-bit integers, identifiers, type pointers, meta handles): each
// reads its stored form through the current reader with an empty label.

// Fills the read and skip slots of the built-in types' operation tables once
// the types are registered; later calls do nothing.
void mdInstallBuiltInReadOperations(void);
