#pragma once
// CTransString: a text that content files carry with a translation header.

#include "core/strings/string.h"

class CTransString {
public:
  // The low 32 bits of the tick count at construction as eight upper-case
  // hexadecimal digits.
  CString ts_strHeader;
  CString ts_strValue;

  CTransString(void);
  void Clear(void);
};
