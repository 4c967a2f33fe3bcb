#pragma once
// The run-time description of a registered type. For now it holds what the
// memory manager keeps in every type: the counters of the memory charged to it.

#include "core/types.h"

// Memory charged to one data type; zero when the type is made. Changed only
// under the allocation mutex.
struct CDataTypeMemory {
  SLONG dtm_ctLive = 0;      // objects plus array elements currently allocated
  SLONG dtm_ctArrays = 0;    // arrays currently allocated
  SLONG dtm_ctChanges = 0;   // one more for every allocation and every free
  SLONG dtm_slBytes = 0;     // sum of the usable sizes of the live blocks
};

class CDataType {
public:
  CDataTypeMemory dt_mcMemory;
};
