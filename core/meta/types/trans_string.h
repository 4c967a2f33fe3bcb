#pragma once
// A text that content files carry together with a translation header.

#include "core/strings/string.h"

class CTransString {
public:
  CString ts_strHeader;  // eight upper-case hex digits of the tick count at construction
  CString ts_strValue;   // the text

  CTransString(void);
  // Empties both strings.
  void Clear(void);
};
