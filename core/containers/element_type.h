#pragma once
// The data type that container storage of an element type is charged to.
// Untyped (the "Unknown" type) unless a specialisation names one; the type
// registration fills the specialised types' pointers when it runs.

class CDataType;

template <typename T> struct ContainerElementType {
  static CDataType *Get(void) { return nullptr; }
};
