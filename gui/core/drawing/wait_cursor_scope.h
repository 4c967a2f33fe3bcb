#pragma once
// Shows the wait cursor for as long as the scope lives.

#include "core/types.h"

class CWaitCursorScope {
public:
  BOOL wcs_bPushed = FALSE;  // this scope pushed the wait cursor

  CWaitCursorScope(void);
  ~CWaitCursorScope(void);
  CWaitCursorScope(const CWaitCursorScope &) = delete;
  CWaitCursorScope &operator=(const CWaitCursorScope &) = delete;
};
