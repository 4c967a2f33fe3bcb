#pragma once
// Small records that the core registers as built-in types: integer points and
// rectangles of the windowing code, and a stored pointer to a data type.

#include "core/types.h"

class CDataType;

class ZVPoint {
public:
  SLONG pt_slX;
  SLONG pt_slY;
};

class ZVRect {
public:
  SLONG rc_slLeft;
  SLONG rc_slTop;
  SLONG rc_slRight;
  SLONG rc_slBottom;
};

// A data type held as a value; files store it by reference to their type table.
class CTypePtr {
public:
  CDataType *tp_pdtType = nullptr;
};
