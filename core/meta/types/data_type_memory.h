#pragma once
// The memory charged to one data type, kept by the memory manager.

#include "core/types.h"

// Zero when the type is made. Changed only under the allocation mutex.
struct CDataTypeMemory {
  SLONG dtm_ctLive = 0;     // objects plus array elements currently allocated
  SLONG dtm_ctArrays = 0;   // arrays currently allocated
  SLONG dtm_ctChanges = 0;  // one more for every allocation and every free
  SLONG dtm_slBytes = 0;    // sum of the usable sizes of the live blocks
};
