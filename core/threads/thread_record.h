#pragma once
// The record of one started thread. The threading service keeps these in its
// thread list and adds the thread's object, procedure and handle.

#include "core/types.h"

class CThreadRecord {
public:
  BOOL tr_bActive = FALSE;  // counted in the active-thread count (thrEnterActive)
  SLONG tr_slThreadID = 0;
};
